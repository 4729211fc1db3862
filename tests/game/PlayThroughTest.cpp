#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameRunner.h"
#include "PlaySteps.h"
#include "game/object/GameCamera.h"
#include "game/scene/GameScene.h"
#include "support/ByteFile.h"
#include "platform/window/WindowTesting.h"
#include "support/TempFolder.h"
#include "tools/wav/WavWriter.h"

namespace {

using GameRun::C_DrivenWindow;

using GameRun::DecideInto;
using GameRun::eEnding;
using GameRun::EndingCause;
using GameRun::PlayToACleanEnd;
using namespace GameRun::Keys;

using S_Step = GameRun::S_PlayStep;

std::int32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t index) {
    const std::size_t at = index * 4;
    return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

bool IsDark(const std::uint8_t* pixel) { return pixel[0] + pixel[1] + pixel[2] < 24; }

struct S_Box {
    int m_left = 1 << 30, m_top = 1 << 30, m_right = -1, m_bottom = -1;
    bool Empty() const { return m_right < 0; }
};

// The middle of the screen: under the head-up display, away from the edges
// where the first enemies come in.
const S_Box kMiddle{320, 120, 960, 720};
const S_Box kWholeScreen{0, 0, 1280, 720};

// The bounding box of the pixels inside the area that differ between two frames.
S_Box Difference(const Platform::Gpu::S_GpuFrame& a, const Platform::Gpu::S_GpuFrame& b, const S_Box& area = kMiddle) {
    S_Box box;
    if (a.m_width != 1280 || a.m_height != 720 || b.m_width != 1280 || b.m_height != 720) return box;
    for (auto y = static_cast<std::uint32_t>(area.m_top); y < static_cast<std::uint32_t>(area.m_bottom); ++y) {
        for (auto x = static_cast<std::uint32_t>(area.m_left); x < static_cast<std::uint32_t>(area.m_right); ++x) {
            const std::uint8_t* p = a.Pixel(x, y);
            const std::uint8_t* q = b.Pixel(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 30) continue;
            box.m_left = std::min(box.m_left, static_cast<int>(x));
            box.m_right = std::max(box.m_right, static_cast<int>(x));
            box.m_top = std::min(box.m_top, static_cast<int>(y));
            box.m_bottom = std::max(box.m_bottom, static_cast<int>(y));
        }
    }
    return box;
}

// Pixels of the area that pass the test.
int CountPixels(const Platform::Gpu::S_GpuFrame& image, const S_Box& area, bool (*test)(const std::uint8_t*)) {
    if (image.m_width != 1280 || image.m_height != 720) return 0;
    int count = 0;
    for (int y = area.m_top; y < area.m_bottom; ++y) {
        for (int x = area.m_left; x < area.m_right; ++x) {
            if (test(image.Pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)))) ++count;
        }
    }
    return count;
}

bool IsWhite(const std::uint8_t* pixel) { return pixel[0] + pixel[1] + pixel[2] > 600; }
bool IsGreen(const std::uint8_t* pixel) { return pixel[1] > 150 && pixel[0] < 120 && pixel[2] < 120; }

// The head-up display: the clock's text at the top middle and the life bar.
const S_Box kClockText{500, 20, 780, 60};
const S_Box kLifeBar{40, 36, 440, 58};

// Every message "RESULT" that the scripts send is noted with the frame it is
// sent in and the pause action's hold count in that frame (what the stage read
// when it looked for a pause in that frame).
constexpr const char* kWatchResult = R"(
PlayTest = { frame = 0 }
local send = Send
Send = function(to, message, ...)
    if message == "RESULT" then
        PlayTest.resultSentIn = PlayTest.frame + 1
        PlayTest.pauseHeld = InputStateGetKeyFrame(GameInput.GAME_INPUT_PAUSE)
    end
    return send(to, message, ...)
end
)";

// What a stage looks like at its start.
struct S_StageStart {
    double m_life = 0, m_frames_left = 0, m_score = -1;
    bool m_over = true;
    std::string m_top;
    int m_stages = 0;
};

S_StageStart LookAtStage(C_DrivenWindow& w) {
    S_StageStart start;
    start.m_life = C_DrivenWindow::LuaNumber("PlayerGetLife(Player.handle)");
    start.m_frames_left = C_DrivenWindow::LuaNumber("GameDataGetPlayFrame()");
    start.m_score = C_DrivenWindow::LuaNumber("GameDataGetScore()");
    start.m_over = C_DrivenWindow::LuaNumber("Stage.ending == nil and 0 or 1") != 0;
    start.m_top = w.TopScene();
    start.m_stages = C_DrivenWindow::StageCount();
    return start;
}

// What the play saw on its way.
struct S_Seen {
    std::vector<std::string> m_scenes;  // each new scene on top, in turn
    int m_logo_lit_pixels = 0;
    S_Box m_player_box;
    double m_enemy_life_before = 0;
    double m_enemy_life_low = 0;
    double m_combo_damage = 0;
    double m_defeated = 0;
    float m_stage_audio_peak = 0.0f;
    double m_score = 0;
    std::string m_failed_step;
    std::vector<std::string> m_lua_errors;

    int m_paused_clock_pixels = 0;
    int m_paused_life_pixels = 0;
    std::string m_ranked_on_disk;  // "record" read as the first result shows
    std::string m_key_hint;
    std::vector<S_StageStart> m_later_starts;  // after a time up, after a game over
    std::string m_game_over_ending;
    int m_result_gap = 0;  // frames from the stage's return after its cut-in to "RESULT"
    int m_stage_back = 0;
    double m_pause_held_at_result = 0;
    int m_stages_under_result = -1;
    int m_stages_after_result = -1;
    std::int32_t m_new_camera_shake = 0;
    double m_edge_x = 0;
    S_Box m_edge_box;
};

// A key pressed every so many frames while the step runs.
bool Every(int frame, int period) { return frame % period == 0; }

// The pause key tapped at the given frame of the step, done once the pause is on top.
S_Step PauseAt(const char* name, int frame_of_tap) {
    return {name, frame_of_tap + 20, [frame_of_tap](C_DrivenWindow& w, int frame) {
                if (frame == frame_of_tap) w.Tap(kPause);
                return w.TopScene() == "pause";
            }};
}

// EXIT chosen in the menu: the game ends, so the step never finishes.
S_Step ExitFromMenu() {
    return {"exit", 200, [](C_DrivenWindow& w, int frame) {
                if (frame == 20) w.Tap(kDown);
                if (frame == 30) w.Tap(kDown);
                if (frame == 40) w.Tap(kDecide);
                return false;
            }};
}

