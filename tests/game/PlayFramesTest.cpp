#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameRunner.h"
#include "PlaySteps.h"
#include "support/TempFolder.h"

// What the player sees in the frames where the screen changes: each frame is
// read back as it was shown.

namespace {

using GameRun::C_DrivenWindow;
using GameRun::S_PlayStep;
using Image = Platform::Gpu::S_GpuFrame;

using GameRun::DecideInto;
using GameRun::eEnding;
using GameRun::EndingCause;
using GameRun::PlayToACleanEnd;
using namespace GameRun::Keys;

struct S_Box {
    int m_left = 1 << 30, m_top = 1 << 30, m_right = -1, m_bottom = -1;
    bool Empty() const { return m_right < 0; }
    int CentreX() const { return (m_left + m_right) / 2; }
    void Add(int x, int y) {
        m_left = std::min(m_left, x);
        m_right = std::max(m_right, x);
        m_top = std::min(m_top, y);
        m_bottom = std::max(m_bottom, y);
    }
    void Add(const S_Box& other) {
        if (other.Empty()) return;
        Add(other.m_left, other.m_top);
        Add(other.m_right, other.m_bottom);
    }
};

bool IsWholeFrame(const Image& image) { return image.m_width == 1280 && image.m_height == 720; }

bool Differs(const std::uint8_t* p, const std::uint8_t* q) {
    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) >= 30;
}

// The glyphs' white, and the warm white of a selected row.
bool IsLit(const std::uint8_t* pixel) { return pixel[0] + pixel[1] + pixel[2] > 540; }
bool IsWhite(const std::uint8_t* pixel) { return pixel[0] + pixel[1] + pixel[2] > 600; }
// The golem's gauge bar.
bool IsOrange(const std::uint8_t* pixel) { return pixel[0] > 180 && pixel[1] > 60 && pixel[1] < 150 && pixel[2] < 80; }

// The pixels of the area (left and top inside, right and bottom outside) that differ between two frames.
S_Box Difference(const Image& a, const Image& b, const S_Box& area) {
    S_Box box;
    if (!IsWholeFrame(a) || !IsWholeFrame(b)) return box;
    for (int y = area.m_top; y < area.m_bottom; ++y) {
        for (int x = area.m_left; x < area.m_right; ++x) {
            const auto px = static_cast<std::uint32_t>(x);
            const auto py = static_cast<std::uint32_t>(y);
            if (Differs(a.Pixel(px, py), b.Pixel(px, py))) box.Add(x, y);
        }
    }
    return box;
}

int CountPixels(const Image& image, const S_Box& area, bool (*test)(const std::uint8_t*)) {
    if (!IsWholeFrame(image)) return 0;
    int count = 0;
    for (int y = area.m_top; y < area.m_bottom; ++y) {
        for (int x = area.m_left; x < area.m_right; ++x) {
            if (test(image.Pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)))) ++count;
        }
    }
    return count;
}

S_PlayStep UntilTop(const char* name, int limit, const char* scene) {
    const std::string wanted = scene;
    return {name, limit, [wanted](C_DrivenWindow& w, int) { return w.TopScene() == wanted; }};
}

// EXIT chosen in the menu, the given number of steps down from where the
// cursor stands: the game ends, so the step never finishes.
S_PlayStep ExitFromMenu(int downs) {
    return {"exit", 200, [downs](C_DrivenWindow& w, int frame) {
                if (frame % 10 == 0 && frame / 10 <= downs) w.Tap(kDown);
                if (frame == 10 * (downs + 1)) w.Tap(kDecide);
                return false;
            }};
}

// The stage in full light from its next frame, however far its fade-in has come.
void EndTheFadeIn() { C_DrivenWindow::LuaRun("Fade.EndFadeIn()"); }

// ---- Between the menu and the key configuration ----

// The menu's items and the configuration's rows stand in this part of the screen.
const S_Box kWords{160, 60, 1120, 700};

// What one frame of a change between the two screens showed.
struct S_ChangeFrame {
    bool m_menu = false;    // the menu's items
    bool m_config = false;  // the configuration's rows
    int m_lit = 0;          // lit glyph pixels
};

S_ChangeFrame LookAtChange(C_DrivenWindow& w) {
    S_ChangeFrame seen;
    seen.m_menu = C_DrivenWindow::Shows("START") && C_DrivenWindow::Shows("EXIT");
    seen.m_config =
        C_DrivenWindow::Shows("ATTACK") && C_DrivenWindow::Shows("DEFAULT") && C_DrivenWindow::Shows("BACK");
    seen.m_lit = CountPixels(w.ReadBack(), kWords, IsLit);
    return seen;
}

