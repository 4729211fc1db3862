/*
 * Runs small scripts from a temporary folder on real Lua states to pin down how the host reports
 * failures, keeps the stack level and shares ownership. Handles are counted: the last one to go
 * closes a main state, while a thread lives on as long as Lua itself still refers to it. Errors
 * are observed through captured debug output, since the run call returns only a bool.
 */
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <string>
#include <vector>

#include "engine/lua/LuaHost.h"
#include "platform/DebugOutput.h"
#include "support/PoolTempFolderFixture.h"
#include "tools/common/FileWrite.h"

using Orvin::Lua::LuaStatePtr;

namespace {

class LuaHostTest : public PoolTempFolderFixture {
protected:
    static void WriteScript(const char* path, const std::string& text) {
        ASSERT_TRUE(DataKit::WriteWholeFile(path, DataKit::Bytes(text.begin(), text.end())));
    }
    // Pops what it pushed, so the stack is as it was before the call.
    static bool HasGlobal(lua_State* L, const char* name) {
        lua_getglobal(L, name);
        const bool present = !lua_isnil(L, -1);
        lua_pop(L, 1);
        return present;
    }
};

int g_closes = 0;
int CountClose(lua_State*) {
    ++g_closes;
    return 0;
}

TEST_F(LuaHostTest, ScriptsRunInTurnWhateverTheOneBeforeDid) {
    WriteScript("empty.lua", "");
    WriteScript("syntax.lua", "defined_by_syntax = 1\nthis is not lua\n");
    WriteScript("halfway.lua", "before = 1\nerror('stop here')\nafter = 1\n");
    WriteScript("last.lua", "last = before + 1\n");
    const LuaStatePtr state = Orvin::Lua::CreateLuaState();
    ASSERT_FALSE(state.IsEmpty());
    lua_State* L = state.Get();
    const int top = lua_gettop(L);

    // The result tells whether the file could be loaded, not whether it ran to its end:
    // halfway.lua raises an error and still gives true.
    struct Case {
        const char* path;
        bool result;
    } cases[] = {{"empty.lua", true}, {"syntax.lua", false}, {"halfway.lua", true}, {"missing.lua", false},
                 {"last.lua", true}};
    Platform::StartDebugCapture();
    for (const Case& c : cases) {
        EXPECT_EQ(Orvin::Lua::RunScriptFile(state, c.path), c.result) << c.path;
        EXPECT_EQ(lua_gettop(L), top) << c.path;
    }
    const std::vector<std::string> printed = Platform::StopDebugCapture();

    // Lua compiles a whole chunk before running it, so the valid first line of syntax.lua never
    // takes effect.
    EXPECT_FALSE(HasGlobal(L, "defined_by_syntax"));
    EXPECT_TRUE(HasGlobal(L, "before"));
    EXPECT_FALSE(HasGlobal(L, "after"));
    lua_getglobal(L, "last");
    // The global set before halfway.lua's error survives it: 1 + 1 = 2.
    EXPECT_EQ(lua_tointeger(L, -1), 2);
    lua_pop(L, 1);

    std::string all;
    for (const std::string& line : printed) all += line;
    EXPECT_NE(all.find("syntax.lua"), std::string::npos) << all;
    EXPECT_NE(all.find("stop here"), std::string::npos) << all;
    EXPECT_NE(all.find("missing.lua"), std::string::npos) << all;
}

TEST_F(LuaHostTest, ManyFailingScriptsDoNotGrowTheStack) {
    WriteScript("bad.lua", "error('bad')");
    const LuaStatePtr state = Orvin::Lua::CreateLuaState();
    Platform::StartDebugCapture();
    for (int i = 0; i < 100; ++i) Orvin::Lua::RunScriptFile(state, "bad.lua");
    Platform::StopDebugCapture();
    // One message left behind per failure would make this 100.
    EXPECT_EQ(lua_gettop(state.Get()), 0);
}

TEST_F(LuaHostTest, TheLastHandleClosesTheStateExactlyOnce) {
    g_closes = 0;
    {
        LuaStatePtr state = Orvin::Lua::CreateLuaState();
        lua_State* L = state.Get();
        // A table whose finaliser runs when the state closes.
        lua_newtable(L);
        lua_newtable(L);
        lua_pushcfunction(L, CountClose);
        // Must be set before lua_setmetatable, because Lua marks an object for finalising only if
        // the metatable has __gc at that moment.
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "sentinel");
        {
            const LuaStatePtr copy = state;
            EXPECT_EQ(state.GetReferenceCount(), 2);
        }
        // The copy's end only took the count from 2 back to 1.
        EXPECT_EQ(g_closes, 0);
        state.Reset();
        EXPECT_EQ(g_closes, 1);
    }
    EXPECT_EQ(g_closes, 1);
}

TEST_F(LuaHostTest, AThreadOutlivesItsHandleWhileLuaHoldsIt) {
    const LuaStatePtr state = Orvin::Lua::CreateLuaState();
    lua_State* L = state.Get();
    LuaStatePtr thread = Orvin::Lua::CreateLuaThread(state);
    ASSERT_FALSE(thread.IsEmpty());
    ASSERT_EQ(lua_type(L, -1), LUA_TTHREAD);
    lua_State* T = thread.Get();
    // Pops the thread and anchors it in the registry; without this the full collection below could
    // free T.
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    EXPECT_EQ(lua_gettop(L), 0);
    thread.Reset();
    lua_gc(L, LUA_GCCOLLECT, 0);

    ASSERT_EQ(luaL_loadstring(T, "coroutine.yield(); resumed = true"), LUA_OK);
    // The first resume stops at the yield, the second runs on and sets a global that L sees too,
    // as threads share their globals.
    EXPECT_EQ(lua_resume(T, L, 0), LUA_YIELD);
    EXPECT_EQ(lua_resume(T, L, 0), LUA_OK);
    lua_getglobal(L, "resumed");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

int Twice(int value) { return value * 2; }

TEST_F(LuaHostTest, TheBindingLibraryIsOpen) {
    const LuaStatePtr state = Orvin::Lua::CreateLuaState();
    luabind::module(state.Get())[luabind::def("Twice", &Twice)];
    WriteScript("bind.lua", "result = Twice(21)");
    EXPECT_TRUE(Orvin::Lua::RunScriptFile(state, "bind.lua"));
    EXPECT_EQ(luabind::object_cast<int>(luabind::globals(state.Get())["result"]), 42);
}

}  // namespace