std::vector<S_Step> Play(S_Seen& seen) {
    static Platform::Gpu::S_GpuFrame shown;
    return {
        {"the logo shows", 200,
         [&seen](C_DrivenWindow& w, int frame) {
             if (w.TopScene() != "logo" || frame < 45) return false;
             seen.m_lua_errors.push_back(C_DrivenWindow::LuaRun(kWatchResult));
             const auto image = w.ReadBack();
             // The logo stands in the middle of the screen, over a black ground.
             for (std::uint32_t y = 220; y < 440; y += 4) {
                 for (std::uint32_t x = 400; x < 880; x += 4) {
                     if (!IsDark(image.Pixel(x, y))) ++seen.m_logo_lit_pixels;
                 }
             }
             return true;
         }},
        {"the logo gives way to the menu", 400, [](C_DrivenWindow& w, int) { return w.TopScene() == "menu"; }},
        {"to the key configuration", 60,
         [](C_DrivenWindow& w, int frame) {
             if (frame == 10) w.Tap(kDown);
             if (frame == 20) w.Tap(kDecide);
             return frame == 40;
         }},
        {"the attack goes to pad button 5 and back to the menu", 60,
         [](C_DrivenWindow& w, int frame) {
             if (frame == 5) w.Tap(kRight);
             if (frame == 15) w.Tap(kCancel);
             if (frame == 25) w.Tap(kUp);
             if (frame == 35) w.Tap(kDecide);
             return frame == 36;
         }},
        {"the stage starts", 120, [](C_DrivenWindow& w, int) { return w.TopScene() == "game"; }},
        {"the player stands where the stage put it", 200,
         [&seen](C_DrivenWindow& w, int frame) {
             if (frame < 170) return false;
             if (frame == 170) {
                 shown = w.ReadBack();
                 C_DrivenWindow::LuaRun("SpriteStudioPlayerHide(Player.handle)");
                 return false;
             }
             seen.m_player_box = Difference(shown, w.ReadBack());
             C_DrivenWindow::LuaRun("SpriteStudioPlayerShow(Player.handle)");
             return true;
         }},
        {"walk up to the first enemy", 600,
         [&seen](C_DrivenWindow& w, int) {
             seen.m_stage_audio_peak = std::max(seen.m_stage_audio_peak, w.TakeAudioPeak());
             const double gap = C_DrivenWindow::LuaNumber(
                 "(function() for h in pairs(Enemy.alive) do return GetLocalPosition(h).m_x - "
                 "Player.GetPosition().m_x end end)()");
             if (gap > 170) {
                 w.Press(kRight);
                 return false;
             }
             if (gap == 0) return false;
             w.Release(kRight);
             seen.m_enemy_life_before = C_DrivenWindow::LuaNumber(
                 "(function() for h in pairs(Enemy.alive) do return EnemyGetLife(h) end end)()");
             return true;
         }},
        {"strike the enemy until it is down", 900,
         [&seen](C_DrivenWindow& w, int frame) {
             seen.m_stage_audio_peak = std::max(seen.m_stage_audio_peak, w.TakeAudioPeak());
             if (Every(frame, 8)) w.Tap(kDecide);
             const double low = C_DrivenWindow::LuaNumber(
                 "(function() local low = 1e9 for h in pairs(Enemy.alive) do low = math.min(low, "
                 "EnemyGetLife(h)) end return low end)()");
             if (seen.m_enemy_life_low == 0 || low < seen.m_enemy_life_low) seen.m_enemy_life_low = low;
             seen.m_combo_damage = std::max(seen.m_combo_damage, C_DrivenWindow::LuaNumber("GameDataGetMaxComboDamage()"));
             seen.m_defeated = C_DrivenWindow::LuaNumber("Enemy.defeated");
             return seen.m_defeated >= 1;
         }},
        PauseAt("pause", 40),
        {"the head-up display stays under the pause", 10,
         [&seen](C_DrivenWindow& w, int frame) {
             if (frame < 5) return false;
             const auto image = w.ReadBack();
             seen.m_paused_clock_pixels = CountPixels(image, kClockText, IsWhite);
             seen.m_paused_life_pixels = CountPixels(image, kLifeBar, IsGreen);
             return true;
         }},
        {"resume", 60,
         [](C_DrivenWindow& w, int frame) {
             if (frame == 20) w.Tap(kPause);
             if (w.TopScene() != "game") return false;
             // Two seconds left on the clock, so the stage ends in a time up
             // without a whole stage's play.
             C_DrivenWindow::LuaRun("GameDataSetPlayFrame(120)");
             return true;
         }},
        {"the stage ends with the cut-in", 300,
         [&seen](C_DrivenWindow& w, int) {
             seen.m_score = C_DrivenWindow::LuaNumber("GameDataGetScore()");
             return w.TopScene() == "cutin";
         }},
        {"the stage comes back after the cut-in", 200,
         [&seen](C_DrivenWindow& w, int) {
             seen.m_stage_back = w.Frame();
             return w.TopScene() == "game";
         }},
        {"the result follows", 300,
         [&seen](C_DrivenWindow& w, int) {
             if (w.TopScene() != "result") return false;
             seen.m_result_gap = static_cast<int>(C_DrivenWindow::LuaNumber("PlayTest.resultSentIn")) - seen.m_stage_back;
             // Kept on disk as soon as it shows, before the game ends.
             const std::vector<std::uint8_t> record = ReadFileBytes("record");
             if (record.size() == 60u) seen.m_ranked_on_disk = std::to_string(Word(record, 5));
             return true;
         }},
        DecideInto("back to the menu", 90, "menu"),
        DecideInto("a second run starts", 30, "game"),
        {"the second run is fresh and shows its keys", 130,
         [&seen](C_DrivenWindow& w, int frame) {
             if (frame < 120) return false;
             seen.m_later_starts.push_back(LookAtStage(w));
             for (const std::string& text : C_DrivenWindow::Texts()) {
                 if (text.find("ATTACK") != std::string::npos) seen.m_key_hint = text;
             }
             // One blow more and the player is down.
             C_DrivenWindow::LuaRun("PlayerSetLife(Player.handle, 1)");
             return true;
         }},
        {"the second run ends in a game over", 2000, [](C_DrivenWindow& w, int) { return w.TopScene() == "cutin"; }},
        {"its result", 400,
         [&seen](C_DrivenWindow& w, int) {
             if (w.TopScene() != "result") return false;
             seen.m_game_over_ending = C_DrivenWindow::LuaRun("assert(Result.ending == 'over', tostring(Result.ending))");
             return true;
         }},
        DecideInto("back to the menu after the game over", 90, "menu"),
        DecideInto("a third run starts", 30, "game"),
        {"the third run is not over at once", 160,
         [&seen](C_DrivenWindow& w, int frame) {
             if (frame < 150) return false;
             seen.m_later_starts.push_back(LookAtStage(w));
             C_DrivenWindow::LuaRun("GameDataSetPlayFrame(60)");
             return true;
         }},
        {"the third run's cut-in", 300, [](C_DrivenWindow& w, int) { return w.TopScene() == "cutin"; }},
        {"the third run comes back after its cut-in", 200, [](C_DrivenWindow& w, int) { return w.TopScene() == "game"; }},
        {"the pause key goes down the frame before the stage sends its end", 400,
         [&seen](C_DrivenWindow& w, int frame) {
             // The key is down in the next frame; the stage reads its count
             // in the frame after, the one in which the result is asked for.
             if (frame == seen.m_result_gap - 2) w.Tap(kPause);
             if (w.TopScene() != "result") return false;
             seen.m_pause_held_at_result = C_DrivenWindow::LuaNumber("PlayTest.pauseHeld");
             seen.m_stages_under_result = C_DrivenWindow::StageCount();
             return true;
         }},
        DecideInto("back to the menu after the paused end", 90, "menu"),
        DecideInto("a fourth run starts", 30, "game"),
        {"the fourth run stands alone and its camera shakes", 20,
         [&seen](C_DrivenWindow&, int frame) {
             if (frame == 5) {
                 seen.m_stages_after_result = C_DrivenWindow::StageCount();
                 C_DrivenWindow::LuaRun("Send('Camera', 'SHAKE', 0)");
             }
             if (frame < 7) return false;
             const auto* camera =
                 Game::Object::FindObjectOfKind<Game::Object::C_GameCamera>(Game::Scene::g_game_camera);
             if (camera != nullptr) seen.m_new_camera_shake = camera->m_shake_total_frames;
             // Near the stage's left end before the first enemies come near.
             C_DrivenWindow::LuaRun("SetLocalPosition(Player.handle, Vector3(-1700, -200, 0))");
             return true;
         }},
        {"walk into the stage's left end", 150,
         [&seen](C_DrivenWindow& w, int frame) {
             static Platform::Gpu::S_GpuFrame standing;
             if (frame < 120) {
                 w.Press(kLeft);
                 return false;
             }
             if (frame == 120) {
                 w.Release(kLeft);
                 seen.m_edge_x = C_DrivenWindow::LuaNumber("Player.GetPosition().m_x");
                 standing = w.ReadBack();
                 C_DrivenWindow::LuaRun("SpriteStudioPlayerHide(Player.handle)");
                 return false;
             }
             seen.m_edge_box = Difference(standing, w.ReadBack(), kWholeScreen);
             C_DrivenWindow::LuaRun("SpriteStudioPlayerShow(Player.handle)");
             C_DrivenWindow::LuaRun("GameDataSetPlayFrame(30)");
             return true;
         }},
        {"the fourth run's result", 600, [](C_DrivenWindow& w, int) { return w.TopScene() == "result"; }},
        DecideInto("back to the menu at last", 90, "menu"),
        ExitFromMenu(),
    };
}

