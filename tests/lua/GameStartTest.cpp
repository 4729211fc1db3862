#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "game/GameRunner.h"
#include "support/TempFolder.h"

namespace {

using GameRun::C_DrivenWindow;

// Lua: how many of the given global names hold a value of the given type.
std::string CountOfType(const char* type, const char* names) {
    return std::string("(function() local n = 0 for _, name in ipairs{") + names +
           "} do if type(_G[name]) == '" + type + "' then n = n + 1 end end return n end)()";
}

const char* const kCalledByName =
    "'ResourceLoad', 'CreateLogo', 'GetLogoSceneEndFlag', 'CreateFadeInOut', 'CreateMenu', "
    "'CreateMenuBackground', 'IsExit', 'StageInitialize', 'CreatePause', 'CreateResult', 'CreateEffectCutin', "
    "'PlayerNeutral', 'Enter', 'PlayerInputMonitoring', 'PlayerAttackDetectionCallback', "
    "'CallPlayerDefenseDetectionCallback'";
const char* const kRoleTables =
    "'Utility', 'Player', 'Enemy', 'BarHuman', 'Gauge', 'PlayerGauge', 'PlayerEffect', 'Effect', 'Golem', "
    "'Fade', 'Music', 'Result', 'Menu', 'Stage', 'Logo', 'Pause'";

// The real game, started in a folder of its own with the built data: the root
// scene runs the sixteen scripts (a script that fails to load or run says so on
// the debug output), "ResourceLoad" loads the game's resources, the logo
// shows; closing the window ends it cleanly.
TEST(GameStartTest, TheStartRunsEveryScriptAndShowsTheLogo) {
    const std::filesystem::path built = std::filesystem::current_path();
    const C_TempWorkingFolder folder;
    GameRun::CopyGameData(built);
    std::string scene;
    double functions = 0.0;
    double roles = 0.0;
    const GameRun::S_RunResult run = GameRun::Run(
        [&](C_DrivenWindow& w) {
            if (w.Frame() != 2) return;
            scene = C_DrivenWindow::TopScene();
            functions = C_DrivenWindow::LuaNumber(CountOfType("function", kCalledByName));
            roles = C_DrivenWindow::LuaNumber(CountOfType("table", kRoleTables));
        },
        10);
    EXPECT_EQ(run.m_exit_status, 0);
    EXPECT_EQ(run.m_frames, 10);
    for (const std::string& line : run.m_debug_lines) ADD_FAILURE() << "debug output: " << line;
    EXPECT_EQ(scene, "logo");
    EXPECT_EQ(functions, 16.0);
    EXPECT_EQ(roles, 16.0);
}

}  // namespace