// The given keys tapped at the given frames of the step, and every frame from
// the first tap to the step's end noted.
S_PlayStep RecordChange(const char* name, std::vector<std::pair<int, int>> taps, int frames,
                        std::vector<S_ChangeFrame>& into) {
    return {name, frames + 1, [taps, frames, &into](C_DrivenWindow& w, int frame) {
                for (const auto& [at, key] : taps) {
                    if (frame == at) w.Tap(key);
                }
                if (frame > taps.front().first) into.push_back(LookAtChange(w));
                return frame >= frames;
            }};
}

// One screen, then the other, and every frame of the way shows one of them
// whole, words and all.
void ExpectChange(const char* name, const std::vector<S_ChangeFrame>& frames, bool to_config, int lit_words) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().m_config, !to_config) << "the change starts from the other screen";
    EXPECT_EQ(frames.back().m_config, to_config) << "and ends on this one";
    int changes = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const S_ChangeFrame& frame = frames[i];
        EXPECT_NE(frame.m_menu, frame.m_config) << "frame " << i << " shows one screen";
        EXPECT_GT(frame.m_lit, lit_words) << "frame " << i << " shows its words";
        if (i > 0 && frame.m_config != frames[i - 1].m_config) ++changes;
    }
    EXPECT_EQ(changes, 1);
}

TEST(PlayFramesTest, EveryFrameBetweenTheMenuAndTheKeyConfigurationShowsOneOfThem) {
    std::vector<S_ChangeFrame> in_by_decide, out_by_cancel, in_again, out_by_back;
    int menu_lit = 0;
    PlayToACleanEnd(
        {
            UntilTop("the menu", 400, "menu"),
            {"the menu is lit", 150,
             [&menu_lit](C_DrivenWindow& w, int frame) {
                 if (frame < 140) return false;
                 menu_lit = LookAtChange(w).m_lit;
                 return true;
             }},
            RecordChange("decide on KEY CONFIG", {{5, kDown}, {15, kDecide}}, 45, in_by_decide),
            RecordChange("cancel", {{5, kCancel}}, 35, out_by_cancel),
            RecordChange("decide on KEY CONFIG again", {{5, kDecide}}, 35, in_again),
            // Up from the first row wraps to BACK.
            RecordChange("BACK", {{5, kUp}, {15, kDecide}}, 45, out_by_back),
            ExitFromMenu(1),
        },
        2000);

    // The menu's own words light this many pixels; a frame without any words
    // lights few.
    EXPECT_GT(menu_lit, 3000);
    const int lit_words = menu_lit / 2;
    ExpectChange("into the configuration by decide", in_by_decide, true, lit_words);
    ExpectChange("back by cancel", out_by_cancel, false, lit_words);
    ExpectChange("into the configuration again", in_again, true, lit_words);
    ExpectChange("back by BACK", out_by_back, false, lit_words);
}

// ---- The camera as the stage starts ----

// Below the head-up display's clock and life, above the key hint.
const S_Box kStageView{0, 100, 1280, 640};
// Where the player stands in a view centred on it.
const S_Box kMiddleColumn{560, 100, 720, 640};

// Pixels of the area outside the column that differ between two frames.
int ChangedAround(const Image& a, const Image& b, const S_Box& area, const S_Box& column) {
    if (!IsWholeFrame(a) || !IsWholeFrame(b)) return -1;
    int count = 0;
    for (int y = area.m_top; y < area.m_bottom; ++y) {
        for (int x = area.m_left; x < area.m_right; ++x) {
            if (x >= column.m_left && x < column.m_right) continue;
            const auto px = static_cast<std::uint32_t>(x);
            const auto py = static_cast<std::uint32_t>(y);
            if (Differs(a.Pixel(px, py), b.Pixel(px, py))) ++count;
        }
    }
    return count;
}

struct S_StartSeen {
    int m_most_changed = -1;  // the most pixels beside the player that changed from one frame to the next
    S_Box m_player;           // the player's figure
    int m_frames = 0;
};

