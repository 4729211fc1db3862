/*
 * Runs the block layout of LuaBlockAllocator.h over the C heap, with S_CHeap forwarding the four
 * calls that layout needs.
 */
#include "engine/lua/LuaAllocator.h"

#include <cstdlib>

#include "engine/lua/LuaBlockAllocator.h"

namespace Orvin::Lua {

namespace {

struct S_CHeap {
    static void* Allocate(std::size_t size) noexcept { return std::malloc(size); }
    // aligned_alloc wants a size that is a multiple of the alignment; AllocateUserdata rounds for
    // that, 20 bytes becoming 32.
    static void* AllocateAligned(std::size_t alignment, std::size_t size) noexcept {
        return std::aligned_alloc(alignment, size);
    }
    static void* Reallocate(void* block, std::size_t size) noexcept { return std::realloc(block, size); }
    static void Free(void* block) noexcept { std::free(block); }
};

}  // namespace

void* ReallocateLuaBlock(void*, void* block, std::size_t old_size, std::size_t new_size) noexcept {
    S_CHeap heap;
    return ReallocateLuaBlockOn(heap, block, old_size, new_size);
}

}  // namespace Orvin::Lua
