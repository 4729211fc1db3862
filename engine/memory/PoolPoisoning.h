#pragma once

#include <cstddef>

// Under the address checker, memory the pool holds but nobody may touch (free
// blocks, and the unused tail of a block handed out for a smaller request) is
// marked poisoned, so an overflow inside a pooled block or a use of a freed one
// is reported as it would be for the runtime heap. Elsewhere these do nothing.
#if defined(__SANITIZE_ADDRESS__)
#define TALVIRA_POOL_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVIRA_POOL_POISONING 1
#endif
#endif

#if defined(TALVIRA_POOL_POISONING)
#include <sanitizer/asan_interface.h>
#endif

namespace Orvin::Memory {

inline void PoisonPoolBytes([[maybe_unused]] void* begin, [[maybe_unused]] std::size_t size) {
#if defined(TALVIRA_POOL_POISONING)
    __asan_poison_memory_region(begin, size);
#endif
}

inline void UnpoisonPoolBytes([[maybe_unused]] void* begin, [[maybe_unused]] std::size_t size) {
#if defined(TALVIRA_POOL_POISONING)
    __asan_unpoison_memory_region(begin, size);
#endif
}

}  // namespace Orvin::Memory
