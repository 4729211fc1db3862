#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameRunner.h"
#include "support/ByteFile.h"
#include "platform/window/WindowTesting.h"
#include "support/TempFolder.h"

namespace {

using GameRun::C_DrivenWindow;

constexpr int kUp = 38;
constexpr int kDown = 40;
constexpr int kRight = 39;
constexpr int kDecide = 90;  // Z: decide and attack
constexpr int kCancel = 88;  // X: cancel and jump
constexpr int kPause = 27;

// One step of the play: called once a frame until it says it is done; a step
// that takes longer than its limit ends the run.
struct S_Step {
    const char* m_name;
    int m_limit;
    std::function<bool(C_DrivenWindow&, int)> m_run;
};

std::int32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t index) {
    const std::size_t at = index * 4;
    return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

bool IsDark(const std::uint8_t* pixel) { return pixel[0] + pixel[1] + pixel[2] < 24; }

// The bounding box of the pixels that differ between two frames inside the
// middle of the screen (under the head-up display, away from the edges where
// the first enemies come in).
struct S_Box {
    int m_left = 1 << 30, m_top = 1 << 30, m_right = -1, m_bottom = -1;
    bool Empty() const { return m_right < 0; }
};

S_Box Difference(const Platform::Gpu::S_GpuFrame& a, const Platform::Gpu::S_GpuFrame& b) {
    S_Box box;
    if (a.m_width != 1280 || a.m_height != 720 || b.m_width != 1280 || b.m_height != 720) return box;
    for (std::uint32_t y = 120; y < 720; ++y) {
        for (std::uint32_t x = 320; x < 960; ++x) {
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
};

// A key pressed every so many frames while the step runs.
bool Every(int frame, int period) { return frame % period == 0; }

std::vector<S_Step> Play(S_Seen& seen) {
    static Platform::Gpu::S_GpuFrame shown;
    return {
        {"the logo shows", 200,
         [&seen](C_DrivenWindow& w, int frame) {
             if (w.TopScene() != "logo" || frame < 45) return false;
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
        {"pause", 60,
         [](C_DrivenWindow& w, int frame) {
             if (frame == 40) w.Tap(kPause);
             return w.TopScene() == "pause";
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
        {"the result follows", 300, [](C_DrivenWindow& w, int) { return w.TopScene() == "result"; }},
        {"back to the menu", 200,
         [](C_DrivenWindow& w, int frame) {
             if (frame == 90) w.Tap(kDecide);
             return w.TopScene() == "menu";
         }},
        {"exit", 200,
         [](C_DrivenWindow& w, int frame) {
             if (frame == 20) w.Tap(kDown);
             if (frame == 30) w.Tap(kDown);
             if (frame == 40) w.Tap(kDecide);
             return false;
         }},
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
    std::vector<S_Step> steps = Play(seen);
    std::size_t step = 0;
    int step_frame = 0;
    std::string last_scene;
    const GameRun::S_RunResult run = GameRun::Run(
        [&](C_DrivenWindow& w) {
            const std::string top = C_DrivenWindow::TopScene();
            if (top != last_scene) {
                seen.m_scenes.push_back(top);
                last_scene = top;
            }
            if (step >= steps.size()) return;
            ++step_frame;
            if (steps[step].m_run(w, step_frame)) {
                ++step;
                step_frame = 0;
            } else if (step_frame > steps[step].m_limit) {
                seen.m_failed_step = steps[step].m_name;
                step = steps.size();
                Platform::Testing::PostCloseRequest(w.GetWindowHandle());
            }
        },
        6000);

    EXPECT_EQ(seen.m_failed_step, "");
    EXPECT_EQ(run.m_exit_status, 0);
    for (const std::string& line : run.m_debug_lines) ADD_FAILURE() << "debug output: " << line;
    const std::vector<std::string> course = {"logo", "menu", "game", "pause", "game", "cutin", "game", "result", "menu"};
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

}  // namespace
