#pragma once

#include <lua.hpp>

#include <string>

#include "game/global/GlobalDataManager.h"
#include "game/message/MessageManager.h"
#include "game/state/LuaCall.h"
#include "script/GlobalConstants.h"
#include "script/RegistrationBlock.h"
#include "support/LuaObjectFixture.h"

// The global data manager's Lua state with the whole programming interface
// registered (no script files run) and the message manager up, for one test.
class ScriptInterfaceFixture : public PoolFixture {
protected:
    void SetUp() override {
        PoolFixture::SetUp();
        Game::Message::C_MessageManager::GetInstance().Initialize();
        Game::Global::SetLuaSetUp(&SetUpInterface);
        Game::Global::C_GlobalDataManager::Create(Game::Global::g_global_data_manager);
        ASSERT_TRUE(Game::Global::g_global_data_manager->InitializeLua());
        Game::State::C_LuaFailureLog::Reset();
    }
    void TearDown() override {
        Game::Message::C_MessageManager::GetInstance().Release();
        Game::Global::C_GlobalDataManager::Destroy(Game::Global::g_global_data_manager);
        Game::Global::SetLuaSetUp(nullptr);
        PoolFixture::TearDown();
    }

    static lua_State* L() { return Game::State::GetMainLuaState(); }

    // Runs a chunk; the empty string when it ran, its error message otherwise.
    static std::string Run(const std::string& chunk) {
        lua_State* state = L();
        const int top = lua_gettop(state);
        std::string error;
        if (luaL_dostring(state, chunk.c_str()) != LUA_OK) {
            const char* message = lua_tostring(state, -1);
            error = message != nullptr && *message != '\0' ? message : "(no message)";
        }
        lua_settop(state, top);
        return error;
    }
    // The value of an expression, as Lua's tostring writes it ("nil", "true", "3").
    static std::string Value(const std::string& expression) {
        lua_State* state = L();
        const int top = lua_gettop(state);
        std::string text = "<error>";
        const std::string chunk = "return tostring(" + expression + ")";
        if (luaL_dostring(state, chunk.c_str()) == LUA_OK) {
            text = lua_tostring(state, -1);
        } else {
            ADD_FAILURE() << expression << ": " << lua_tostring(state, -1);
        }
        lua_settop(state, top);
        return text;
    }
    // Makes a global Lua number holding the handle.
    static void SetHandle(const char* name, Game::Object::ObjectHandle handle) {
        lua_pushnumber(L(), static_cast<lua_Number>(handle));
        lua_setglobal(L(), name);
    }

private:
    static bool SetUpInterface(lua_State* state) {
        Game::Script::RegisterLuaInterface(state);
        Game::Script::SetGlobalNumbers(state);
        return luaL_dostring(state,
                             "function V(v) return v.m_x .. ',' .. v.m_y .. ',' .. v.m_z end\n"
                             "trace = {}\n") == LUA_OK;
    }
};
