#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/memory/GeneralMemoryPool.h"

namespace Orvin::Memory {

// Standard-library allocator over the general pool. Stateless: every instance
// compares equal. Deallocation after the pool's release frees nothing, so
// containers that outlive the pool (empty by then) are harmless.
template <class T>
class C_Allocator {
public:
    using value_type = T;

    C_Allocator() noexcept = default;
    template <class U>
    C_Allocator(const C_Allocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(g_general_memory_pool->Allocate(n * sizeof(T)));
    }
    void deallocate(T* pointer, std::size_t) noexcept {
        if (g_general_memory_pool != nullptr && pointer != nullptr) g_general_memory_pool->Free(pointer);
    }

    template <class U>
    bool operator==(const C_Allocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const C_Allocator<U>&) const noexcept { return false; }
};

// Makes a T in the general pool; the block goes back if the constructor throws.
template <class T, class... Args>
T* NewInPool(Args&&... args) {
    void* block = g_general_memory_pool->Allocate(sizeof(T));
    try {
        return new (block) T(std::forward<Args>(args)...);
    } catch (...) {
        g_general_memory_pool->Free(block);
        throw;
    }
}

}  // namespace Orvin::Memory

namespace Orvin {

// The engine string and vector: standard containers over the general pool.
using String = std::basic_string<char, std::char_traits<char>, Memory::C_Allocator<char>>;
template <class T>
using Vector = std::vector<T, Memory::C_Allocator<T>>;

}  // namespace Orvin