// The whole game from the logo to the exit, played by key presses.
TEST(PlayThroughTest, LogoMenuStageResultMenuExit) {
    const std::filesystem::path built = std::filesystem::current_path();
    const C_TempWorkingFolder folder;
    GameRun::CopyGameData(built);
    // A best result no run reaches; the run takes the second place.
    WriteFileBytes("record", LittleEndianWords({900000, 90, 900, 50, 3000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    S_Seen seen;
    const GameRun::S_PlaySession session = GameRun::PlaySteps(Play(seen), 20000);
    seen.m_scenes = session.m_scenes;
    seen.m_failed_step = session.m_failed_step;
    const GameRun::S_RunResult& run = session.m_run;

    EXPECT_EQ(seen.m_failed_step, "");
    EXPECT_EQ(run.m_exit_status, 0);
    for (const std::string& line : run.m_debug_lines) ADD_FAILURE() << "debug output: " << line;
    for (const std::string& error : seen.m_lua_errors) EXPECT_EQ(error, "");
    // Four runs, each ended by its own cut-in; no pause between the last
    // cut-in of the third run and its result, though the key went down.
    const std::vector<std::string> course = {"logo",   "menu", "game", "pause",  "game", "cutin", "game",
                                             "result", "menu", "game", "cutin",  "game", "result", "menu",
                                             "game",   "cutin", "game", "result", "menu", "game", "cutin",
                                             "game",   "result", "menu"};
    EXPECT_EQ(seen.m_scenes, course);

    EXPECT_GT(seen.m_logo_lit_pixels, 200);
    // The camera follows the player: centred across, the figure below the middle.
    ASSERT_FALSE(seen.m_player_box.Empty());
    const int centre_x = (seen.m_player_box.m_left + seen.m_player_box.m_right) / 2;
    EXPECT_NEAR(centre_x, 640, 60);
    EXPECT_GT(seen.m_player_box.m_top, 350);
    EXPECT_LT(seen.m_player_box.m_bottom, 560);

    EXPECT_GT(seen.m_enemy_life_before, 0);
    EXPECT_LT(seen.m_enemy_life_low, seen.m_enemy_life_before);
    EXPECT_GT(seen.m_combo_damage, 0);
    EXPECT_GE(seen.m_defeated, 1);
    EXPECT_GT(seen.m_stage_audio_peak, 0.01f);

    // The frozen stage still shows its clock and its life bar under the pause.
    EXPECT_GT(seen.m_paused_clock_pixels, 150);
    EXPECT_GT(seen.m_paused_life_pixels, 500);
    // The first run's place was on disk while its result showed.
    EXPECT_EQ(seen.m_ranked_on_disk, std::to_string(static_cast<std::int32_t>(seen.m_score)));
    // The attack's new pad button shows in the stage's key hint.
    EXPECT_EQ(seen.m_key_hint, "ATTACK Z / PAD 5   JUMP X / PAD 1   PAUSE ESC / PAD 8");

    // After a time up and after a game over, a run starts afresh.
    ASSERT_EQ(seen.m_later_starts.size(), 2u);
    for (const S_StageStart& start : seen.m_later_starts) {
        EXPECT_FALSE(start.m_over);
        EXPECT_EQ(start.m_top, "game");
        EXPECT_EQ(start.m_stages, 1);
        EXPECT_EQ(start.m_life, 3000);
        EXPECT_EQ(start.m_score, 0);
        EXPECT_GT(start.m_frames_left, 99 * 60 - 160);
    }
    EXPECT_EQ(seen.m_game_over_ending, "");

    // The pause key was counted in the very frame the stage asked for its
    // result, yet no stage stayed under the result nor under the next stage,
    // whose camera takes the shake.
    EXPECT_GT(seen.m_result_gap, 2);
    EXPECT_EQ(seen.m_pause_held_at_result, 1);
    EXPECT_EQ(seen.m_stages_under_result, 0);
    EXPECT_EQ(seen.m_stages_after_result, 1);
    EXPECT_EQ(seen.m_new_camera_shake, Game::Object::C_GameCamera::kShakeFrames);

    // At the stage's left end the player stays whole in view.
    EXPECT_GE(seen.m_edge_x, -1800);
    EXPECT_LT(seen.m_edge_x, -1700);
    ASSERT_FALSE(seen.m_edge_box.Empty());
    EXPECT_GT(seen.m_edge_box.m_left, 20);

    // The run took the second place under the best, which stayed.
    const std::vector<std::uint8_t> record = ReadFileBytes("record");
    ASSERT_EQ(record.size(), 60u);
    EXPECT_EQ(Word(record, 0), 900000);
    EXPECT_EQ(Word(record, 5), static_cast<std::int32_t>(seen.m_score));
    EXPECT_GT(Word(record, 5), 0);
    // The attack's pad button changed hands with the one that had button 5.
    const std::vector<std::uint8_t> config = ReadFileBytes("config");
    ASSERT_EQ(config.size(), 48u);
    EXPECT_EQ(Word(config, 4), 256);
    EXPECT_EQ(Word(config, 6), 128);
}

// ---- A pause asked for around the frame the stage sends its end word ----

// The menu takes decide at once; the result from its sixty-first update.
S_Step StartFromMenu(const char* name) { return DecideInto(name, 5, "game"); }
S_Step MenuFromResult(const char* name) { return DecideInto(name, 65, "menu"); }

// Every end word the stage sends is noted with the frame it goes out in and
// the pause action's hold count in that frame: the count the stage read when
// it looked for a pause at the start of that same update.
constexpr const char* kWatchEndWord = R"(
PlayTest = { frame = 0 }
local send = Send
local END_WORDS = { GAME_OVER = true, GAME_CLEAR = true, TIME_UP = true }
Send = function(to, message, ...)
    if END_WORDS[message] then
        PlayTest.wordSentIn = PlayTest.frame + 1
        PlayTest.pauseHeldAtWord = InputStateGetKeyFrame(GameInput.GAME_INPUT_PAUSE)
    end
    return send(to, message, ...)
end
)";

// The key is seen by the stage after its banner, while it winds up to the result.
constexpr int kAfterBanner = 1000;
// Longer than what is left of the music's fade-out when the pause opens.
constexpr int kPauseShownFrames = 100;
// The pause key is still held this long after it closed the pause.
constexpr int kHeldAfterClose = 20;

struct S_PauseRow {
    eEnding m_ending;
    int m_offset;  // frame in which the stage sees the pause key's count at 1, less the end word's frame
};

struct S_RowSeen {
    int m_decided = 0;  // the frame in which the stage decided its end
    double m_word = 0;
    double m_held_at_word = -1;
    std::vector<std::string> m_course;  // the scenes on top from the decision to the result
    int m_stage_back = 0;
    C_DrivenWindow::S_SoundLevel m_music_back;  // the stage music as the stage comes back after its banner
    int m_stages_under_result = -1;
    double m_score = 0;
    double m_first_place = 0;
    std::int32_t m_first_place_on_disk = 0;
    int m_pause_frames = 0;  // frames the pause was on top
    int m_held_frames = 0;   // frames the key has been held since it closed the pause
};

// Frames from the stage's decision to its end word, measured by the first row
// of a table, which presses nothing before the word.
struct S_TableSeen {
    int m_decision_to_word = 0;
    std::vector<S_RowSeen> m_rows;
};

// One row: a run from the menu to its result, the pause key tapped so that the
// stage sees it in the frame asked for, a pause that opens closed with the key
// still held, and back to the menu.
void AddPauseRow(std::vector<S_Step>& steps, const S_PauseRow& row, std::size_t index, S_TableSeen& table) {
    S_RowSeen& seen = table.m_rows[index];
    steps.push_back(StartFromMenu("a run starts"));
    steps.push_back({"the end is brought about", 200, [&seen, row, index](C_DrivenWindow& w, int frame) {
                         if (frame == 5) {
                             // Each run scores more than the one before, so each takes the first place.
                             C_DrivenWindow::LuaRun("GameDataAddScore(" + std::to_string(100000 * (index + 1)) + ") " +
                                                    EndingCause(row.m_ending));
                         }
                         if (C_DrivenWindow::LuaNumber("Stage.ending == nil and 0 or 1") == 0) return false;
                         seen.m_decided = w.Frame();
                         seen.m_course.push_back(C_DrivenWindow::TopScene());
                         return true;
                     }});
    steps.push_back({"the pause key around the end word, and the result", 800,
                     [&seen, &table, row](C_DrivenWindow& w, int) {
                         const std::string top = C_DrivenWindow::TopScene();
                         const std::string last = seen.m_course.back();
                         if (top != last) seen.m_course.push_back(top);
                         // Tapped now, the key is down in the next frame and the
                         // stage sees its count at 1 in the frame after.
                         if (row.m_offset != kAfterBanner &&
                             w.Frame() + 2 == seen.m_decided + table.m_decision_to_word + row.m_offset) {
                             w.Tap(kPause);
                         }
                         if (top == "game" && last == "cutin") {
                             seen.m_stage_back = w.Frame();
                             seen.m_music_back = C_DrivenWindow::SoundLevel("stage");
                             if (row.m_offset == kAfterBanner) w.Tap(kPause);
                         }
                         if (top == "pause" && ++seen.m_pause_frames == kPauseShownFrames) {
                             w.Press(kPause);
                             seen.m_held_frames = 1;
                         } else if (seen.m_held_frames > 0 && ++seen.m_held_frames == kHeldAfterClose) {
                             w.Release(kPause);
                         }
                         if (top != "result") return false;
                         seen.m_word = C_DrivenWindow::LuaNumber("PlayTest.wordSentIn");
                         seen.m_held_at_word = C_DrivenWindow::LuaNumber("PlayTest.pauseHeldAtWord");
                         seen.m_stages_under_result = C_DrivenWindow::StageCount();
                         seen.m_score = C_DrivenWindow::LuaNumber("GameDataGetScore()");
                         seen.m_first_place = C_DrivenWindow::LuaNumber("GameDataGetRankingData(0).m_score");
                         const std::vector<std::uint8_t> record = ReadFileBytes("record");
                         if (record.size() == 60u) seen.m_first_place_on_disk = Word(record, 0);
                         if (row.m_offset == kAfterBanner && table.m_decision_to_word == 0) {
                             table.m_decision_to_word = static_cast<int>(seen.m_word) - seen.m_decided;
                         }
                         return true;
                     }});
    steps.push_back(MenuFromResult("back to the menu"));
}

// ---- A run that ends in the middle of a combo ----

struct S_ComboSeen {
    bool m_near = false;    // the player stood before an enemy
    bool m_struck = false;  // the next run's one strike is on its way
    double m_combo_at_end = 0;
    double m_first_combo = 0;
    double m_first_max_combo = 0;
    bool m_counter_shown = true;
};

// Puts the player just short of the first enemy, facing it; false while none has come.
bool StandBeforeAnEnemy() {
    const double x = C_DrivenWindow::LuaNumber(
        "(function() for h in pairs(Enemy.alive) do return GetLocalPosition(h).m_x end return 0 end)()");
    if (x == 0) return false;
    C_DrivenWindow::LuaRun("SetLocalPosition(Player.handle, Vector3(" + std::to_string(x - 150) + ", -200, 0))");
    return true;
}

void AddComboRuns(std::vector<S_Step>& steps, S_ComboSeen& seen) {
    steps.push_back(StartFromMenu("a run to end in a combo starts"));
    steps.push_back({"strikes land in a row, and the time runs out", 400, [&seen](C_DrivenWindow& w, int frame) {
                         if (!seen.m_near) {
                             seen.m_near = StandBeforeAnEnemy();
                             return false;
                         }
                         if (Every(frame, 8)) w.Tap(kDecide);
                         if (C_DrivenWindow::LuaNumber("Player.combo") < 2) return false;
                         C_DrivenWindow::LuaRun("GameDataSetPlayFrame(1)");
                         return true;
                     }});
    steps.push_back({"its result", 400, [&seen](C_DrivenWindow& w, int) {
                         if (w.TopScene() != "result") return false;
                         seen.m_combo_at_end = C_DrivenWindow::LuaNumber("Player.combo");
                         return true;
                     }});
    steps.push_back(MenuFromResult("back to the menu after the combo"));
    steps.push_back(StartFromMenu("the next run starts"));
    steps.push_back({"its first strike lands", 400, [&seen](C_DrivenWindow& w, int) {
                         if (!seen.m_struck) {
                             seen.m_struck = StandBeforeAnEnemy();
                             if (seen.m_struck) w.Tap(kDecide);
                             return false;
                         }
                         if (seen.m_first_combo == 0) {
                             // Landed once it has done damage.
                             if (C_DrivenWindow::LuaNumber("GameDataGetComboDamage()") == 0) return false;
                             seen.m_first_combo = C_DrivenWindow::LuaNumber("Player.combo");
                             seen.m_first_max_combo = C_DrivenWindow::LuaNumber("GameDataGetMaxCombo()");
                             return false;
                         }
                         // The frame after the hit has drawn the head-up display.
                         seen.m_counter_shown = false;
                         for (const std::string& text : C_DrivenWindow::Texts()) {
                             if (text.find("HITS") != std::string::npos) seen.m_counter_shown = true;
                         }
                         C_DrivenWindow::LuaRun("GameDataSetPlayFrame(1)");
                         return true;
                     }});
    steps.push_back({"its result", 400, [](C_DrivenWindow& w, int) { return w.TopScene() == "result"; }});
    steps.push_back(MenuFromResult("back to the menu after the strike"));
}

S_Step LogoToMenu() {
    return {"the logo gives way to the menu", 400, [](C_DrivenWindow& w, int frame) {
                if (frame == 1) C_DrivenWindow::LuaRun(kWatchEndWord);
                return w.TopScene() == "menu";
            }};
}

void ExpectPauseRows(const std::vector<S_PauseRow>& rows, const S_TableSeen& table) {
    const std::vector<std::string> paused_before = {"game", "pause", "game", "cutin", "game", "result"};
    const std::vector<std::string> no_pause = {"game", "cutin", "game", "result"};
    // The word goes out thirty updates after the one that decided the end.
    EXPECT_EQ(table.m_decision_to_word, 30);
    double last_score = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const S_PauseRow& row = rows[i];
        const S_RowSeen& seen = table.m_rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": ending " + std::to_string(static_cast<int>(row.m_ending)) +
                     ", offset " + std::to_string(row.m_offset));
        // A pause asked for before the word freezes the stage before it;
        // asked for in the word's frame or later, none opens.
        EXPECT_EQ(seen.m_course, row.m_offset < 0 ? paused_before : no_pause);
        if (row.m_offset >= 0) {
            EXPECT_EQ(seen.m_word - seen.m_decided, table.m_decision_to_word) << "the word went out where it was expected";
            EXPECT_EQ(seen.m_held_at_word, row.m_offset == 0 ? 1 : 0);
        }
        // The run's result: no stage below it, and the run in first place,
        // kept in "record" as soon as it shows.
        EXPECT_EQ(seen.m_stages_under_result, 0);
        EXPECT_GT(seen.m_score, last_score);
        EXPECT_EQ(seen.m_first_place, seen.m_score);
        EXPECT_EQ(seen.m_first_place_on_disk, static_cast<std::int32_t>(seen.m_score));
        last_score = seen.m_score;
        // The stage music faded out under the banner, a pause on the way or not.
        EXPECT_GT(seen.m_stage_back, 0);
        EXPECT_EQ(seen.m_music_back.m_volume, 0.0f);
        EXPECT_FALSE(seen.m_music_back.m_fading);
    }
}