TEST(PlayFramesTest, TheViewStandsStillOnThePlayerFromTheStagesStart) {
    S_StartSeen seen;
    PlayToACleanEnd(
        {
            UntilTop("the menu", 400, "menu"),
            DecideInto("START", 5, "game"),
            {"the stage's first second", 70,
             [&seen](C_DrivenWindow& w, int frame) {
                 static Image last;
                 if (frame == 1) EndTheFadeIn();
                 if (frame < 2) return false;
                 const Image shown = w.ReadBack();
                 if (frame == 10) C_DrivenWindow::LuaRun("SpriteStudioPlayerHide(Player.handle)");
                 if (frame == 11) {
                     seen.m_player = Difference(last, shown, kStageView);
                     C_DrivenWindow::LuaRun("SpriteStudioPlayerShow(Player.handle)");
                 }
                 if (frame > 2) {
                     seen.m_most_changed =
                         std::max(seen.m_most_changed, ChangedAround(last, shown, kStageView, kMiddleColumn));
                     ++seen.m_frames;
                 }
                 last = shown;
                 if (frame < 60) return false;
                 C_DrivenWindow::LuaRun("GameDataSetPlayFrame(1)");
                 return true;
             }},
            UntilTop("the result", 600, "result"),
            DecideInto("back to the menu", 65, "menu"),
            ExitFromMenu(2),
        },
        3000);

    EXPECT_EQ(seen.m_frames, 58);
    // The player stands in the middle from the first lit frame, and nothing
    // beside the player moves: the view does not slide (a few pixels of an
    // edge may flicker as the player settles on the floor).
    ASSERT_FALSE(seen.m_player.Empty());
    EXPECT_NEAR(seen.m_player.CentreX(), 640, 40);
    EXPECT_GE(seen.m_player.m_left, kMiddleColumn.m_left);
    EXPECT_LT(seen.m_player.m_right, kMiddleColumn.m_right);
    EXPECT_GE(seen.m_most_changed, 0);
    EXPECT_LT(seen.m_most_changed, 200);
}

// ---- The end banner's words ----

// The band stands across these rows; its words in the middle of them.
constexpr int kBandOnlyRow = 290;
const S_Box kBannerWords{0, 320, 1280, 400};

struct S_BannerFrame {
    S_Box m_band;
    int m_ink = 0;      // the words' white pixels
    int m_outside = 0;  // pixels of the words beside the band
};

// One cut-in frame against the frozen stage beneath it, as the frame before
// the cut-in showed it.
S_BannerFrame LookAtBanner(const Image& stage, const Image& shown) {
    S_BannerFrame seen;
    if (!IsWholeFrame(stage) || !IsWholeFrame(shown)) return seen;
    for (std::uint32_t x = 0; x < 1280; ++x) {
        if (Differs(stage.Pixel(x, kBandOnlyRow), shown.Pixel(x, kBandOnlyRow))) {
            seen.m_band.Add(static_cast<int>(x), kBandOnlyRow);
        }
    }
    for (int y = kBannerWords.m_top; y < kBannerWords.m_bottom; ++y) {
        for (int x = kBannerWords.m_left; x < kBannerWords.m_right; ++x) {
            const auto px = static_cast<std::uint32_t>(x);
            const auto py = static_cast<std::uint32_t>(y);
            if (IsWhite(shown.Pixel(px, py)) && !IsWhite(stage.Pixel(px, py))) ++seen.m_ink;
            // Beside the band the frozen stage shows as it did: what differs
            // there is of the words, their white or their dark outline.
            const bool beside = seen.m_band.Empty() || x < seen.m_band.m_left || x > seen.m_band.m_right;
            if (beside && Differs(stage.Pixel(px, py), shown.Pixel(px, py))) ++seen.m_outside;
        }
    }
    return seen;
}

void AddEndingRun(std::vector<S_PlayStep>& steps, eEnding ending, std::vector<S_BannerFrame>& into) {
    steps.push_back(DecideInto("START", 5, "game"));
    steps.push_back({"the stage ends", 300, [ending](C_DrivenWindow&, int frame) {
                         if (frame == 1) EndTheFadeIn();
                         if (frame == 5) C_DrivenWindow::LuaRun(EndingCause(ending));
                         return frame > 5 && C_DrivenWindow::LuaNumber("Stage.ending == nil and 0 or 1") != 0;
                     }});
    steps.push_back({"the cut-in over the stage", 300, [&into](C_DrivenWindow& w, int) {
                         static Image stage;
                         const std::string top = w.TopScene();
                         if (top == "game" && !into.empty()) return true;
                         if (top == "game") {
                             stage = w.ReadBack();
                             return false;
                         }
                         if (top == "cutin") into.push_back(LookAtBanner(stage, w.ReadBack()));
                         return false;
                     }});
    steps.push_back(UntilTop("the result", 300, "result"));
    steps.push_back(DecideInto("back to the menu", 65, "menu"));
}

