/*
 * Checks the life of the global data manager: its creation and destruction through the global
 * pointer, its random sequence and the Lua state it owns. CountingSetUp, installed through
 * SetLuaSetUp, records each state it is given and plants an object in it that reports the state's
 * closing. The counters are shared by the whole file, so SetUp resets them before each test.
 */
#include <lua.hpp>

#include <cstdint>

#include "game/global/GlobalDataManager.h"
#include "support/PoolFixture.h"

using Game::Global::C_GlobalDataManager;
using Game::Global::g_global_data_manager;

namespace {

// Globals, because the set-up hook and the Lua finalizer are plain functions that carry no test
// object.
int g_set_up_calls = 0;
lua_State* g_set_up_state = nullptr;
bool g_set_up_result = true;
int g_closed_states = 0;

int CountClose(lua_State*) {
    ++g_closed_states;
    return 0;
}

// Marks the state so that closing it is counted.
bool CountingSetUp(lua_State* state) {
    ++g_set_up_calls;
    g_set_up_state = state;
    // The first table is the counted object, the second its metatable. __gc has to be in place
    // before lua_setmetatable, because Lua marks an object for finalization at that call.
    lua_newtable(state);
    lua_newtable(state);
    lua_pushcfunction(state, &CountClose);
    lua_setfield(state, -2, "__gc");
    lua_setmetatable(state, -2);
    // The global keeps the table reachable; otherwise an ordinary collection could finalize it and
    // count a close too early.
    lua_setglobal(state, "close_counter");
    // The result is returned after the marking, so a state whose set-up reports failure is counted
    // on closing too.
    return g_set_up_result;
}

class GlobalDataManagerTest : public PoolFixture {
protected:
    void SetUp() override {
        PoolFixture::SetUp();
        g_set_up_calls = 0;
        g_set_up_state = nullptr;
        g_set_up_result = true;
        g_closed_states = 0;
    }
    void TearDown() override {
        C_GlobalDataManager::Destroy(g_global_data_manager);
        Game::Global::SetLuaSetUp(nullptr);
        PoolFixture::TearDown();
    }
};

TEST_F(GlobalDataManagerTest, RandomNumbersFollowTheSeededXorshiftSequence) {
    C_GlobalDataManager::Create(g_global_data_manager);
    const std::uint32_t expected[] = {3789754900u, 2530441560u, 530281585u};
    for (const std::uint32_t value : expected) EXPECT_EQ(g_global_data_manager->NextRandom(), value);

    C_GlobalDataManager::Destroy(g_global_data_manager);
    EXPECT_EQ(g_global_data_manager, nullptr);
    C_GlobalDataManager::Create(g_global_data_manager);
    // A new instance starts the sequence again, so its first number equals the first one above.
    EXPECT_EQ(g_global_data_manager->NextRandom(), expected[0]);
}

TEST_F(GlobalDataManagerTest, CreateKeepsAnExistingInstance) {
    C_GlobalDataManager* first = C_GlobalDataManager::Create(g_global_data_manager);
    EXPECT_EQ(C_GlobalDataManager::Create(g_global_data_manager), first);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(first->m_projection.m_elements[row][column], row == column ? 1.0f : 0.0f);
        }
    }
    EXPECT_TRUE(first->m_lua_state.IsEmpty());
}

TEST_F(GlobalDataManagerTest, InitializeLuaRunsTheInstalledSetUpOnEachNewState) {
    C_GlobalDataManager::Create(g_global_data_manager);
    // Without a set-up the call still succeeds and leaves a bare state, which has no counter in
    // it.
    EXPECT_TRUE(g_global_data_manager->InitializeLua());  // no set-up installed
    EXPECT_FALSE(g_global_data_manager->m_lua_state.IsEmpty());

    Game::Global::SetLuaSetUp(&CountingSetUp);
    ASSERT_TRUE(g_global_data_manager->InitializeLua());
    EXPECT_EQ(g_set_up_calls, 1);
    EXPECT_EQ(g_set_up_state, g_global_data_manager->m_lua_state.Get());

    // A new state replaces the old one, which is closed.
    g_set_up_result = false;
    // The new state is kept although its set-up reported failure. Only one close is counted, that
    // of the state made just before; the bare first state could not report its own.
    EXPECT_FALSE(g_global_data_manager->InitializeLua());
    EXPECT_EQ(g_closed_states, 1);
    EXPECT_EQ(g_set_up_calls, 2);
    EXPECT_EQ(g_set_up_state, g_global_data_manager->m_lua_state.Get());

    // The manager's end closes the state it holds.
    C_GlobalDataManager::Destroy(g_global_data_manager);
    // One close from the replacement and one from the state held at the end make 2.
    EXPECT_EQ(g_closed_states, 2);
}

}  // namespace
