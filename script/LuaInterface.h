#pragma once

struct lua_State;

namespace Game::Script {

// The set-up hook the application gives the global data manager: on the new main
// state, registers the programming interface, sets the global numbers and runs
// the game's script files. False only for a missing state.
bool SetUpLuaInterface(lua_State* state);

}  // namespace Game::Script
