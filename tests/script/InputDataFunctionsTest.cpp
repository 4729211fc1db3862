/*
 * Runs the input, game data, random number and debug text functions through the full script
 * interface. The input configuration, the play data and the pad words outlive a test, so the
 * fixture puts them back to a known start before each one. Tests change state from Lua or directly
 * in C++, let Frame stand in for a game frame where holding matters, and read the result back
 * through the scripts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Gamepad.h"
#include "game/data/GameData.h"
#include "game/global/GlobalDataManager.h"
#include "game/input/GameInputConfig.h"
#include "script/RegistrationBlock.h"
#include "support/LuaStateFixture.h"
#include "support/TempFolder.h"

using Game::Data::C_GameData;
using Game::Input::C_GameInputConfig;

namespace {

// The whole interface on a fresh state, with the game's input configuration and
// game data back at their start (both live for the whole process).
class InputDataFunctionsTest : public LuaStateFixture {
protected:
    void SetUp() override {
        LuaStateFixture::SetUp();
        // The fresh folder must be in place before LoadRecord looks for a saved record, or a file
        // from elsewhere could fill the ranking.
        m_folder.emplace();
        Game::Script::RegisterLuaInterface(L);
        C_GameInputConfig& config = C_GameInputConfig::GetInstance();
        config.SetDefaultConfig();
        config.SetActivePad(0);
        // A frame with nothing pressed brings the hold counts back to 0.
        Frame(0);
        C_GameData& data = C_GameData::GetInstance();
        data.ResetPlayData();
        data.LoadRecord();  // none in the fresh folder: all zero
        for (std::uint32_t& word : Orvin::Input::g_pad_states) word = 0;
    }
    void TearDown() override {
        // The pad words are global, so a button left set here would still look pressed to a later
        // test.
        for (std::uint32_t& word : Orvin::Input::g_pad_states) word = 0;
        m_folder.reset();
        LuaStateFixture::TearDown();
    }
    // What the root scene does once a frame.
    static void Frame(std::uint32_t pad_bits) {
        // The bits come first because the hold counts are worked out from them.
        C_GameInputConfig::GetInstance().SetPadBits(pad_bits);
        C_GameInputConfig::GetInstance().UpdateHoldFrames();
    }
    static bool IsNoMatch(const std::string& error) {
        return error.rfind("No matching overload found, candidates:\n", 0) == 0;
    }

    std::optional<C_TempWorkingFolder> m_folder;
};

TEST_F(InputDataFunctionsTest, BitOrTakesTwoOrThreeNumbers) {
    EXPECT_EQ(Number("BitOr(ObjectType.ENEMY, ObjectType.OBSTACLE)"), 6);
    EXPECT_EQ(Number("BitOr(1, 2, 4)"), 7);
    // In two's complement -8 ends in the bits 000, so setting the lowest one gives -7. The sign
    // has to survive the trip through Lua.
    EXPECT_EQ(Number("BitOr(-8, 1)"), -7);
    EXPECT_TRUE(IsNoMatch(Run("BitOr(1)")));
    EXPECT_TRUE(IsNoMatch(Run("BitOr(1, 2, 3, 4)")));
}

TEST_F(InputDataFunctionsTest, AssignmentsAndHoldFramesReachTheScripts) {
    ASSERT_EQ(Run("SetKeyConfig(GameInput.GAME_INPUT_JUMP, 128)"), "");
    // ATTACK ends up with 16, the value JUMP had, so assigning a button trades it instead of
    // leaving two actions on it.
    EXPECT_EQ(Number("GetKeyConfig(GameInput.GAME_INPUT_ATTACK)"), 16);
    ASSERT_EQ(Run("SetKeyboardKeyConfig(GameInput.GAME_INPUT_ATTACK, 27)"), "");
    EXPECT_EQ(Number("GetKeyboardConfig(GameInput.GAME_INPUT_PAUSE)"), 90);
    // The text '9' is accepted as an action number, as for other enumeration parameters.
    EXPECT_EQ(Number("GetKeyboardConfig('9')"), 27);  // DECIDE shared the old key

    // After the trade above, 16 is ATTACK's button. The count is 1 on the first held frame and
    // grows by one per frame; a single frame without the button sets it back to 0.
    for (int frame = 1; frame <= 3; ++frame) {
        Frame(16);
        EXPECT_EQ(Number("InputStateGetKeyFrame(GameInput.GAME_INPUT_ATTACK)"), frame);
        EXPECT_TRUE(Boolean("InputStateGetKeyInput(GameInput.GAME_INPUT_ATTACK)"));
    }
    Frame(0);
    EXPECT_EQ(Number("InputStateGetKeyFrame(GameInput.GAME_INPUT_ATTACK)"), 0);
    EXPECT_FALSE(Boolean("InputStateGetKeyInput(GameInput.GAME_INPUT_ATTACK)"));

    ASSERT_EQ(Run("SetDefaultConfig()"), "");
    EXPECT_EQ(Number("GetKeyConfig(GameInput.GAME_INPUT_JUMP)"), 16);
    EXPECT_EQ(Number("GetKeyboardConfig(GameInput.GAME_INPUT_ATTACK)"), 90);
}

TEST_F(InputDataFunctionsTest, ActionsAndPadsOutOfRangeDoNothing) {
    // All bits are held, so an action out of range that read any button would show up as pressed.
    Frame(0xFFFFFFFFu);
    for (const char* action : {"-1", "12", "GameInput.GAME_INPUT_KEY_MAX_SIZE", "-2147483648", "2147483647"}) {
        const std::string a = action;
        EXPECT_EQ(Run("SetKeyConfig(" + a + ", 16) SetKeyboardKeyConfig(" + a + ", 88)"), "") << a;
        EXPECT_EQ(Number("GetKeyConfig(" + a + ")"), 0) << a;
        EXPECT_EQ(Number("GetKeyboardConfig(" + a + ")"), 0) << a;
        EXPECT_EQ(Number("InputStateGetKeyFrame(" + a + ")"), 0) << a;
        EXPECT_FALSE(Boolean("InputStateGetKeyInput(" + a + ")")) << a;
    }
    // JUMP and CANCEL both hold 16, the value the refused calls tried to assign. A trade started
    // by a bad action would have changed them.
    EXPECT_EQ(Number("GetKeyConfig(GameInput.GAME_INPUT_JUMP)"), 16);
    EXPECT_EQ(Number("GetKeyConfig(GameInput.GAME_INPUT_CANCEL)"), 16);

    ASSERT_EQ(Run("SetActiveGamepad(1)"), "");
    ASSERT_EQ(Run("SetActiveGamepad(4) SetActiveGamepad(-1)"), "");
    // 4 and -1 are refused without an error, so the pad chosen before them stays active.
    EXPECT_EQ(C_GameInputConfig::GetInstance().GetActivePad(), 1);
}

TEST_F(InputDataFunctionsTest, PadStatusReadsPadZeroWhateverPadIsActive) {
    Orvin::Input::g_pad_states[0] = 4;   // a direction only
    Orvin::Input::g_pad_states[1] = 32;  // a button
    ASSERT_EQ(Run("SetActiveGamepad(1)"), "");
    EXPECT_EQ(Number("GetPadInputStatus()"), 4);
    // Pad 0 comes first but has a direction only, which does not count as input here, so pad 1 is
    // reported. With its button released the answer is -1.
    EXPECT_EQ(Number("GetFirstInputPadNum()"), 1);
    Orvin::Input::g_pad_states[1] = 0;
    EXPECT_EQ(Number("GetFirstInputPadNum()"), -1);
    EXPECT_FALSE(Boolean("GetKeyboardInput(90)"));
}

TEST_F(InputDataFunctionsTest, GameDataCountersAndRanking) {
    // The first subtraction must stop at 0, giving 0, 1, 2, 1. If it went below, the result would
    // be 0.
    ASSERT_EQ(Run("GameDataSubPlayFrame() GameDataAddPlayFrame() GameDataAddPlayFrame() GameDataSubPlayFrame()"), "");
    EXPECT_EQ(Number("GameDataGetPlayFrame()"), 1);
    ASSERT_EQ(Run("GameDataSetMaxCombo(7) GameDataSetMaxCombo(5)"), "");
    EXPECT_EQ(Number("GameDataGetMaxCombo()"), 7);
    ASSERT_EQ(Run("GameDataAddComboDamage(30) GameDataAddComboDamage(30) GameDataResetComboDamage() "
                  "GameDataAddComboDamage(10)"),
              "");
    EXPECT_EQ(Number("GameDataGetComboDamage()"), 10);
    // The maximum keeps 30 + 30 = 60 from before the reset, while the running sum starts again and
    // reaches 10.
    EXPECT_EQ(Number("GameDataGetMaxComboDamage()"), 60);
    ASSERT_EQ(Run("GameDataAddScore(40) GameDataAddScore(2) GameDataAddCoverDamage(-3)"), "");
    EXPECT_EQ(Number("GameDataGetScore()"), 42);
    EXPECT_EQ(Number("GameDataGetCoverDamage()"), -3);

    // The ranking keeps three entries sorted by score, whatever the order of insertion: 300, 250,
    // 200. The 250 pushes out the 100, so index 2 now holds the 200 entry with its values 5 to 8.
    ASSERT_EQ(Run("GameDataInsertRanking(300, 1, 2, 3, 4) GameDataInsertRanking(200, 5, 6, 7, 8) "
                  "GameDataInsertRanking(100, 0, 0, 0, 0) GameDataInsertRanking(250, 9, 9, 9, 2999)"),
              "");
    EXPECT_EQ(Number("GameDataGetRankingData(0).m_score"), 300);
    EXPECT_EQ(Number("GameDataGetRankingData(1).m_player_life"), 2999);
    EXPECT_EQ(Number("GameDataGetRankingData(2).m_remaing_time"), 7);
    EXPECT_EQ(Number("GameDataGetRankingData(2).m_max_combo_damge"), 6);
    // An index outside 0 to 2 gives a record of zeros, not an error.
    for (const char* index : {"3", "-1", "-2147483648"}) {
        const std::string r = std::string("GameDataGetRankingData(") + index + ")";
        EXPECT_EQ(Number(r + ".m_score + " + r + ".m_player_life"), 0) << index;
    }
    // A copy: changing it leaves the ranking as it was.
    ASSERT_EQ(Run("local r = GameDataGetRankingData(0) r.m_score = 1"), "");
    EXPECT_EQ(Number("GameDataGetRankingData(0).m_score"), 300);
}

TEST_F(InputDataFunctionsTest, RandomNumbersRepeatFromRunToRun) {
    using Game::Global::C_GlobalDataManager;
    using Game::Global::g_global_data_manager;
    EXPECT_EQ(Number("GetRand()"), 0);  // no shared game data yet

    // One xorshift128 step from the fixed seeds.
    std::uint32_t x = 12345689u, y = 1589981248u, z = 208713261u, w = 45485490u;
    // Held as doubles because Number returns them; a 32-bit value fits exactly, so comparing for
    // equality is sound.
    std::vector<double> expected;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t t = x ^ (x << 11);
        // The three older words move down one place, and the new w is both the result and part of
        // the next step's state.
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        expected.push_back(w);
    }
    for (int run = 0; run < 2; ++run) {
        // Creating the manager anew must start the sequence from the same seeds, so the second run
        // has to draw the same four numbers as the first.
        C_GlobalDataManager::Create(g_global_data_manager);
        std::vector<double> drawn;
        for (int i = 0; i < 4; ++i) drawn.push_back(Number("GetRand()"));
        C_GlobalDataManager::Destroy(g_global_data_manager);
        EXPECT_EQ(drawn, expected) << "run " << run;
    }
}

TEST_F(InputDataFunctionsTest, DebugTextIsAcceptedAndIgnored) {
    EXPECT_EQ(Run("DebugDrawAddStringUTF8('\\xE3\\x81\\x82') DebugDrawAddStringUTF8(nil)"), "");
    // A number is refused as for the other text parameters, though nil is accepted.
    EXPECT_TRUE(IsNoMatch(Run("DebugDrawAddStringUTF8(1)")));
}

}  // namespace
