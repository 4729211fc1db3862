#pragma once

#include <cstddef>

namespace Orvin::Lua {

// The Lua state's allocation function (lua_Alloc) over the C heap. It differs
// from the plain one only in where a userdata lands: Lua puts a header of 8
// bytes past a multiple of 16 in front of a userdata's payload, and the binding
// library's instance record, the payload of every instance of a bound class,
// asks for 16-byte alignment. A userdata's block therefore starts 8 bytes into
// a heap block, which puts the payload on a 16-byte boundary. `old_size` is the
// block's size when `block` is not null, and the kind of object Lua makes
// otherwise. Frees when `new_size` is 0; null when memory is exhausted, but
// never when a block shrinks.
void* ReallocateLuaBlock(void* unused, void* block, std::size_t old_size, std::size_t new_size) noexcept;

}  // namespace Orvin::Lua
