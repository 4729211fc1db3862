#pragma once

#include <lua.hpp>

#include <string>

#include "game/global/GlobalDataManager.h"
#include "game/message/MessageManager.h"
#include "game/state/LuaCall.h"

// Runs once on every Lua state the game makes for a test: a `trace` list and
// whatever script the test set up before the state was made.
class C_TestScripts {
public:
    static void Set(std::string chunk) { Chunk() = "trace = {}\n" + std::move(chunk); }
    static bool SetUp(lua_State* state) { return luaL_dostring(state, Chunk().c_str()) == LUA_OK; }

    // The calls the scripts recorded with table.insert(trace, ...), joined by spaces.
    static std::string Trace() {
        lua_State* state = Game::State::GetMainLuaState();
        if (state == nullptr) return "<no state>";
        const int top = lua_gettop(state);
        std::string text = "<error>";
        if (luaL_dostring(state, "return table.concat(trace, ' ')") == LUA_OK) text = lua_tostring(state, -1);
        lua_settop(state, top);
        return text;
    }
    static void ClearTrace() {
        lua_State* state = Game::State::GetMainLuaState();
        if (state != nullptr) luaL_dostring(state, "trace = {}");
    }

private:
    static std::string& Chunk() {
        static std::string chunk;
        return chunk;
    }
};

// The message manager up and the global data manager with a Lua state that
// holds the test's scripts (no drawers), for one test.
template <class Base>
class SceneLuaFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        Game::Message::C_MessageManager::GetInstance().Initialize();
        Game::Global::SetLuaSetUp(&C_TestScripts::SetUp);
        Game::Global::C_GlobalDataManager::Create(Game::Global::g_global_data_manager);
    }
    void TearDown() override {
        Game::Message::C_MessageManager::GetInstance().Release();
        Game::Global::C_GlobalDataManager::Destroy(Game::Global::g_global_data_manager);
        Game::Global::SetLuaSetUp(nullptr);
        Base::TearDown();
    }

    // A fresh state running the scripts.
    static void LoadScripts(std::string chunk) {
        C_TestScripts::Set(std::move(chunk));
        ASSERT_TRUE(Game::Global::g_global_data_manager->InitializeLua());
    }
};
