/*
 * Runs the whole script set-up against files written for the test in a temporary working folder.
 * Each test writes some or all of the listed files, calls SetUpLuaInterface while debug output is
 * captured, then looks at the globals the files left and at what was printed. One bad or absent
 * file must neither stop the rest nor make the set-up return false.
 */
#include <lua.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "script/LuaInterface.h"
#include "script/ScriptFiles.h"
#include "support/TempFolder.h"
#include "support/LuaStateFixture.h"
#include "tools/common/FileWrite.h"

namespace {

class ScriptFilesTest : public LuaStateFixture {
protected:
    void SetUp() override {
        LuaStateFixture::SetUp();
        m_folder.emplace();
        // The path is relative, so the temporary folder must be in place before the directories
        // are made.
        std::filesystem::create_directories("data/script");
    }
    void TearDown() override {
        m_folder.reset();
        LuaStateFixture::TearDown();
    }
    static void Write(const std::string& path, const std::string& text) {
        ASSERT_TRUE(DataKit::WriteWholeFile(path.c_str(), DataKit::Bytes(text.begin(), text.end())));
    }
    std::optional<C_TempWorkingFolder> m_folder;
};

// Every file records that it ran and in which turn; a file later in the list
// uses what an earlier one defined and what the set-up registered.
TEST_F(ScriptFilesTest, AFileThatFailsLeavesTheOthersRunning) {
    std::size_t count = 0;
    const char* const* files = Game::Script::GetScriptFiles(count);
    ASSERT_EQ(count, 16u);
    EXPECT_STREQ(files[0], "data/script/utility.lua");
    EXPECT_STREQ(files[2], "data/script/enemy.lua");
    EXPECT_STREQ(files[15], "data/script/pause.lua");
    for (std::size_t i = 0; i < count; ++i) {
        std::string text = "order = (order or '') .. '" + std::to_string(i) + ",'\n";
        if (i == 0) text += "function Twice(n) return 2 * n end\n";
        // The bad line keeps the whole chunk from compiling, so the two good lines before it do
        // not run either: "2," is absent from order and EnemyThink stays nil.
        if (i == 2) text += "function EnemyThink() end\nthis is no lua\n";
        if (i == 15) text += "twice_up = Twice(KEY_INPUT_12)\nz = Vector3(2, 5).m_z\n";
        Write(files[i], text);
    }

    Platform::StartDebugCapture();
    EXPECT_TRUE(Game::Script::SetUpLuaInterface(L));
    const std::vector<std::string> printed = Platform::StopDebugCapture();

    EXPECT_EQ(Text("order"), "0,1,3,4,5,6,7,8,9,10,11,12,13,14,15,");
    EXPECT_EQ(Text("type(EnemyThink)"), "nil");
    EXPECT_EQ(Number("twice_up"), 65536);
    EXPECT_EQ(Number("z"), 5);
    // Neither the files that ran nor the one that failed may leave a value on the Lua stack.
    EXPECT_EQ(lua_gettop(L), 0);
    std::string all;
    for (const std::string& line : printed) all += line;
    EXPECT_NE(all.find("data/script/enemy.lua"), std::string::npos) << all;
}

TEST_F(ScriptFilesTest, MissingFilesAreReportedAndSkipped) {
    Write("data/script/pause.lua", "last = true\n");
    Platform::StartDebugCapture();
    EXPECT_TRUE(Game::Script::SetUpLuaInterface(L));
    const std::vector<std::string> printed = Platform::StopDebugCapture();
    EXPECT_TRUE(Boolean("last"));
    EXPECT_EQ(lua_gettop(L), 0);
    std::string all;
    for (const std::string& line : printed) all += line;
    EXPECT_NE(all.find("data/script/utility.lua"), std::string::npos) << all;
    EXPECT_FALSE(Game::Script::SetUpLuaInterface(nullptr));
}

}  // namespace
