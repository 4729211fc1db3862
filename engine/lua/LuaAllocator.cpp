#include "engine/lua/LuaAllocator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <lua.hpp>

namespace Orvin::Lua {

namespace {

constexpr std::uintptr_t kHeapAlignment = 16;
constexpr std::size_t kUserdataShift = 8;

// The C heap's blocks lie on 16-byte boundaries, so only a userdata's block
// starts 8 bytes past one.
bool IsShifted(const void* block) {
    return (reinterpret_cast<std::uintptr_t>(block) & (kHeapAlignment - 1)) == kUserdataShift;
}

void* AllocateUserdata(std::size_t size) {
    char* block = static_cast<char*>(std::malloc(size + kUserdataShift));
    return block != nullptr ? block + kUserdataShift : nullptr;
}

void Free(void* block) { std::free(IsShifted(block) ? static_cast<char*>(block) - kUserdataShift : block); }

void* Resize(void* block, std::size_t old_size, std::size_t new_size) {
    if (!IsShifted(block)) {
        void* resized = std::realloc(block, new_size);
        // Lua counts on a shrink to succeed.
        if (resized == nullptr && new_size <= old_size) return block;
        return resized;
    }
    // Lua never resizes a userdata; should it, the block stays one.
    void* moved = AllocateUserdata(new_size);
    if (moved == nullptr) return new_size <= old_size ? block : nullptr;
    std::memcpy(moved, block, std::min(old_size, new_size));
    Free(block);
    return moved;
}

}  // namespace

void* ReallocateLuaBlock(void*, void* block, std::size_t old_size, std::size_t new_size) noexcept {
    if (new_size == 0) {
        if (block != nullptr) Free(block);
        return nullptr;
    }
    if (block == nullptr) return old_size == LUA_TUSERDATA ? AllocateUserdata(new_size) : std::malloc(new_size);
    return Resize(block, old_size, new_size);
}

}  // namespace Orvin::Lua
