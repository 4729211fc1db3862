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

bool g_is_heap_padded = false;
// The heap's end as far as the advice reaches.
std::uintptr_t g_advised_end = 0;

std::uintptr_t CurrentHeapEnd() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

}  // namespace

void PreferLargeHeapPages() {
    if (!g_is_heap_padded) {
        mallopt(M_TOP_PAD, kHeapTopPad);
        g_is_heap_padded = true;
        g_advised_end = CurrentHeapEnd();
    }
    const std::uintptr_t to = CurrentHeapEnd();
    // Not grown; or shrunk, and a later growth is advised from the new end.
    if (to <= g_advised_end) {
        g_advised_end = to;
        return;
    }
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = g_advised_end & ~(page - 1);
    // Refused advice (no large pages here, or a heap not made by the break)
    // changes nothing.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    g_advised_end = to;
}

}  // namespace Platform
