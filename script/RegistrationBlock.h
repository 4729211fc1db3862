#pragma once

#include <cstddef>

#include <luabind/scope.hpp>

#include "script/NumberConversion.h"

struct lua_State;

namespace Game::Script {

// One area's part of the registration block: the global functions, enumerations
// or classes of one area, in their order within the block.
struct S_RegistrationGroup {
    const char* m_area;
    // Null while the area's functions are not built: the group is left out.
    luabind::scope (*m_bind)();
};

// Every group of the block in registration order, and their number.
const S_RegistrationGroup* GetRegistrationGroups(std::size_t& count);

// Registers the whole block into the state's global table, group after group in
// one module block. A name registered again gains another definition.
void RegisterLuaInterface(lua_State* state);

}  // namespace Game::Script