// The row after the banner first: it measures when the word goes out, for the
// rows of the offsets from..to to tap around it.
std::vector<S_PauseRow> RowsAroundTheWord(eEnding ending, int from, int to) {
    std::vector<S_PauseRow> rows = {{ending, kAfterBanner}};
    for (int offset = from; offset <= to; ++offset) rows.push_back({ending, offset});
    return rows;
}

// Plays the rows from the menu and leaves from the menu: a clean run
// throughout, and every row as it should be.
void PlayPauseRows(const std::vector<S_PauseRow>& rows) {
    S_TableSeen table;
    table.m_rows.resize(rows.size());
    std::vector<S_Step> steps = {LogoToMenu()};
    for (std::size_t i = 0; i < rows.size(); ++i) AddPauseRow(steps, rows[i], i, table);
    steps.push_back(ExitFromMenu());
    PlayToACleanEnd(std::move(steps), 12000);
    ExpectPauseRows(rows, table);
}

// The pause key from two frames before each end word to two after: each
// ending's table is played in two halves, and the combo's runs on their own,
// as one long play of them all would near its time limit on a loaded machine.
TEST(PlayThroughTest, PauseBeforeTheTimeUpWord) { PlayPauseRows(RowsAroundTheWord(eEnding::TIME_UP, -2, -1)); }
TEST(PlayThroughTest, PauseFromTheTimeUpWord) { PlayPauseRows(RowsAroundTheWord(eEnding::TIME_UP, 0, 2)); }

// A run that ends in a combo, and the first strike of the next.
TEST(PlayThroughTest, AComboCutShortByTheEndDoesNotGoOnInTheNextRun) {
    S_ComboSeen combo;
    std::vector<S_Step> steps = {LogoToMenu()};
    AddComboRuns(steps, combo);
    steps.push_back(ExitFromMenu());
    PlayToACleanEnd(std::move(steps), 4000);

    // The next run's first strike starts a combo of its own.
    EXPECT_GE(combo.m_combo_at_end, 2);
    EXPECT_EQ(combo.m_first_combo, 1);
    EXPECT_EQ(combo.m_first_max_combo, 1);
    EXPECT_FALSE(combo.m_counter_shown);
}

TEST(PlayThroughTest, PauseBeforeTheGameOverWord) { PlayPauseRows(RowsAroundTheWord(eEnding::GAME_OVER, -2, -1)); }
TEST(PlayThroughTest, PauseFromTheGameOverWord) { PlayPauseRows(RowsAroundTheWord(eEnding::GAME_OVER, 0, 2)); }

// A stage clear after its banner, then in the word's frame: its end marks the
// stage's play ended like the others'.
TEST(PlayThroughTest, PauseAroundTheStageClearWord) {
    PlayPauseRows(RowsAroundTheWord(eEnding::STAGE_CLEAR, 0, 0));
}


// ---- The fades between the screens ----

// The mean brightness of a frame, 0 (black) to 255, from every fourth pixel.
double Brightness(const Platform::Gpu::S_GpuFrame& image) {
    if (image.m_width != 1280 || image.m_height != 720) return -1;
    double sum = 0;
    int count = 0;
    for (std::uint32_t y = 0; y < 720; y += 4) {
        for (std::uint32_t x = 0; x < 1280; x += 4) {
            const std::uint8_t* p = image.Pixel(x, y);
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++count;
        }
    }
    return sum / count;
}

// What each fade looked like, a frame's brightness an update.
struct S_FadeSeen {
    std::vector<double> m_menu_in, m_menu_out, m_stage_in, m_stage_out, m_result_in, m_result_out, m_exit_out,
        m_pause_out;
    int m_menu_out_without_items = 0;  // updates of the menu's fade-out that left its items out
    int m_pause_title_pixels = 0;      // the pause opened in the stage's first second
    double m_stage_after_pause = 0;    // the stage's brightness once the pause has closed
    // Where the highlight bar stood in each frame of a fade-out (0: too dark to tell).
    std::vector<int> m_exit_bar, m_pause_out_bar;
    // The life bar's green under the pause's fade to the menu, an update each.
    std::vector<double> m_pause_out_life;
};

// The mean green of the area, 0 to 255.
double MeanGreen(const Platform::Gpu::S_GpuFrame& image, const S_Box& area) {
    if (image.m_width != 1280 || image.m_height != 720) return -1;
    double sum = 0;
    for (int y = area.m_top; y < area.m_bottom; ++y) {
        for (int x = area.m_left; x < area.m_right; ++x) {
            sum += image.Pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))[1];
        }
    }
    return sum / ((area.m_right - area.m_left) * (area.m_bottom - area.m_top));
}

// The rows of a menu whose highlight bar stands on one of them: a strip of the
// bar left of every row's text, and the rows' centres.
struct S_BarRows {
    int m_left, m_right;
    std::vector<int> m_centres;
    int m_half_height;
};

const S_BarRows kMenuRows{446, 470, {430, 486, 542}, 22};
const S_BarRows kPauseRows{424, 444, {380, 440}, 24};
const S_BarRows kConfigRows{244, 280, {150, 194, 238, 282, 326, 370, 414, 458, 502, 546}, 22};

// The row the blue bar stands on in the frame, counted from 1: the row whose
// strip is bluest by a clear margin; 0 when none stands out, as in a frame
// too dark to tell.
int BarPlace(const Platform::Gpu::S_GpuFrame& image, const S_BarRows& rows) {
    if (image.m_width != 1280 || image.m_height != 720) return 0;
    std::vector<double> blueness;
    for (const int centre : rows.m_centres) {
        double sum = 0;
        int count = 0;
        for (int y = centre - rows.m_half_height + 4; y < centre + rows.m_half_height - 4; ++y) {
            for (int x = rows.m_left; x < rows.m_right; ++x) {
                const std::uint8_t* p = image.Pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                sum += p[2] - (p[0] + p[1]) / 2.0;
                ++count;
            }
        }
        blueness.push_back(sum / count);
    }
    const auto best = std::max_element(blueness.begin(), blueness.end());
    double second = -1e9;
    for (auto it = blueness.begin(); it != blueness.end(); ++it) {
        if (it != best) second = std::max(second, *it);
    }
    if (*best - second < 3.0) return 0;
    return static_cast<int>(best - blueness.begin()) + 1;
}

// Notes every frame's brightness until the test holds; the frame in which it
// first holds is not noted.
S_Step Record(const char* name, int limit, std::vector<double>& into,
              std::function<bool(C_DrivenWindow&, int)> until) {
    return {name, limit, [&into, until](C_DrivenWindow& w, int frame) {
                if (until(w, frame)) return true;
                into.push_back(Brightness(w.ReadBack()));
                return false;
            }};
}

S_Step RecordUntilTop(const char* name, std::vector<double>& into, const char* scene) {
    const std::string wanted = scene;
    return Record(name, 300, into, [wanted](C_DrivenWindow& w, int) { return w.TopScene() == wanted; });
}

// A fade-in's first frame is all but black and each half second is brighter
// than the one before; recorded from the screen's first frame.
void ExpectFadeIn(const char* name, const std::vector<double>& series, int frames) {
    SCOPED_TRACE(name);
    ASSERT_GE(series.size(), static_cast<std::size_t>(frames));
    EXPECT_LT(series.front(), 2.0);
    for (int at = 16; at < frames; at += 16) {
        EXPECT_GT(series[static_cast<std::size_t>(at)], series[static_cast<std::size_t>(at - 16)] + 0.5) << "update " << at;
    }
    EXPECT_GT(series[static_cast<std::size_t>(frames) - 1], 12.0);
}

