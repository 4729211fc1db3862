// A libFuzzer program for one loader, named by TALVIRA_FUZZ_TARGET.
#include <cstdlib>

#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Fuzz::Entry entry = [] {
        const Fuzz::Entry found = Fuzz::FindTarget(TALVIRA_FUZZ_TARGET);
        if (found == nullptr) std::abort();
        return found;
    }();
    return entry(data, size);
}