TEST(PlayFramesTest, TheEndBannersWordsStandOnlyOnTheirBand) {
    const eEnding endings[] = {eEnding::STAGE_CLEAR, eEnding::GAME_OVER, eEnding::TIME_UP};
    std::vector<S_BannerFrame> seen[3];
    std::vector<S_PlayStep> steps = {UntilTop("the menu", 400, "menu")};
    for (int i = 0; i < 3; ++i) AddEndingRun(steps, endings[i], seen[i]);
    steps.push_back(ExitFromMenu(2));
    PlayToACleanEnd(std::move(steps), 5000);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("ending " + std::to_string(i));
        // The cut-in's hundred updates, each frame read.
        EXPECT_EQ(seen[i].size(), 100u);
        int worded = 0;
        for (std::size_t f = 0; f < seen[i].size(); ++f) {
            const S_BannerFrame& frame = seen[i][f];
            EXPECT_EQ(frame.m_outside, 0) << "cut-in frame " << f + 1 << ": band " << frame.m_band.m_left << " to "
                                          << frame.m_band.m_right;
            if (frame.m_ink > 2000) ++worded;
        }
        // The words stand on the band while it holds.
        EXPECT_GT(worded, 70);
    }
}

// ---- The golem's entrance ----

// Every enemy but the golem leaves the moment it comes, so the waves pass at
// once and the golem comes after their waits.
constexpr const char* kOnlyTheGolem = R"(
if not PlayFrames then
    PlayFrames = {}
    local create = Enemy.Create
    Enemy.Create = function(kindName, x)
        local handle = create(kindName, x)
        if kindName ~= "golem" then
            Enemy.alive[handle] = nil
            Enemy.count = Enemy.count - 1
            SetExistence(handle, false)
        end
        return handle
    end
end
)";

constexpr const char* kGolem =
    "(function() for h in pairs(Enemy.alive) do if Utility.Data(h).kind.name == 'golem' then return h end end "
    "return 0 end)()";

// The golem's gauge: its bar, and the rows of its frame above the bar.
const S_Box kGolemBar{344, 662, 936, 676};
const S_Box kGolemFrameTop{340, 657, 940, 659};

bool IsGaugeFrame(const std::uint8_t* pixel) { return pixel[0] < 70 && pixel[1] < 70 && pixel[2] < 80; }

// The stage above the golem's gauge and its name.
const S_Box kGolemView{0, 100, 1280, 620};

struct S_GaugeFrame {
    bool m_label = false;
    int m_bar = 0;
    int m_frame = 0;
};

S_GaugeFrame LookAtGauge(const Image& shown) {
    return {C_DrivenWindow::Shows("GOLEM"), CountPixels(shown, kGolemBar, IsOrange),
            CountPixels(shown, kGolemFrameTop, IsGaugeFrame)};
}

struct S_GolemSeen {
    double m_player_x = 0;
    S_Box m_landed;  // the golem's figure where it landed
    std::vector<S_GaugeFrame> m_gauge;
    int m_frames_to_golem = 0;
};

// A run from the menu to the golem's landing, with the player put at the
// given x as the last wave before it comes, and a while after.
void AddGolemRun(std::vector<S_PlayStep>& steps, double player_x, S_GolemSeen& seen) {
    steps.push_back(DecideInto("START", 5, "game"));
    steps.push_back({"the waves pass", 1200, [player_x, &seen](C_DrivenWindow&, int frame) {
                         if (frame == 1) {
                             EndTheFadeIn();
                             C_DrivenWindow::LuaRun(kOnlyTheGolem);
                         }
                         if (player_x != 0 && C_DrivenWindow::LuaNumber("Stage.wave") == 3 &&
                             C_DrivenWindow::LuaNumber("Player.GetPosition().m_x") != player_x) {
                             C_DrivenWindow::LuaRun("SetLocalPosition(Player.handle, Vector3(" +
                                                    std::to_string(player_x) + ", -200, 0))");
                         }
                         if (C_DrivenWindow::LuaNumber(kGolem) == 0) return false;
                         seen.m_frames_to_golem = frame;
                         seen.m_player_x = C_DrivenWindow::LuaNumber("Player.GetPosition().m_x");
                         // Nothing else moves while the golem falls.
                         C_DrivenWindow::LuaRun("SpriteStudioPlayerHide(Player.handle)");
                         return true;
                     }});
    steps.push_back({"the golem falls and lands", 300, [&seen](C_DrivenWindow& w, int) {
                         static Image landing;
                         static int after = 0;
                         const Image shown = w.ReadBack();
                         seen.m_gauge.push_back(LookAtGauge(shown));
                         if (after > 0) {
                             if (after == 1) {
                                 // The shake has not yet moved the view.
                                 seen.m_landed = Difference(landing, shown, kGolemView);
                                 C_DrivenWindow::LuaRun("SpriteStudioPlayerShow(Golem.handle)");
                             }
                             if (++after < 40) return false;
                             after = 0;
                             return true;
                         }
                         if (C_DrivenWindow::LuaNumber("Golem.handle or 0") == 0) return false;
                         landing = shown;
                         C_DrivenWindow::LuaRun("SpriteStudioPlayerHide(Golem.handle)");
                         after = 1;
                         return false;
                     }});
}