// A fade-out darkens step by step from the lit screen to black by its last
// update; recorded up to the next screen's first frame.
void ExpectFadeOut(const char* name, const std::vector<double>& series, int frames) {
    SCOPED_TRACE(name);
    ASSERT_GE(series.size(), static_cast<std::size_t>(frames));
    const std::size_t end = series.size();
    const std::size_t start = end - static_cast<std::size_t>(frames);
    EXPECT_GT(series[start], 12.0);
    for (std::size_t at = start + 8; at < end && series[at - 8] > 1.0; at += 8) {
        EXPECT_LT(series[at], series[at - 8] - 0.5) << "update " << at - start;
    }
    EXPECT_LT(series.back(), 0.5);
}

// Decide pressed, and the frame before the press noted as a fade-out's first.
S_Step DecideAndRecord(const char* name, std::vector<double>& into) {
    return {name, 10, [&into](C_DrivenWindow& w, int) {
                w.Tap(kDecide);
                into.push_back(Brightness(w.ReadBack()));
                return true;
            }};
}

// Pixels of the pause's title, white and large in the middle of the screen.
const S_Box kPauseTitle{500, 230, 780, 290};

std::vector<S_Step> PlayTheFades(S_FadeSeen& seen) {
    return {
        LogoToMenu(),
        Record("the menu fades in", 200, seen.m_menu_in, [](C_DrivenWindow&, int frame) { return frame > 140; }),
        DecideAndRecord("START", seen.m_menu_out),
        Record("the menu fades out", 100, seen.m_menu_out,
               [&seen](C_DrivenWindow& w, int) {
                   if (w.TopScene() == "game") return true;
                   if (!C_DrivenWindow::Shows("START") || !C_DrivenWindow::Shows("EXIT")) {
                       ++seen.m_menu_out_without_items;
                   }
                   return false;
               }),
        Record("the stage fades in", 200, seen.m_stage_in,
               [](C_DrivenWindow&, int frame) {
                   if (frame <= 130) return false;
                   C_DrivenWindow::LuaRun("GameDataSetPlayFrame(1)");
                   return true;
               }),
        {"the time-up banner", 300, [](C_DrivenWindow& w, int) { return w.TopScene() == "cutin"; }},
        {"the stage after its banner", 300, [](C_DrivenWindow& w, int) { return w.TopScene() == "game"; }},
        RecordUntilTop("the stage fades out", seen.m_stage_out, "result"),
        Record("the result fades in", 200, seen.m_result_in, [](C_DrivenWindow&, int frame) { return frame > 140; }),
        DecideAndRecord("decide on the result", seen.m_result_out),
        RecordUntilTop("the result fades out", seen.m_result_out, "menu"),
        DecideInto("a second run", 140, "game"),
        PauseAt("pause in the stage's first second", 30),
        {"the pause shows", 10,
         [&seen](C_DrivenWindow& w, int frame) {
             if (frame < 5) return false;
             seen.m_pause_title_pixels = CountPixels(w.ReadBack(), kPauseTitle, IsWhite);
             w.Tap(kPause);
             return true;
         }},
        {"the stage goes on lit", 60,
         [&seen](C_DrivenWindow& w, int frame) {
             if (w.TopScene() != "game" || frame < 20) return false;
             seen.m_stage_after_pause = Brightness(w.ReadBack());
             C_DrivenWindow::LuaRun("GameDataSetPlayFrame(1)");
             return true;
         }},
        {"its result", 600, [](C_DrivenWindow& w, int) { return w.TopScene() == "result"; }},
        DecideInto("back to the menu", 90, "menu"),
        StartFromMenu("a third run"),
        {"the third run's stage is lit", 150, [](C_DrivenWindow&, int frame) { return frame > 140; }},
        PauseAt("its pause", 1),
        {"BACK TO MENU", 20,
         [&seen](C_DrivenWindow& w, int frame) {
             if (frame == 5) w.Tap(kDown);
             if (frame < 15) return false;
             w.Tap(kDecide);
             const auto image = w.ReadBack();
             seen.m_pause_out.push_back(Brightness(image));
             seen.m_pause_out_life.push_back(MeanGreen(image, kLifeBar));
             return true;
         }},
        Record("the pause fades out to the menu", 100, seen.m_pause_out,
               [&seen](C_DrivenWindow& w, int) {
                   if (w.TopScene() == "menu") return true;
                   const auto image = w.ReadBack();
                   seen.m_pause_out_bar.push_back(BarPlace(image, kPauseRows));
                   seen.m_pause_out_life.push_back(MeanGreen(image, kLifeBar));
                   return false;
               }),
        {"the menu settles", 150, [](C_DrivenWindow&, int frame) { return frame > 140; }},
        {"EXIT", 40,
         [&seen](C_DrivenWindow& w, int frame) {
             if (frame == 5) w.Tap(kDown);
             if (frame == 15) w.Tap(kDown);
             if (frame == 25) w.Tap(kDecide);
             if (frame < 25) return false;
             seen.m_exit_out.push_back(Brightness(w.ReadBack()));
             return true;
         }},
        // The game ends in the middle of this step.
        Record("the game fades out", 100, seen.m_exit_out,
               [&seen](C_DrivenWindow& w, int) {
                   seen.m_exit_bar.push_back(BarPlace(w.ReadBack(), kMenuRows));
                   return false;
               }),
    };
}

// The bar stays on the row chosen while the screen fades, and shows there
// until the fade has all but hidden it.
void ExpectBarStays(const char* name, const std::vector<int>& places, int row) {
    SCOPED_TRACE(name);
    ASSERT_GE(places.size(), 20u);
    std::vector<int> expected = places;
    for (std::size_t at = 0; at < places.size(); ++at) {
        if (at < 20 || places[at] != 0) expected[at] = row;
    }
    EXPECT_EQ(places, expected);
}

TEST(PlayThroughTest, ScreensFadeThroughBlack) {
    S_FadeSeen seen;
    PlayToACleanEnd(PlayTheFades(seen), 6000);

    ExpectFadeIn("menu", seen.m_menu_in, 128);
    ExpectFadeOut("menu", seen.m_menu_out, 30);
    EXPECT_EQ(seen.m_menu_out_without_items, 0);
    ExpectFadeIn("stage", seen.m_stage_in, 128);
    ExpectFadeOut("stage", seen.m_stage_out, 40);
    ExpectFadeIn("result", seen.m_result_in, 128);
    ExpectFadeOut("result", seen.m_result_out, 30);
    ExpectFadeOut("exit", seen.m_exit_out, 30);
    ExpectBarStays("exit", seen.m_exit_bar, 3);
    // Back to the menu from the pause fades like every other way out.
    ExpectFadeOut("back to the menu from the pause", seen.m_pause_out, 30);
    ExpectBarStays("back to the menu from the pause", seen.m_pause_out_bar, 2);
    // The stage's own sprites darken with it: the life bar is not dropped from
    // the frame at the fade's start.
    // The series starts with the frame before decide.
    ASSERT_GE(seen.m_pause_out_life.size(), 31u);
    const double life_lit = seen.m_pause_out_life.front();
    EXPECT_GT(life_lit, 60.0);
    EXPECT_GT(seen.m_pause_out_life[1], life_lit * 0.9);
    EXPECT_GT(seen.m_pause_out_life[8], life_lit * 0.5);
    EXPECT_LT(seen.m_pause_out_life[8], life_lit * 0.9);
    EXPECT_LT(seen.m_pause_out_life.back(), 2.0);
    // A pause opened while the stage still fades in stands in full light, and
    // the stage is as lit as at the end of its fade-in when it goes on.
    EXPECT_GT(seen.m_pause_title_pixels, 400);
    const double lit = seen.m_stage_in.back();
    EXPECT_GT(lit, 12.0);
    EXPECT_GT(seen.m_stage_after_pause, 0.9 * lit);
}

// ---- Back to the menu from a pause in the stage's last updates ----

struct S_MusicSeen {
    bool m_fading_at_pause = false;  // the stage music was fading out as the pause opened
    std::vector<std::string> m_levels;  // the next stage's music, where it differs from the volume it starts at
    int m_frames = 0;
    float m_peak = 0.0f;
};

S_Step BackToMenuFromThePause() {
    return {"BACK TO MENU", 100, [](C_DrivenWindow& w, int frame) {
                if (frame == 5) w.Tap(kDown);
                if (frame == 15) w.Tap(kDecide);
                return w.TopScene() == "menu";
            }};
}

std::vector<S_Step> LeaveThePausedEnd(S_MusicSeen& seen) {
    return {
        LogoToMenu(),
        StartFromMenu("a run starts"),
        {"the stage decides a game over", 300,
         [](C_DrivenWindow&, int frame) {
             if (frame == 5) C_DrivenWindow::LuaRun(EndingCause(eEnding::GAME_OVER));
             return C_DrivenWindow::LuaNumber("Stage.ending == nil and 0 or 1") != 0;
         }},
        {"a pause before the banner", 20,
         [&seen](C_DrivenWindow& w, int frame) {
             if (frame == 1) w.Tap(kPause);
             if (w.TopScene() != "pause") return false;
             seen.m_fading_at_pause = C_DrivenWindow::SoundLevel("stage").m_fading;
             return true;
         }},
        BackToMenuFromThePause(),
        StartFromMenu("the next run starts"),
        {"the next run's music", 400,
         [&seen](C_DrivenWindow& w, int frame) {
             const C_DrivenWindow::S_SoundLevel level = C_DrivenWindow::SoundLevel("stage");
             // The first update plays the volume set; a fade, if any, runs from the next.
             if (level.m_volume != 0.45f || (frame > 2 && level.m_fading)) {
                 seen.m_levels.push_back("update " + std::to_string(frame) + ": " + std::to_string(level.m_volume) +
                                         (level.m_fading ? " fading" : ""));
             }
             // Heard after the old fade would have ended.
             if (frame == 150) w.TakeAudioPeak();
             if (frame < 330) return false;
             seen.m_peak = w.TakeAudioPeak();
             seen.m_frames = frame;
             return true;
         }},
        PauseAt("pause", 1),
        BackToMenuFromThePause(),
        ExitFromMenu(),
    };
}

