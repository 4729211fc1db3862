#pragma once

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
        pointer->~T();
        if (Memory::g_general_memory_pool != nullptr) Memory::g_general_memory_pool->Free(pointer);
    }
};

}  // namespace Orvin::Utility
