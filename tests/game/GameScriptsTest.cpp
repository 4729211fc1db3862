#include <lua.hpp>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/file/ResourcePack.h"
#include "game/global/GlobalDataManager.h"
#include "game/message/MessageManager.h"
#include "game/state/LuaCall.h"
#include "platform/DebugOutput.h"
#include "script/GlobalConstants.h"
#include "script/LuaInterface.h"
#include "script/RegistrationBlock.h"
#include "support/LuaGlobalNames.h"
#include "support/PoolFixture.h"

namespace {

// Every global Lua function the game calls by a fixed name.
const char* const kCalledByName[] = {
    "ResourceLoad", "CreateLogo", "GetLogoSceneEndFlag", "CreateFadeInOut", "CreateMenu", "CreateMenuBackground",
    "IsExit", "StageInitialize", "CreatePause", "CreateResult", "CreateEffectCutin", "PlayerNeutral", "Enter",
    "PlayerInputMonitoring", "PlayerAttackDetectionCallback", "CallPlayerDefenseDetectionCallback",
};

// The tables the scripts keep their roles in; anything else they leave in the
// global table must be a function.
const std::set<std::string> kRoleTables = {
    "Utility", "Player", "Enemy", "BarHuman", "Gauge", "PlayerGauge", "PlayerEffect", "Effect",
    "Golem", "Fade", "Music", "Result", "Menu", "Stage", "Logo", "Pause",
};

bool RegisterOnly(lua_State* state) {
    Game::Script::RegisterLuaInterface(state);
    Game::Script::SetGlobalNumbers(state);
    return true;
}

// The main Lua state made as the game makes it at start, with the scripts read
// from the working folder's pack; what was written to the debug output meanwhile.
class GameScriptsTest : public PoolFixture {
protected:
    void SetUp() override {
        PoolFixture::SetUp();
        Orvin::File::g_pack_index.clear();
        Orvin::File::ScanResourcePacks();
        Game::Message::C_MessageManager::GetInstance().Initialize();
        Game::Global::C_GlobalDataManager::Create(Game::Global::g_global_data_manager);
    }
    void TearDown() override {
        Game::Message::C_MessageManager::GetInstance().Release();
        Game::Global::C_GlobalDataManager::Destroy(Game::Global::g_global_data_manager);
        Game::Global::SetLuaSetUp(nullptr);
        Orvin::File::g_pack_index.clear();
        PoolFixture::TearDown();
    }
    static std::vector<std::string> StartLua(bool (*set_up)(lua_State*)) {
        Game::Global::SetLuaSetUp(set_up);
        Platform::StartDebugCapture();
        EXPECT_TRUE(Game::Global::g_global_data_manager->InitializeLua());
        return Platform::StopDebugCapture();
    }
    static lua_State* L() { return Game::State::GetMainLuaState(); }
    static std::string TypeOf(const char* name) {
        lua_getglobal(L(), name);
        const std::string type = luaL_typename(L(), -1);
        lua_pop(L(), 1);
        return type;
    }
};

TEST_F(GameScriptsTest, TheSixteenFilesRunCleanAndDefineWhatTheGameCalls) {
    const std::vector<std::string> printed = StartLua(&Game::Script::SetUpLuaInterface);
    for (const std::string& line : printed) ADD_FAILURE() << "debug output: " << line;
    for (const char* name : kCalledByName) EXPECT_EQ(TypeOf(name), "function") << name;
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(GameScriptsTest, TheScriptsLeaveOnlyRoleTablesAndFunctionsBehind) {
    StartLua(&RegisterOnly);
    const std::vector<std::string> interface_names = LuaGlobalNames(L());
    const std::set<std::string> interface_set(interface_names.begin(), interface_names.end());
    StartLua(&Game::Script::SetUpLuaInterface);
    std::set<std::string> roles_seen;
    for (const std::string& name : LuaGlobalNames(L())) {
        if (interface_set.count(name) != 0) continue;
        const std::string type = TypeOf(name.c_str());
        if (type == "table" && kRoleTables.count(name) != 0) {
            roles_seen.insert(name);
            continue;
        }
        EXPECT_EQ(type, "function") << "global left by a script: " << name;
    }
    EXPECT_EQ(roles_seen, kRoleTables);
    // No script overwrote a part of the interface with something else.
    for (const std::string& name : interface_names) EXPECT_NE(TypeOf(name.c_str()), "nil") << name;
}

}  // namespace