// The stage music faded out by the end is stopped under the pause; the next
// run starts it afresh at its own volume, which stays.
TEST(PlayThroughTest, TheNextRunPlaysItsMusicAfterLeavingAPausedEnd) {
    S_MusicSeen seen;
    PlayToACleanEnd(LeaveThePausedEnd(seen), 4000);

    EXPECT_TRUE(seen.m_fading_at_pause);
    EXPECT_EQ(seen.m_frames, 330);
    EXPECT_EQ(seen.m_levels, std::vector<std::string>{});
    EXPECT_GT(seen.m_peak, 0.02f);
}

// ---- Back to the menu from a pause in the stage's ending, heard ----

// A tone of constant level plays in the stage music's place, and the sound
// effects are silenced: the loudest sample of each frame's mix is then the
// tone's 0.5 times the music's volume in that frame.
constexpr const char* kToneInPlaceOfTheMusic = R"(
for _, name in ipairs({ "cursor", "decide", "swing", "hit", "jump", "damage" }) do SetVolume(name, 0) end
LoadSound("tone", "tone", 0.45)
)";

// Ten seconds at 0.5, longer than any row below plays it.
void WriteTone() {
    constexpr std::uint32_t kRate = 8000;
    WriteFileBytes("tone.wav", DataKit::MakeWav16(std::vector<std::int16_t>(10 * kRate, 16384), 1, kRate));
}

struct S_LeaveRow {
    const char* m_name;
    const char* m_cause;  // what ends the stage; null for a pause in its play
    int m_tap_at;         // the frame, from the decision (from the stage's first without one), of the pause's tap
    int m_first_pause;    // frames a first pause stays open before a second opens; 0 for one pause
};

struct S_LeaveSeen {
    std::vector<float> m_peaks;  // by frame, from the decision (from the pause's tap without one) to the menu's
    std::vector<bool> m_playing;
    std::vector<std::string> m_tops;
    int m_chosen = -1;  // the frame among those in which BACK TO MENU's decide was tapped
    bool m_fading_at_pause = false;
};

void AddLeaveRow(std::vector<S_Step>& steps, const S_LeaveRow& row, S_LeaveSeen& seen) {
    auto listen = [&seen](C_DrivenWindow& w) {
        seen.m_peaks.push_back(w.TakeAudioPeak());
        seen.m_playing.push_back(C_DrivenWindow::SoundLevel("tone").m_playing);
        seen.m_tops.push_back(w.TopScene());
    };
    steps.push_back(StartFromMenu("a run starts"));
    steps.push_back({"the tone plays, and the stage decides its end", 300, [row](C_DrivenWindow& w, int frame) {
                         w.TakeAudioPeak();
                         if (frame == 1) C_DrivenWindow::LuaRun("Music.Play('tone')");
                         if (frame == 3 && row.m_cause != nullptr) C_DrivenWindow::LuaRun(row.m_cause);
                         if (row.m_cause == nullptr) return frame == 3;
                         return C_DrivenWindow::LuaNumber("Stage.ending == nil and 0 or 1") != 0;
                     }});
    steps.push_back({"a pause", row.m_tap_at + 20, [&seen, row, listen](C_DrivenWindow& w, int frame) {
                         listen(w);
                         if (frame == row.m_tap_at) w.Tap(kPause);
                         if (w.TopScene() != "pause") return false;
                         seen.m_fading_at_pause = C_DrivenWindow::SoundLevel("tone").m_fading;
                         return true;
                     }});
    if (row.m_first_pause > 0) {
        steps.push_back({"it stays open, closes, and a second opens", row.m_first_pause + 40,
                         [row, listen](C_DrivenWindow& w, int frame) {
                             listen(w);
                             if (frame == row.m_first_pause) w.Tap(kPause);
                             if (frame == row.m_first_pause + 6) w.Tap(kPause);
                             return frame > row.m_first_pause + 6 && w.TopScene() == "pause";
                         }});
    }
    steps.push_back({"BACK TO MENU", 100, [&seen, listen](C_DrivenWindow& w, int frame) {
                         // The menu's own music starts with it.
                         if (w.TopScene() == "menu") return true;
                         listen(w);
                         if (frame == 5) w.Tap(kDown);
                         if (frame == 15) {
                             w.Tap(kDecide);
                             seen.m_chosen = static_cast<int>(seen.m_peaks.size()) - 1;
                         }
                         return false;
                     }});
}

// The stage music's fade-out as the stage ends.
constexpr std::size_t kEndingFadeFrames = 120;

void ExpectSilenceBeforeTheStop(const S_LeaveRow& row, const S_LeaveSeen& seen) {
    SCOPED_TRACE(row.m_name);
    EXPECT_EQ(std::count(seen.m_tops.begin(), seen.m_tops.end(), "cutin"), 0) << "the end word went out";
    EXPECT_EQ(seen.m_fading_at_pause, row.m_cause != nullptr);
    ASSERT_GE(seen.m_chosen, 0);
    const std::vector<float>& peaks = seen.m_peaks;
    const auto chosen = static_cast<std::size_t>(seen.m_chosen);
    EXPECT_GT(peaks[chosen], 0.0f) << "the music was heard as BACK TO MENU was chosen";
    std::string rises;
    for (std::size_t at = 1; at < peaks.size(); ++at) {
        if (peaks[at] > peaks[at - 1]) {
            rises += " frame " + std::to_string(at) + ": " + std::to_string(peaks[at - 1]) + " to " +
                     std::to_string(peaks[at]);
        }
    }
    EXPECT_EQ(rises, "") << "the music rose";
    // The piece plays until it is stopped, and is silent in its last frame.
    const auto stop = static_cast<std::size_t>(
        std::find(seen.m_playing.begin() + seen.m_chosen, seen.m_playing.end(), false) - seen.m_playing.begin());
    ASSERT_LT(stop, peaks.size()) << "the piece was not stopped";
    EXPECT_EQ(peaks[stop - 1], 0.0f) << "heard as it was stopped";
    // Silent from at most thirty updates after decide reached the pause, two
    // frames after its tap, to the menu.
    std::size_t silent_from = peaks.size();
    while (silent_from > 0 && peaks[silent_from - 1] == 0.0f) --silent_from;
    EXPECT_LE(silent_from, chosen + 2 + 30);
    // Nor later than the ending's own fade, asked for in the update that
    // decided the end, would have come to silence.
    if (row.m_cause != nullptr) {
        EXPECT_LE(silent_from, kEndingFadeFrames);
    }
}

// BACK TO MENU from a pause opened between the stage's end and its end word,
// as from one opened in its play: the music goes to silence within the fade's
// thirty updates, never louder on the way, and only then is stopped.
TEST(PlayThroughTest, BackToMenuFromAPausedEndingFadesTheMusicToSilenceBeforeItStops) {
    const S_LeaveRow rows[] = {
        {"a pause in the stage's play", nullptr, 20, 0},
        {"a game over, paused at once", EndingCause(eEnding::GAME_OVER), 1, 0},
        {"a time up, paused in the last update before the word", EndingCause(eEnding::TIME_UP), 27, 0},
        {"a stage clear, paused at once", EndingCause(eEnding::STAGE_CLEAR), 1, 0},
        // Its fade has less than thirty updates left as BACK TO MENU is chosen.
        {"a game over, a long pause and a second one", EndingCause(eEnding::GAME_OVER), 1, 80},
    };
    std::vector<S_LeaveSeen> seen(std::size(rows));
    std::vector<S_Step> steps = {LogoToMenu(), {"a tone for the music", 5, [](C_DrivenWindow&, int) {
                                                    WriteTone();
                                                    return C_DrivenWindow::LuaRun(kToneInPlaceOfTheMusic).empty();
                                                }}};
    for (std::size_t i = 0; i < std::size(rows); ++i) AddLeaveRow(steps, rows[i], seen[i]);
    steps.push_back(ExitFromMenu());
    PlayToACleanEnd(std::move(steps), 6000);

    for (std::size_t i = 0; i < std::size(rows); ++i) ExpectSilenceBeforeTheStop(rows[i], seen[i]);
}

// ---- The stage music under a pause ----

// Mix peaks over a stretch of frames of a stage, by frame from its first.
float PeakOver(const std::vector<float>& peaks, int from, int to) {
    float peak = 0.0f;
    for (int at = from; at < to && at < static_cast<int>(peaks.size()); ++at) {
        peak = std::max(peak, peaks[static_cast<std::size_t>(at)]);
    }
    return peak;
}

// A pause that the stage asks for in its update `m_update` (0: no pause).
struct S_EarlyPause {
    int m_update = 0;
    int m_decided = 0;          // the frame after which decide was tapped
    int m_first = 0;            // the stage's first frame
    int m_decide_to_stage = 0;  // frames from decide's tap to the stage's first frame
    int m_opened = -1;          // the stage's frame before which the pause went on top
    C_DrivenWindow::S_SoundLevel m_under, m_after;  // the stage music under the pause, and after it
    std::vector<float> m_peaks;  // the mix's loudest sample in each frame, from the stage's first
};

// Frames of the stage, counted from its first, over which the mix is read:
// under the pause once its chime is over, and after it has closed.
constexpr int kUnderFrom = 30, kUnderTo = 80, kResumeAt = 90, kAfterFrom = 110, kAfterTo = 170, kRowEnd = 180;

