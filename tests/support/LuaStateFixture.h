#pragma once

#include <lua.hpp>

#include <string>

#include "engine/lua/LuaHost.h"
#include "support/PoolFixture.h"

// A fresh main state over a live pool for one test, closed before the pool goes.
class LuaStateFixture : public PoolFixture {
protected:
    void SetUp() override {
        PoolFixture::SetUp();
        m_state = Orvin::Lua::CreateLuaState();
        ASSERT_FALSE(m_state.IsEmpty());
        L = m_state.Get();
    }
    void TearDown() override {
        m_state.Reset();
        PoolFixture::TearDown();
    }

    // Runs a chunk; the empty string when it ran, its error message otherwise.
    std::string Run(const std::string& chunk) {
        std::string error;
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
            const char* message = lua_tostring(L, -1);
            error = message != nullptr ? message : "(no message)";
            if (error.empty()) error = "(empty message)";
            lua_pop(L, 1);
        }
        return error;
    }
    // The value of one expression; the test fails when it raises an error.
    double Number(const std::string& expression) {
        return Evaluate(expression, [](lua_State* s) { return lua_tonumber(s, -1); }, 0.0);
    }
    std::string Text(const std::string& expression) {
        return Evaluate(
            expression,
            [](lua_State* s) { return lua_isstring(s, -1) ? std::string(lua_tostring(s, -1)) : std::string("<nil>"); },
            std::string("<error>"));
    }
    bool Boolean(const std::string& expression) {
        return Evaluate(expression, [](lua_State* s) { return lua_toboolean(s, -1) != 0; }, false);
    }

    Orvin::Lua::LuaStatePtr m_state;
    lua_State* L = nullptr;

private:
    template <class F, class T>
    T Evaluate(const std::string& expression, F read, T failed) {
        const std::string chunk = "return " + expression;
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
            ADD_FAILURE() << expression << ": " << lua_tostring(L, -1);
            lua_pop(L, 1);
            return failed;
        }
        T value = read(L);
        lua_pop(L, 1);
        return value;
    }
};
