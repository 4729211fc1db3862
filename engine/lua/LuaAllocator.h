#pragma once

#include <cstddef>

namespace Orvin::Lua {

// The Lua state's allocation function (lua_Alloc) over the C heap
// (LuaBlockAllocator.h tells how it lays the blocks out). `old_size` is the
// block's size when `block` is not null, and the kind of object Lua makes
// otherwise. Frees when `new_size` is 0; null when memory is exhausted, but
// never when a block shrinks.
void* ReallocateLuaBlock(void* unused, void* block, std::size_t old_size, std::size_t new_size) noexcept;

}  // namespace Orvin::Lua