// A run from the menu whose stage sees the pause key at 1 in its given
// update, the first being 1; the pause is closed again a second and a half
// later, and the stage goes on until the row's end.
S_Step EarlyPauseRun(S_EarlyPause& row, const S_EarlyPause& plain) {
    return {"a run paused as its stage starts", 400, [&row, &plain](C_DrivenWindow& w, int frame) {
                const float peak = w.TakeAudioPeak();
                if (frame == 5) {
                    w.Tap(kDecide);
                    row.m_decided = w.Frame();
                }
                // Tapped now, the key is down in the next frame and counted at
                // its end; the stage reads the count in the frame after.
                if (row.m_update > 0 && row.m_decided > 0 &&
                    w.Frame() + 3 == row.m_decided + plain.m_decide_to_stage + row.m_update) {
                    w.Tap(kPause);
                }
                const std::string top = w.TopScene();
                if (row.m_first == 0) {
                    if (top != "game") return false;
                    row.m_first = w.Frame();
                    row.m_decide_to_stage = row.m_first - row.m_decided;
                }
                const int at = w.Frame() - row.m_first;
                row.m_peaks.push_back(peak);
                if (top == "pause" && row.m_opened < 0) row.m_opened = at;
                if (at == row.m_update + kUnderFrom + 10) row.m_under = C_DrivenWindow::SoundLevel("stage");
                if (row.m_update > 0 && at == row.m_update + kResumeAt) w.Tap(kPause);
                if (at == row.m_update + kAfterFrom + 10) row.m_after = C_DrivenWindow::SoundLevel("stage");
                return at >= row.m_update + kRowEnd;
            }};
}

// A pause opened in any of the stage's first updates lowers its music, which
// was asked for in the stage's first update and only begins to play two
// updates later; as the pause closes the music is as loud as before.
TEST(PlayThroughTest, APauseAsTheStageStartsLowersItsMusic) {
    std::vector<S_EarlyPause> rows(6);
    for (int update = 0; update < 6; ++update) rows[static_cast<std::size_t>(update)].m_update = update;
    std::vector<S_Step> steps = {LogoToMenu()};
    for (S_EarlyPause& row : rows) {
        steps.push_back(EarlyPauseRun(row, rows[0]));
        steps.push_back(PauseAt("pause", 1));
        steps.push_back(BackToMenuFromThePause());
    }
    steps.push_back(ExitFromMenu());
    PlayToACleanEnd(std::move(steps), 6000);

    const S_EarlyPause& plain = rows[0];
    for (const S_EarlyPause& row : rows) {
        SCOPED_TRACE("pause asked for in the stage's update " + std::to_string(row.m_update));
        EXPECT_EQ(row.m_decide_to_stage, plain.m_decide_to_stage);
        EXPECT_FLOAT_EQ(row.m_after.m_volume, 0.45f);
        EXPECT_FALSE(row.m_after.m_fading);
        if (row.m_update == 0) continue;
        EXPECT_EQ(row.m_opened, row.m_update);
        EXPECT_FLOAT_EQ(row.m_under.m_volume, 0.2f);
        EXPECT_FALSE(row.m_under.m_fading);
        // Heard: the same stretch of the piece as in the run without a pause,
        // at 0.2 of 0.45 under the pause and as loud once it has closed.
        const int from = row.m_update + kUnderFrom, to = row.m_update + kUnderTo;
        ASSERT_GT(PeakOver(plain.m_peaks, from, to), 0.02f);
        EXPECT_NEAR(PeakOver(row.m_peaks, from, to) / PeakOver(plain.m_peaks, from, to), 0.2 / 0.45, 0.05);
        const int after_from = row.m_update + kAfterFrom, after_to = row.m_update + kAfterTo;
        EXPECT_NEAR(PeakOver(row.m_peaks, after_from, after_to) / PeakOver(plain.m_peaks, after_from, after_to), 1.0,
                    0.05);
    }
}

// What was heard from the stage's end being decided to its result.
struct S_EndingSound {
    int m_decided = 0;
    int m_second_pause = 0;
    C_DrivenWindow::S_SoundLevel m_at_first_close, m_under_second;
    std::vector<float> m_peaks;  // by frame from the decision
    std::vector<std::string> m_tops;
};

// Longer than the stage music's fade-out of 120 updates.
constexpr int kPauseOverTheFade = 150;

std::vector<S_Step> PauseTwiceInTheEnding(S_EndingSound& seen) {
    auto listen = [&seen](C_DrivenWindow& w) {
        seen.m_peaks.push_back(w.TakeAudioPeak());
        seen.m_tops.push_back(w.TopScene());
    };
    return {
        LogoToMenu(),
        StartFromMenu("a run starts"),
        {"the stage decides a game over", 300,
         [&seen](C_DrivenWindow& w, int frame) {
             if (frame == 5) C_DrivenWindow::LuaRun(EndingCause(eEnding::GAME_OVER));
             w.TakeAudioPeak();
             if (C_DrivenWindow::LuaNumber("Stage.ending == nil and 0 or 1") == 0) return false;
             seen.m_decided = w.Frame();
             w.Tap(kPause);
             return true;
         }},
        {"a pause over the whole fade", kPauseOverTheFade + 20,
         [&seen, listen](C_DrivenWindow& w, int frame) {
             listen(w);
             if (frame < kPauseOverTheFade) return false;
             seen.m_at_first_close = C_DrivenWindow::SoundLevel("stage");
             w.Tap(kPause);
             return true;
         }},
        {"the stage goes on, and a second pause", 30,
         [&seen, listen](C_DrivenWindow& w, int frame) {
             listen(w);
             if (frame == 5) w.Tap(kPause);
             if (w.TopScene() != "pause" || frame < 5) return false;
             seen.m_second_pause = static_cast<int>(seen.m_peaks.size());
             return true;
         }},
        {"under the second pause", 70,
         [&seen, listen](C_DrivenWindow& w, int frame) {
             listen(w);
             if (frame == 10) seen.m_under_second = C_DrivenWindow::SoundLevel("stage");
             if (frame < 60) return false;
             w.Tap(kPause);
             return true;
         }},
        {"the banner and the fade to the result", 400,
         [listen](C_DrivenWindow& w, int) {
             listen(w);
             return w.TopScene() == "result";
         }},
        MenuFromResult("back to the menu"),
        ExitFromMenu(),
    };
}

// A pause held open over the ending's whole fade-out, closed and opened
// again: the faded music stays silent to the result.
TEST(PlayThroughTest, TheFadedMusicStaysSilentUnderASecondPauseInTheEnding) {
    S_EndingSound seen;
    PlayToACleanEnd(PauseTwiceInTheEnding(seen), 4000);

    EXPECT_EQ(seen.m_at_first_close.m_volume, 0.0f);
    EXPECT_FALSE(seen.m_at_first_close.m_fading);
    ASSERT_GT(seen.m_second_pause, kPauseOverTheFade);
    EXPECT_EQ(seen.m_under_second.m_volume, 0.0f);
    EXPECT_FALSE(seen.m_under_second.m_fading);
    // The banner came between the second pause and the result.
    EXPECT_NE(std::find(seen.m_tops.begin(), seen.m_tops.end(), "cutin"), seen.m_tops.end());
    ASSERT_EQ(seen.m_tops.back(), "result");
    // Every frame from the fade's end to the result is silent, but for the
    // second pause's chime (a third of a second).
    constexpr int kChimeFrames = 25;
    int heard = 0;
    std::string first_heard;
    for (std::size_t at = 130; at + 1 < seen.m_peaks.size(); ++at) {
        const int since_pause = static_cast<int>(at) + 1 - seen.m_second_pause;
        if ((since_pause >= 0 && since_pause < kChimeFrames) || seen.m_peaks[at] < 1e-4f) continue;
        if (heard++ == 0) {
            first_heard = "frame " + std::to_string(at) + " under " + seen.m_tops[at] + ": " +
                          std::to_string(seen.m_peaks[at]);
        }
    }
    EXPECT_EQ(heard, 0) << "first " << first_heard;
}

// ---- A direction held into a new screen ----

// What one screen showed, an update at a time from its first, of what a held
// direction moves: "" while it cannot be told.
struct S_HeldInto {
    const char* m_screen;
    std::string m_start;  // what the screen starts with
    std::vector<std::string> m_seen;
};

// Updates of the screen watched with the direction held.
constexpr int kHeldWatch = 50;

// Watches the screen from its first update with the key held, then lets go.
S_Step WatchHeld(S_HeldInto& row, int key, std::function<bool(C_DrivenWindow&)> opened,
                 std::function<std::string(C_DrivenWindow&)> look) {
    return {row.m_screen, 200, [&row, key, opened, look](C_DrivenWindow& w, int) {
                if (row.m_seen.empty() && !opened(w)) return false;
                row.m_seen.push_back(look(w));
                if (row.m_seen.size() < static_cast<std::size_t>(kHeldWatch)) return false;
                w.Release(key);
                return true;
            }};
}

std::function<std::string(C_DrivenWindow&)> BarOn(const S_BarRows& rows) {
    return [rows](C_DrivenWindow& w) {
        const int place = BarPlace(w.ReadBack(), rows);
        return place == 0 ? std::string() : "row " + std::to_string(place);
    };
}

// The text drawn after the label: the pad button of an action's row.
std::string TextAfter(const std::string& label) {
    const std::vector<std::string> texts = C_DrivenWindow::Texts();
    const auto found = std::find(texts.begin(), texts.end(), label);
    if (found == texts.end() || found + 1 == texts.end()) return "";
    return *(found + 1);
}

const char* const kConfigHelp = "LEFT RIGHT: PAD BUTTON  DECIDE: NEW KEY  CANCEL: BACK";

// A step that presses the keys at the given frames and ends after the last.
S_Step Keys(const char* name, std::vector<std::pair<int, std::function<void(C_DrivenWindow&)>>> presses) {
    return {name, 200, [presses](C_DrivenWindow& w, int frame) {
                for (const auto& press : presses) {
                    if (press.first == frame) press.second(w);
                }
                return frame >= presses.back().first;
            }};
}

