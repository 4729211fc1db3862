#pragma once

#include <type_traits>

#include "engine/memory/GeneralMemoryPool.h"

namespace Orvin::Utility {

struct S_DefaultDeleterBase {
    virtual ~S_DefaultDeleterBase() = default;
};

// Destroys an object made in the general pool and gives its block back
// (the block stays allocated once the pool itself is gone).
template <class T>
struct S_DefaultDeleter : S_DefaultDeleterBase {
    virtual void operator()(T* pointer) const {
        if (pointer == nullptr) return;
        // The pool block starts at the whole object, which for a T that is a
        // second base of it is not where *pointer lies.
        void* block = WholeObjectOf(pointer);
        pointer->~T();
        if (Memory::g_general_memory_pool != nullptr) Memory::g_general_memory_pool->Free(block);
    }

private:
    static void* WholeObjectOf(T* pointer) {
        if constexpr (std::is_polymorphic_v<T>) {
            return const_cast<void*>(dynamic_cast<const volatile void*>(pointer));
        } else {
            return pointer;
        }
    }
};

}  // namespace Orvin::Utility
