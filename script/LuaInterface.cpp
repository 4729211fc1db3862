/*
 * Prepares a Lua state in an order that lets top-level script code use the bound functions and
 * global numbers.
 */
#include "script/LuaInterface.h"

#include "script/GlobalConstants.h"
#include "script/RegistrationBlock.h"
#include "script/ScriptFiles.h"

namespace Game::Script {

bool SetUpLuaInterface(lua_State* state) {
    if (state == nullptr) return false;
    RegisterLuaInterface(state);
    SetGlobalNumbers(state);
    RunScriptFiles(state);
    return true;
}

}  // namespace Game::Script