std::function<void(C_DrivenWindow&)> TapKey(int key) {
    return [key](C_DrivenWindow& w) { w.Tap(key); };
}
std::function<void(C_DrivenWindow&)> PressKey(int key) {
    return [key](C_DrivenWindow& w) { w.Press(key); };
}

// The key configuration with right held and with down held, the pause with
// down held, and the menu after a result with down held.
std::vector<S_Step> HoldIntoScreens(std::vector<S_HeldInto>& rows) {
    auto config_open = [](C_DrivenWindow&) { return C_DrivenWindow::Shows(kConfigHelp); };
    auto main_menu = [](C_DrivenWindow& w, int frame) { return frame > 2 && w.TopScene() == "menu" && C_DrivenWindow::Shows("START"); };
    return {
        LogoToMenu(),
        Keys("to KEY CONFIG with right held", {{10, TapKey(kDown)}, {20, PressKey(kRight)}, {50, TapKey(kDecide)}}),
        WatchHeld(rows[0], kRight, config_open, [](C_DrivenWindow&) { return TextAfter("ATTACK"); }),
        Keys("back to the menu's first row", {{5, TapKey(kCancel)}, {20, TapKey(kUp)}, {30, [](C_DrivenWindow&) {}}}),
        // Down goes to KEY CONFIG as it goes down, and is held from there.
        Keys("to KEY CONFIG with down held", {{1, PressKey(kDown)}, {6, TapKey(kDecide)}}),
        WatchHeld(rows[1], kDown, config_open, BarOn(kConfigRows)),
        {"back to the menu", 60,
         [main_menu](C_DrivenWindow& w, int frame) {
             if (frame == 5) w.Tap(kCancel);
             return frame > 5 && main_menu(w, frame);
         }},
        Keys("up to START", {{10, TapKey(kUp)}, {20, [](C_DrivenWindow&) {}}}),
        StartFromMenu("a run starts"),
        Keys("down held into the pause", {{30, PressKey(kDown)}, {60, TapKey(kPause)}}),
        WatchHeld(rows[2], kDown, [](C_DrivenWindow& w) { return w.TopScene() == "pause"; }, BarOn(kPauseRows)),
        {"the stage goes on to its end", 30,
         [](C_DrivenWindow& w, int frame) {
             if (frame == 5) w.Tap(kPause);
             if (frame < 5 || w.TopScene() != "game") return false;
             C_DrivenWindow::LuaRun("GameDataSetPlayFrame(1)");
             return true;
         }},
        {"its result", 400, [](C_DrivenWindow& w, int) { return w.TopScene() == "result"; }},
        Keys("down held through the result's decide", {{70, PressKey(kDown)}, {80, TapKey(kDecide)}}),
        WatchHeld(rows[3], kDown, [](C_DrivenWindow& w) { return w.TopScene() == "menu"; }, BarOn(kMenuRows)),
        {"EXIT from where the bar is", 100,
         [&rows](C_DrivenWindow& w, int frame) {
             const std::string& last = rows[3].m_seen.back();
             const int place = last.empty() ? 1 : last.back() - '0';
             const int downs = (3 - place + 3) % 3;
             for (int i = 0; i < downs; ++i) {
                 if (frame == 10 * (i + 1)) w.Tap(kDown);
             }
             if (frame == 10 * (downs + 1)) w.Tap(kDecide);
             return false;
         }},
    };
}

// The updates, counted from the screen's first, in which what it shows
// differs from what it showed before.
std::vector<int> MovesIn(const std::vector<std::string>& seen, std::string& first) {
    std::vector<int> moves;
    std::string last;
    for (std::size_t at = 0; at < seen.size(); ++at) {
        if (seen[at].empty()) continue;
        if (last.empty()) {
            first = seen[at];
        } else if (seen[at] != last) {
            moves.push_back(static_cast<int>(at) + 1);
        }
        last = seen[at];
    }
    return moves;
}

// A direction held as a screen opens moves nothing there for its first twenty
// updates; then it repeats every six, as a hold begun there would.
TEST(PlayThroughTest, ADirectionHeldIntoAScreenRepeatsOnlyOnceHeldThere) {
    std::vector<S_HeldInto> rows = {{"key configuration, right held", "PAD 4", {}},
                                    {"key configuration, down held", "row 1", {}},
                                    {"pause, down held", "row 1", {}},
                                    {"menu after the result, down held", "row 1", {}}};
    PlayToACleanEnd(HoldIntoScreens(rows), 4000);

    for (const S_HeldInto& row : rows) {
        SCOPED_TRACE(row.m_screen);
        ASSERT_EQ(row.m_seen.size(), static_cast<std::size_t>(kHeldWatch));
        std::string first;
        const std::vector<int> moves = MovesIn(row.m_seen, first);
        EXPECT_EQ(first, row.m_start);
        ASSERT_GE(moves.size(), 3u);
        EXPECT_GT(moves.front(), 20);
        for (std::size_t i = 1; i < moves.size(); ++i) EXPECT_EQ(moves[i] - moves[i - 1], 6) << "move " << i;
    }
}

// ---- The life the result counts ----

// A blow of 150 that reaches the player's body now, as an enemy's strike does.
constexpr const char* kBlowNow = R"(
local attacker = CreateGameObject(CreateGameObjectType.SCRIPT_OBJ, 0, 0)
Utility.Data(attacker).kind = { power = 150 }
Utility.Data(attacker).striking = true
CallPlayerDefenseDetectionCallback(Player.handle, "attack", attacker, "defense")
Utility.Remove(attacker)
)";
constexpr int kBlow = 150;

// The figure after "LIFE " that the head-up display shows; empty for none.
std::string HudLife() {
    for (const std::string& text : C_DrivenWindow::Texts()) {
        if (text.rfind("LIFE ", 0) == 0 && text.size() > 5 && text[5] >= '0' && text[5] <= '9') return text.substr(5);
    }
    return "";
}

struct S_LifeRow {
    const char* m_name;
    eEnding m_ending;
    int m_blow_at;  // updates after the one that decided the end; -1 before it, with the cause
};

struct S_LifeSeen {
    int m_decided = 0;         // the frame in which the stage decided its end
    double m_life_before = 0;  // the player's life as the blow came
    std::string m_blow_error = "no blow came";
    std::string m_under_banner;  // the head-up display's figure under the banner
    std::string m_last_shown;    // ... as the stage fades to the result
    std::string m_result;        // LIFE LEFT on the result
};

void AddLifeRow(std::vector<S_Step>& steps, const S_LifeRow& row, S_LifeSeen& seen) {
    auto blow = [&seen]() {
        seen.m_life_before = C_DrivenWindow::LuaNumber("PlayerGetLife(Player.handle)");
        seen.m_blow_error = C_DrivenWindow::LuaRun(kBlowNow);
    };
    steps.push_back(StartFromMenu("a run starts"));
    steps.push_back({"the end is brought about", 200, [&seen, row, blow](C_DrivenWindow& w, int frame) {
                         if (frame == 5) {
                             C_DrivenWindow::LuaRun(EndingCause(row.m_ending));
                             if (row.m_blow_at < 0) blow();
                         }
                         if (C_DrivenWindow::LuaNumber("Stage.ending == nil and 0 or 1") == 0) return false;
                         seen.m_decided = w.Frame();
                         if (row.m_blow_at == 0) blow();
                         return true;
                     }});
    steps.push_back({"the banner and the result", 800, [&seen, row, blow](C_DrivenWindow& w, int) {
                         if (row.m_blow_at > 0 && w.Frame() == seen.m_decided + row.m_blow_at) blow();
                         const std::string top = w.TopScene();
                         if (top == "cutin" && seen.m_under_banner.empty()) seen.m_under_banner = HudLife();
                         if (top == "game" && !seen.m_under_banner.empty()) seen.m_last_shown = HudLife();
                         if (top != "result") return false;
                         seen.m_result = TextAfter("LIFE LEFT");
                         return !seen.m_result.empty();
                     }});
    steps.push_back(MenuFromResult("back to the menu"));
}

// Hit just before the end is decided, the blow counts; hit after it, up to
// and past the end banner, it does not: at every ending the result's life is
// the figure the head-up display showed under the banner and to the last.
TEST(PlayThroughTest, TheResultCountsTheLifeTheHeadUpDisplayShows) {
    const S_LifeRow rows[] = {
        {"a time up, hit in the clock's last update", eEnding::TIME_UP, -1},
        {"a time up, hit as the clock has run out", eEnding::TIME_UP, 0},
        {"a time up, hit just before the banner's word goes out", eEnding::TIME_UP, 29},
        {"a time up, hit once the banner's word has gone out", eEnding::TIME_UP, 30},
        {"a game over, hit as it is decided", eEnding::GAME_OVER, 0},
        {"a stage clear, hit as it is decided", eEnding::STAGE_CLEAR, 0},
    };
    std::vector<S_LifeSeen> seen(std::size(rows));
    std::vector<S_Step> steps = {LogoToMenu()};
    for (std::size_t i = 0; i < std::size(rows); ++i) AddLifeRow(steps, rows[i], seen[i]);
    steps.push_back(ExitFromMenu());
    PlayToACleanEnd(std::move(steps), 5000);

    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].m_name);
        EXPECT_EQ(seen[i].m_blow_error, "");
        ASSERT_FALSE(seen[i].m_result.empty());
        EXPECT_EQ(seen[i].m_result, seen[i].m_under_banner);
        EXPECT_EQ(seen[i].m_result, seen[i].m_last_shown);
        if (rows[i].m_blow_at < 0) {
            EXPECT_EQ(seen[i].m_result, std::to_string(static_cast<int>(seen[i].m_life_before) - kBlow));
        }
    }
}

}  // namespace
