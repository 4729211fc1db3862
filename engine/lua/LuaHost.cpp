#include "engine/lua/LuaHost.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <cstdio>

#include "engine/file/FileReader.h"
#include "engine/lua/LuaAllocator.h"
#include "engine/utility/DebugPrint.h"

namespace Orvin::Lua {

namespace {

// What the auxiliary library's own state maker installs: an error outside any
// protected call is written out before the state aborts the program.
int Panic(lua_State* state) {
    const char* message = lua_tostring(state, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n",
                 message != nullptr ? message : "error object is not a string");
    std::fflush(stderr);
    return 0;
}

// Writes the error message on top of the stack and pops it.
void ReportAndPopError(lua_State* state, const char* what, const char* path) {
    const char* message = lua_tostring(state, -1);
    DebugPrint("%s %s: %s\n", what, path, message != nullptr ? message : "(error object is not a string)");
    lua_pop(state, 1);
}

}  // namespace

void S_StateDeleter::operator()(lua_State* state) const {
    if (state != nullptr) lua_close(state);
}

void S_ThreadDeleter::operator()(lua_State*) const {}

LuaStatePtr CreateLuaState() {
    // Lua's memory has never come from the general pool.
    lua_State* state = lua_newstate(&ReallocateLuaBlock, nullptr);
    if (state == nullptr) {
        DebugPrint("FAILED luaL_newstate\n");
        return LuaStatePtr();
    }
    lua_atpanic(state, &Panic);
    LuaStatePtr handle;
    try {
        handle = Utility::MakeSharedWithDeleter<lua_State, S_StateDeleter>(state);
    } catch (...) {
        S_StateDeleter()(state);
        throw;
    }
    luaL_openlibs(state);
    luabind::open(state);
    return handle;
}

LuaStatePtr CreateLuaThread(const LuaStatePtr& state) {
    if (state.IsEmpty()) return LuaStatePtr();
    lua_State* thread = lua_newthread(state.Get());
    return Utility::MakeSharedWithDeleter<lua_State, S_ThreadDeleter>(thread);
}

bool RunScriptFile(const LuaStatePtr& state, const char* path) {
    if (state.IsEmpty()) return false;
    lua_State* L = state.Get();
    File::C_FileReader reader;
    reader.Open(path);
    const File::S_FileData data = reader.ReadAll();
    if (data.m_data == nullptr) {
        DebugPrint("no script file %s\n", path);
        return false;
    }
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(data.m_data), data.m_size, path) != LUA_OK) {
        ReportAndPopError(L, "cannot load", path);
        return false;
    }
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) ReportAndPopError(L, "error in", path);
    return true;
}

}  // namespace Orvin::Lua
