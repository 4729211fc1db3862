#pragma once

#include "engine/utility/Deleter.h"
#include "engine/utility/SharedPtr.h"

struct lua_State;

namespace Orvin::Lua {

// Deleter of the main state: closes it with its last handle.
struct S_StateDeleter : Utility::S_DefaultDeleterBase {
    void operator()(lua_State* state) const;
};

// Deleter of a thread: does nothing; the thread belongs to the Lua collector and
// ends once no Lua reference holds it.
struct S_ThreadDeleter : Utility::S_DefaultDeleterBase {
    void operator()(lua_State* state) const;
};

using LuaStatePtr = Utility::C_SharedPtr<lua_State>;

// A new main state with the standard libraries and the binding library opened.
// Empty when no state can be created (a start-up failure for the caller).
LuaStatePtr CreateLuaState();

// A new thread of the state. The thread is left on top of the state's stack for
// the caller to anchor. Empty when the state is.
LuaStatePtr CreateLuaThread(const LuaStatePtr& state);

// Loads and runs one script file read through the whole-file reader; true when
// the chunk was loaded (a run that raises an error still counts). An error
// message is written to the debug output and taken off the stack, so the stack
// is as it was. A file that reads as no data loads nothing: false.
bool RunScriptFile(const LuaStatePtr& state, const char* path);

}  // namespace Orvin::Lua
