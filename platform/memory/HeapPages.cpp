#include "platform/memory/HeapPages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace Platform {

namespace {

// Each growth of the heap reserves this much beyond the request, so that most
// of a growth is still untouched when the advice reaches it: only untouched
// stretches are given large pages as they are first touched.
constexpr int kHeapTopPad = 32 << 20;

// The heap's end as far as the advice reaches; null before the first call.
std::uintptr_t g_advised_end = 0;

std::uintptr_t CurrentHeapEnd() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

}  // namespace

void PreferLargeHeapPages() {
    if (g_advised_end == 0) {
        mallopt(M_TOP_PAD, kHeapTopPad);
        g_advised_end = CurrentHeapEnd();
    }
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = g_advised_end & ~(page - 1);
    const std::uintptr_t to = CurrentHeapEnd();
    // A heap that shrank, or a runtime whose heap does not use the break,
    // leaves nothing to advise.
    if (to <= from) return;
    // Refused advice (no large pages here) changes nothing.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    g_advised_end = to;
}

}  // namespace Platform
