/*
 * Lets Lua chunks written in a test drive the state machines of C++ objects and leave evidence
 * that the test can compare. Setup hands over an installer, creates the global data manager and
 * initialises its Lua, after which chunks go through the main state and call back into C++ with an
 * object's handle as a number. Evidence gathers on two sides: the objects' counters, log and
 * messages in C++, and `trace` in Lua. The helpers fetch the main state anew at each call, so they
 * belong between SetUp and TearDown.
 */
#pragma once

#include <lua.hpp>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/utility/SharedPtr.h"
#include "game/global/GlobalDataManager.h"
#include "game/object/Object.h"
#include "game/state/LuaCall.h"
#include "support/PoolFixture.h"

// A game object for tests: its update runs its state machine; updates and draws
// are counted and, with a log given, logged as "u:<name>" and "d:<name>"; every
// message it receives is kept as "from|type|message".
class C_TestObject : public Game::Object::C_Object {
public:
    void Update() override {
        ++m_update_count;
        if (m_log != nullptr) m_log->push_back("u:" + m_name);
        // Runs last, so the object's own "u:" entry comes before anything its state functions
        // cause.
        m_state_machine.Update();
    }
    void Draw() override {
        ++m_draw_count;
        if (m_log != nullptr) m_log->push_back("d:" + m_name);
    }
    void MessageProcess(const Orvin::String& from, Game::Object::eType type, const Orvin::String& message) override {
        // The type is written as its number: a PLAYER message "ping" from "First" is kept as
        // "First|1|ping".
        m_messages.push_back(std::string(from.c_str()) + "|" + std::to_string(type) + "|" + message.c_str());
        // Called after the message is stored, so the hook finds it at the back of m_messages.
        if (m_on_message) m_on_message(*this);
    }

    std::string m_name;
    // Not owned; the log must outlive the object's updates and draws.
    std::vector<std::string>* m_log = nullptr;
    int m_update_count = 0;
    int m_draw_count = 0;
    std::vector<std::string> m_messages;
    void (*m_on_message)(C_TestObject&) = nullptr;
};

using TestObjectPtr = Orvin::Utility::C_SharedPtr<C_TestObject>;

inline TestObjectPtr MakeTestObject() { return Orvin::Utility::MakeShared<C_TestObject>(); }

// A pool, the global data manager and its Lua state for one test, with a few
// Lua functions that reach the objects by handle:
//   ChangeState(h, state, enter, leave), AddResidentState(h, name, key),
//   RemoveResidentState(h, key), SetExistence(h, alive)
// and a global table `trace` that the test's chunks append to.
class LuaObjectFixture : public PoolFixture {
protected:
    void SetUp() override {
        PoolFixture::SetUp();
        Game::Global::SetLuaSetUp(&InstallTestFunctions);
        Game::Global::C_GlobalDataManager::Create(Game::Global::g_global_data_manager);
        // A failure here leaves SetUp at once, so `trace` is not made; googletest then skips the
        // test body but still runs TearDown.
        ASSERT_TRUE(Game::Global::g_global_data_manager->InitializeLua());
        Game::State::C_LuaFailureLog::Reset();
        Run("trace = {}");
    }
    void TearDown() override {
        // Teardown mirrors setup: the manager goes while the pool is still live.
        Game::Global::C_GlobalDataManager::Destroy(Game::Global::g_global_data_manager);
        Game::Global::SetLuaSetUp(nullptr);
        PoolFixture::TearDown();
    }

    static lua_State* L() { return Game::State::GetMainLuaState(); }

    static void Run(const char* chunk) {
        lua_State* state = L();
        // The saved height lets the end of Run drop whatever the chunk returned or the error
        // message it left, so repeated calls don't grow the stack.
        const int top = lua_gettop(state);
        if (luaL_dostring(state, chunk) != LUA_OK) {
            ADD_FAILURE() << lua_tostring(state, -1) << "\nin: " << chunk;
        }
        lua_settop(state, top);
    }

    // The entries of `trace`, joined by spaces.
    static std::string Trace() {
        lua_State* state = L();
        lua_getglobal(state, "trace");
        std::string joined;
        const int count = static_cast<int>(lua_rawlen(state, -1));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(state, -1, i);
            if (!joined.empty()) joined += " ";
            // Numbers are turned into text on the pushed copy, not in the table; values with no
            // text form become "?", so {"a", 2, true} reads "a 2 ?".
            joined += lua_tostring(state, -1) != nullptr ? lua_tostring(state, -1) : "?";
            lua_pop(state, 1);
        }
        lua_pop(state, 1);
        return joined;
    }
    static void ClearTrace() { Run("trace = {}"); }

private:
    static Game::Object::C_Object* Resolve(lua_State* state) {
        // A first argument that is not a number raises a Lua error; a handle that finds no object
        // gives null, and the callers then do nothing.
        return Game::Object::FindObject(static_cast<Game::Object::ObjectHandle>(luaL_checknumber(state, 1)));
    }
    static Orvin::String StringArgument(lua_State* state, int index) {
        // A missing or nil argument becomes an empty string, so scripts may leave out the enter
        // and leave names.
        const char* text = lua_tostring(state, index);
        return Orvin::String(text != nullptr ? text : "");
    }
    static int ChangeState(lua_State* state) {
        if (Game::Object::C_Object* object = Resolve(state)) {
            object->m_state_machine.ChangeState(StringArgument(state, 2), StringArgument(state, 3),
                                                StringArgument(state, 4));
        }
        return 0;
    }
    static int AddResidentState(lua_State* state) {
        if (Game::Object::C_Object* object = Resolve(state)) {
            object->m_state_machine.AddResidentState(StringArgument(state, 2),
                                                     static_cast<std::uint32_t>(luaL_checknumber(state, 3)));
        }
        return 0;
    }
    static int RemoveResidentState(lua_State* state) {
        if (Game::Object::C_Object* object = Resolve(state)) {
            object->m_state_machine.RemoveResidentState(static_cast<std::uint32_t>(luaL_checknumber(state, 2)));
        }
        return 0;
    }
    static int SetExistence(lua_State* state) {
        // Lua truth applies: a missing second argument counts as false, while 0 counts as true.
        if (Game::Object::C_Object* object = Resolve(state)) object->m_is_existence = lua_toboolean(state, 2) != 0;
        return 0;
    }
    static bool InstallTestFunctions(lua_State* state) {
        lua_register(state, "ChangeState", &ChangeState);
        lua_register(state, "AddResidentState", &AddResidentState);
        lua_register(state, "RemoveResidentState", &RemoveResidentState);
        lua_register(state, "SetExistence", &SetExistence);
        return true;
    }
};
