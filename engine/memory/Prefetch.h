#pragma once

#include <cstddef>
#include <cstdint>

namespace Orvin::Memory {

constexpr std::ptrdiff_t kCacheLine = 64;

// Asks for every cache line that holds a byte of [from, to). Blocks lie on
// 16-byte boundaries, not on lines: stepping a line at a time from `from`
// alone would leave out the line of the last bytes for most placements.
// Inlined by force: out of line, the compiler judges a function that only
// prefetches to have no effect and drops the call.
[[gnu::always_inline]] inline void PrefetchLines(const void* from, const void* to) {
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(from) & ~std::uintptr_t(kCacheLine - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(to) - 1;
    for (std::uintptr_t line = first; line <= last; line += kCacheLine) {
        __builtin_prefetch(reinterpret_cast<const void*>(line));
    }
}

}  // namespace Orvin::Memory
