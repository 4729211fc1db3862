// A libFuzzer program for one loader, named by TALVIRA_FUZZ_TARGET.
#include <cstdlib>

#include "engine/utility/DebugPrint.h"
#include "fuzz/FuzzTargets.h"

// The loaders print a line for nearly every broken input, tens of thousands in a
// run, and the fuzzer's report would drown in them. Its own lines and the
// sanitizers' reports do not pass through the engine's debug output, so they stay.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    Orvin::SetDebugPrintEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Fuzz::Entry entry = [] {
        const Fuzz::Entry found = Fuzz::FindTarget(TALVIRA_FUZZ_TARGET);
        if (found == nullptr) std::abort();
        return found;
    }();
    return entry(data, size);
}