void ExpectGaugeTogether(const std::vector<S_GaugeFrame>& frames) {
    bool shown = false;
    int changes = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const S_GaugeFrame& frame = frames[i];
        const bool bar = frame.m_bar > 5000;
        const bool border = frame.m_frame > 1000;
        EXPECT_EQ(frame.m_label, bar) << "frame " << i << ": the name with the bar";
        EXPECT_EQ(border, bar) << "frame " << i << ": the frame with the bar";
        if (i > 0 && bar != shown) ++changes;
        shown = bar;
    }
    EXPECT_GE(changes, 1);
}

TEST(PlayFramesTest, TheGolemLandsInViewAndItsGaugeComesAndGoesWhole) {
    S_GolemSeen ahead, at_the_end;
    std::vector<S_GaugeFrame> going;
    std::vector<S_PlayStep> steps = {UntilTop("the menu", 400, "menu")};
    // From where the stage puts the player: the golem comes from ahead.
    AddGolemRun(steps, 0, ahead);
    steps.push_back({"the golem goes down and its gauge goes", 200, [&going](C_DrivenWindow& w, int frame) {
                         if (frame == 1) C_DrivenWindow::LuaRun("Utility.ChangeState(Golem.handle, 'EnemyDown')");
                         going.push_back(LookAtGauge(w.ReadBack()));
                         static int gone = 0;
                         if (C_DrivenWindow::LuaNumber("Golem.gauge == nil and 1 or 0") == 0) return false;
                         if (++gone < 10) return false;
                         gone = 0;
                         return true;
                     }});
    steps.push_back(UntilTop("the stage is cleared", 300, "cutin"));
    steps.push_back(UntilTop("the result", 300, "result"));
    steps.push_back(DecideInto("back to the menu", 65, "menu"));
    // Near the stage's right end, where the view ends beside the player.
    AddGolemRun(steps, 1700, at_the_end);
    steps.push_back({"time up", 5, [](C_DrivenWindow&, int) {
                         C_DrivenWindow::LuaRun("GameDataSetPlayFrame(1)");
                         return true;
                     }});
    steps.push_back(UntilTop("the result", 400, "result"));
    steps.push_back(DecideInto("back to the menu", 65, "menu"));
    steps.push_back(ExitFromMenu(2));
    PlayToACleanEnd(std::move(steps), 6000);

    struct {
        const char* m_name;
        const S_GolemSeen& m_seen;
        int m_player_screen_x;
        int m_side;  // where it lands, from the player: 1 to the right
    } const runs[] = {{"from the start", ahead, 640, 1}, {"at the right end", at_the_end, 1057, -1}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.m_name);
        const S_Box& golem = run.m_seen.m_landed;
        ASSERT_FALSE(golem.Empty());
        // Whole in view, with room to the edge.
        EXPECT_GT(golem.m_left, 40);
        EXPECT_LT(golem.m_right, 1240);
        // Away from the player, on its side.
        if (run.m_side > 0) {
            EXPECT_GT(golem.m_left, run.m_player_screen_x + 150);
        } else {
            EXPECT_LT(golem.m_right, run.m_player_screen_x - 150);
        }
        ExpectGaugeTogether(run.m_seen.m_gauge);
    }
    EXPECT_EQ(at_the_end.m_player_x, 1700);
    ExpectGaugeTogether(going);
}

}  // namespace
