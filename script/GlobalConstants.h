#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;

namespace Game::Script {

struct S_GlobalNumber {
    const char* m_name;
    std::uint32_t m_value;
};

// The pad-bit and keyboard constants of the scripts, in the order they are set.
const S_GlobalNumber* GetGlobalNumbers(std::size_t& count);

// Sets them as plain globals: a script may overwrite one, which changes only the
// global, never the bits and codes the game itself compares.
void SetGlobalNumbers(lua_State* state);

}  // namespace Game::Script
