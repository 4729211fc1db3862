#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameRunner.h"
#include "engine/file/ResourcePack.h"
#include "game/global/GlobalDataManager.h"
#include "game/message/MessageManager.h"
#include "game/state/LuaCall.h"
#include "platform/DebugOutput.h"
#include "platform/window/WindowTesting.h"
#include "script/GlobalConstants.h"
#include "script/LuaInterface.h"
#include "script/RegistrationBlock.h"
#include "support/LuaGlobalNames.h"
#include "support/ByteFile.h"
#include "support/PoolFixture.h"
#include "support/TempFolder.h"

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


// ---------------------------------------------------------------------------
// The screens' scripts in the real game, played by key presses.

using GameRun::C_DrivenWindow;

constexpr int kUp = 38;
constexpr int kDown = 40;
constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kDecide = 90;  // Z
constexpr int kCancel = 88;  // X
constexpr int kPause = 27;

// Steps run in turn, one call a frame, until each says it is done; one that
// takes longer than its limit ends the run and is named in `m_failed`.
class C_Play {
public:
    using Step = std::function<bool(C_DrivenWindow&, int frame)>;

    void Then(const char* name, int limit, Step step) { m_steps.push_back({name, limit, std::move(step)}); }
    // Waits for a number of frames, then runs `at_end` once.
    void Wait(const char* name, int frames, std::function<void(C_DrivenWindow&)> at_end = nullptr) {
        Then(name, frames + 1, [frames, at_end](C_DrivenWindow& w, int frame) {
            if (frame < frames) return false;
            if (at_end) at_end(w);
            return true;
        });
    }
    void TopIs(const char* scene, int limit) {
        const std::string wanted = scene;
        Then(scene, limit, [wanted](C_DrivenWindow& w, int) { return w.TopScene() == wanted; });
    }
    void Tap(int key, int frames_after = 12) {
        Wait("tap", frames_after, nullptr);
        m_steps.back().m_run = [key, frames_after](C_DrivenWindow& w, int frame) {
            if (frame == 1) w.Tap(key);
            return frame >= frames_after;
        };
    }

    // Called after every frame, before the step of the frame.
    void EveryFrame(std::function<void(C_DrivenWindow&)> watch) { m_every_frame = std::move(watch); }

    GameRun::S_RunResult Run() {
        std::size_t step = 0;
        int step_frame = 0;
        return GameRun::Run(
            [&](C_DrivenWindow& w) {
                if (m_every_frame) m_every_frame(w);
                if (step >= m_steps.size()) {
                    Platform::Testing::PostCloseRequest(w.GetWindowHandle());
                    return;
                }
                ++step_frame;
                if (m_steps[step].m_run(w, step_frame)) {
                    ++step;
                    step_frame = 0;
                } else if (step_frame > m_steps[step].m_limit) {
                    m_failed = m_steps[step].m_name;
                    step = m_steps.size();
                }
            },
            6000);
    }

    std::string m_failed;

private:
    struct S_Step {
        const char* m_name;
        int m_limit;
        Step m_run;
    };
    std::vector<S_Step> m_steps;
    std::function<void(C_DrivenWindow&)> m_every_frame;
};

// The built game's data in a fresh working folder without "config" or "record".
class ScriptPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path built = std::filesystem::current_path();
        m_folder.emplace();
        GameRun::CopyGameData(built);
    }
    void TearDown() override { m_folder.reset(); }

    // From the start to the menu's key configuration, on its first row.
    static void ToKeyConfig(C_Play& play) {
        play.TopIs("menu", 600);
        play.Wait("the menu settles", 10);
        play.Tap(kDown);
        play.Tap(kDecide, 20);
    }
    static void Finish(C_Play& play) {
        const GameRun::S_RunResult run = play.Run();
        EXPECT_EQ(play.m_failed, "");
        EXPECT_EQ(run.m_exit_status, 0);
        for (const std::string& line : run.m_debug_lines) ADD_FAILURE() << "debug output: " << line;
    }

    std::optional<C_TempWorkingFolder> m_folder;
};

bool IsBarBlue(const Platform::Gpu::S_GpuFrame& frame, std::uint32_t x, std::uint32_t y) {
    if (frame.m_width != 1280 || frame.m_height != 720) return false;
    const std::uint8_t* p = frame.Pixel(x, y);
    return p[2] > p[0] + 80;
}

TEST_F(ScriptPlayTest, PauseMenuHighlightShowsTheChosenItemAndFollowsUpAndDown) {
    struct {
        const char* m_name;
        int m_key;
        int m_index;
    } const steps[] = {
        {"down to the second item", kDown, 2},
        {"down again wraps to the first", kDown, 1},
        {"up wraps to the second", kUp, 2},
        {"up to the first", kUp, 1},
    };
    constexpr std::uint32_t kBarX = 446;  // inside the bar, left of the items' text
    const std::uint32_t item_y[] = {366, 426};

    C_Play play;
    std::vector<std::string> seen;
    auto look = [&seen, &item_y](const char* name) {
        return [&seen, &item_y, name](C_DrivenWindow& w) {
            const auto frame = w.ReadBack();
            const int index = static_cast<int>(C_DrivenWindow::LuaNumber("Pause.index"));
            const double bar_y = C_DrivenWindow::LuaNumber("GetLocalPosition(Pause.cursor).m_y");
            seen.push_back(std::string(name) + ": index " + std::to_string(index) + ", bar at " +
                           std::to_string(static_cast<int>(bar_y)) + ", lit " +
                           (IsBarBlue(frame, kBarX, item_y[0]) ? "1" : "-") +
                           (IsBarBlue(frame, kBarX, item_y[1]) ? "2" : "-"));
        };
    };
    play.TopIs("menu", 600);
    play.Wait("the menu settles", 10);
    play.Tap(kDecide);
    play.TopIs("game", 120);
    play.Wait("the stage runs", 60);
    play.Tap(kPause, 1);
    play.TopIs("pause", 10);
    play.Wait("the pause opens", 10, look("opened"));
    for (const auto& step : steps) {
        play.Tap(step.m_key, 10);
        play.Wait(step.m_name, 1, look(step.m_name));
    }
    Finish(play);

    std::vector<std::string> expected = {"opened: index 1, bar at 356, lit 1-"};
    for (const auto& step : steps) {
        expected.push_back(std::string(step.m_name) + ": index " + std::to_string(step.m_index) + ", bar at " +
                           (step.m_index == 1 ? "356" : "416") + ", lit " + (step.m_index == 1 ? "1-" : "-2"));
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(ScriptPlayTest, KeyConfigRefusesTheArrowsAndTheKeysPressedAsItsPromptOpens) {
    // Each case opens the prompt for the jump's key with decide, then presses
    // its key; a refused key leaves the prompt waiting, so the closing key that
    // follows is taken.
    struct S_Case {
        const char* m_name;
        int m_key;          // 0: none, decide stays held from the opening instead
        int m_after;        // frames from the opening press to the key
        int m_closing_key;  // pressed next, taken when the prompt still waits
        bool m_taken;
    };
    const S_Case cases[] = {
        {"left arrow", kLeft, 30, 'Q', false},
        {"up arrow", kUp, 30, 'W', false},
        {"right arrow", kRight, 30, 'E', false},
        {"down arrow", kDown, 30, 'R', false},
        {"a letter", 'T', 30, 0, true},
        {"decide again at once", kDecide, 6, 'Y', false},
        {"decide held", 0, 0, 'U', false},
    };
    C_Play play;
    std::vector<std::string> seen;
    auto jump_key = [&seen](const std::string& what) {
        return [&seen, what](C_DrivenWindow&) {
            seen.push_back(what + " " + std::to_string(static_cast<int>(
                                            C_DrivenWindow::LuaNumber("GetKeyboardConfig(GameInput.GAME_INPUT_JUMP)"))));
        };
    };
    ToKeyConfig(play);
    play.Tap(kDown);  // the jump's row
    std::vector<std::string> expected;
    int jump = kCancel;
    for (const S_Case& c : cases) {
        if (c.m_key != 0) {
            play.Tap(kDecide, c.m_after);
            play.Tap(c.m_key, 30);
        } else {
            play.Then("decide held", 50, [](C_DrivenWindow& w, int frame) {
                if (frame == 1) w.Press(kDecide);
                if (frame == 40) w.Release(kDecide);
                return frame == 50;
            });
        }
        play.Wait(c.m_name, 1, jump_key(c.m_name));
        if (c.m_taken) jump = c.m_key;
        expected.push_back(std::string(c.m_name) + " " + std::to_string(jump));
        if (c.m_closing_key != 0) {
            play.Tap(c.m_closing_key, 30);
            play.Wait("closed", 1, jump_key(std::string(c.m_name) + ", then a letter"));
            jump = c.m_closing_key;
            expected.push_back(std::string(c.m_name) + ", then a letter " + std::to_string(jump));
        }
    }
    play.Wait("the directions keep their keys", 1, [&seen](C_DrivenWindow&) {
        std::string keys = "directions";
        for (int action = 0; action < 4; ++action) {
            keys += " " + std::to_string(static_cast<int>(
                              C_DrivenWindow::LuaNumber("GetKeyboardConfig(" + std::to_string(action) + ")")));
        }
        seen.push_back(keys);
    });
    expected.push_back("directions 38 40 37 39");
    Finish(play);
    EXPECT_EQ(seen, expected);
}

TEST_F(ScriptPlayTest, ConfigIsWrittenWhenTheKeyConfigIsLeftWithAPadChange) {
    C_Play play;
    std::vector<std::string> seen;
    auto config_now = [&seen](const char* when) {
        return [&seen, when](C_DrivenWindow&) {
            const std::vector<std::uint8_t> bytes = ReadFileBytes("config");
            std::string text = std::string(when) + ":";
            if (bytes.empty()) text += " none";
            for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
                text += " " + std::to_string(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | bytes[i + 3] << 24);
            }
            seen.push_back(text);
        };
    };
    ToKeyConfig(play);
    // A new key only: the keys are not kept, so there is nothing to write.
    play.Tap(kDecide, 20);
    play.Tap('Q', 30);
    play.Tap(kCancel, 20);
    play.Wait("left with a new key", 1, config_now("left with a new key"));
    play.Tap(kDecide, 20);
    play.Tap(kRight, 20);  // the attack takes pad button 5 from the special
    play.Wait("a pad change", 1, config_now("in the screen after a pad change"));
    play.Tap(kCancel, 20);
    play.Wait("left with the pad change", 1, config_now("left with the pad change"));
    // Back and left again unchanged: the file stays as it was.
    std::filesystem::file_time_type written;
    play.Wait("the file's time", 1, [&written](C_DrivenWindow&) {
        std::error_code error;
        written = std::filesystem::last_write_time("config", error);
        if (error) return;
        written -= std::chrono::hours(1);
        std::filesystem::last_write_time("config", written, error);
    });
    play.Tap(kDecide, 20);
    play.Tap(kCancel, 20);
    play.Wait("left unchanged", 1, [&seen, &written](C_DrivenWindow&) {
        std::error_code error;
        seen.push_back(std::filesystem::last_write_time("config", error) == written ? "left unchanged: not written"
                                                                                      : "left unchanged: written");
    });
    Finish(play);

    const std::string changed = "1 2 4 8 256 64 128 16 512 32 16 2048";
    EXPECT_EQ(seen, (std::vector<std::string>{"left with a new key: none", "in the screen after a pad change: none",
                                              "left with the pad change: " + changed, "left unchanged: not written"}));
}

// The texts of the frame just drawn that begin with the given words.
std::vector<std::string> TextsStartingWith(const std::string& start) {
    std::vector<std::string> found;
    for (const std::string& text : C_DrivenWindow::Texts()) {
        if (text.compare(0, start.size(), start) == 0) found.push_back(text);
    }
    return found;
}

constexpr int kKeyD = 'D';
constexpr int kDecideRow = 6;  // of the key configuration, counted from 1
const char* const kConfigHelp = "LEFT RIGHT: PAD BUTTON  DECIDE: NEW KEY  CANCEL: BACK";
const char* const kNothingChanged = "NO KEY GIVEN - NOTHING CHANGED";

TEST_F(ScriptPlayTest, MenuHintNamesTheKeyThatDecidesNow) {
    C_Play play;
    std::vector<std::string> seen;
    auto look = [&seen](const char* when) {
        return [&seen, when](C_DrivenWindow&) {
            for (const std::string& hint : TextsStartingWith("SELECT WITH"))
                seen.push_back(std::string(when) + ": " + hint);
            if (C_DrivenWindow::Shows(kConfigHelp)) seen.push_back(std::string(when) + ": the key configuration");
        };
    };
    play.TopIs("menu", 600);
    play.Wait("the menu settles", 10, look("at first"));
    play.Tap(kDown);
    play.Tap(kDecide, 20);
    for (int row = 1; row < kDecideRow; ++row) play.Tap(kDown);
    play.Tap(kDecide, 30);
    play.Tap(kKeyD, 30);
    play.Tap(kCancel, 20);
    play.Wait("back in the menu", 1, look("decide on D"));
    play.Tap(kDecide, 20);
    play.Wait("Z pressed", 1, look("after Z"));
    play.Tap(kKeyD, 20);
    play.Wait("D pressed", 1, look("after D"));
    Finish(play);

    EXPECT_EQ(seen, (std::vector<std::string>{
                        "at first: SELECT WITH UP AND DOWN, DECIDE WITH Z / PAD 2",
                        "decide on D: SELECT WITH UP AND DOWN, DECIDE WITH D / PAD 2",
                        "after Z: SELECT WITH UP AND DOWN, DECIDE WITH D / PAD 2",
                        "after D: the key configuration",
                    }));
}

// Lets the scripts' calls of a function be read back: each call of `function`
// adds `record` (a Lua expression of the call's arguments `a` and `b`, nil for
// none) to the list `list`; TakeRecorded empties it.
std::string RecordCalls(const std::string& function, const std::string& list, const std::string& record) {
    return C_DrivenWindow::LuaRun("if " + list + " == nil then " + list + " = {} local call = " + function + " " +
                                  function + " = function(...) local a, b = ... local r = " + record +
                                  " if r ~= nil then " + list + "[#" + list + " + 1] = r end "
                                  "return call(...) end end");
}

// The records since the last take, in turn, joined by commas.
std::string TakeRecorded(const std::string& list) {
    return C_DrivenWindow::LuaString("(function() local s = table.concat(" + list + ", ',') " + list +
                                     " = {} return s end)()");
}

TEST_F(ScriptPlayTest, KeyPromptDrawsOnceCountsDownAndSaysNothingChangedTillTheNextPrompt) {
    C_Play play;
    std::vector<std::string> countdown;
    std::vector<std::string> seen;
    std::string errors;
    auto jump_keys = [] {
        return std::to_string(
                   static_cast<int>(C_DrivenWindow::LuaNumber("GetKeyboardConfig(GameInput.GAME_INPUT_JUMP)"))) +
               " " +
               std::to_string(static_cast<int>(C_DrivenWindow::LuaNumber("GetKeyConfig(GameInput.GAME_INPUT_JUMP)")));
    };
    auto look = [&seen, &jump_keys](const char* when) {
        return [&seen, &jump_keys, when](C_DrivenWindow&) {
            std::string line = std::string(when) + ": jump " + jump_keys();
            if (C_DrivenWindow::Shows(kNothingChanged)) line += ", nothing changed";
            if (C_DrivenWindow::Shows(kConfigHelp)) line += ", help";
            if (C_DrivenWindow::Shows("PRESS A KEY OR A PAD BUTTON")) line += ", prompt";
            seen.push_back(line);
        };
    };
    // Every frame from the first prompt's opening on, as what the frame drew
    // and sounded; frames in a row that drew alike and sounded nothing are one.
    bool recording = false;
    std::vector<std::string> frames;
    play.EveryFrame([&recording, &frames](C_DrivenWindow&) {
        if (!recording) return;
        const std::vector<std::string> texts = C_DrivenWindow::Texts();
        std::string frame = std::to_string(std::count(texts.begin(), texts.end(), "KEY CONFIG")) + " title";
        if (C_DrivenWindow::Shows("PRESS A KEY OR A PAD BUTTON")) frame += ", prompt";
        if (C_DrivenWindow::Shows(kNothingChanged)) frame += ", nothing changed";
        if (C_DrivenWindow::Shows(kConfigHelp)) frame += ", help";
        const std::string sounds = TakeRecorded("SoundsPlayed");
        if (!sounds.empty()) frame += ", sound " + sounds;
        if (frames.empty() || frames.back() != frame || !sounds.empty()) frames.push_back(frame);
    });
    ToKeyConfig(play);
    play.Tap(kDown);  // the jump's row
    play.Wait("before", 1, [&](C_DrivenWindow& w) {
        look("before")(w);
        errors += RecordCalls("PlaySound", "SoundsPlayed", "a");
        recording = true;
    });
    play.Tap(kDecide, 2);
    // Every second the prompt waits shows once, in turn, until it runs out.
    play.Then("the prompt runs out", 400, [&countdown](C_DrivenWindow&, int) {
        for (const std::string& left : TextsStartingWith("TIME LEFT")) {
            if (countdown.empty() || countdown.back() != left) countdown.push_back(left);
        }
        return C_DrivenWindow::Shows(kNothingChanged);
    });
    play.Wait("run out", 1, look("run out"));
    play.Wait("a second later", 60, look("a second later"));
    play.Wait("two seconds later", 60, look("two seconds later"));
    // Run out again, and open the prompt once more while the notice shows.
    play.Tap(kDecide, 2);
    play.Then("the prompt runs out again", 400,
              [](C_DrivenWindow&, int) { return C_DrivenWindow::Shows(kNothingChanged); });
    play.Wait("a second after", 60, look("a second after the second run out"));
    play.Tap(kDecide, 30);
    play.Then("Q held, then let go", 20, [](C_DrivenWindow& w, int frame) {
        if (frame == 1) w.Press('Q');
        if (frame == 12) w.Release('Q');
        return frame == 20;
    });
    play.Wait("given Q", 1, look("given Q"));
    Finish(play);

    EXPECT_EQ(errors, "");
    EXPECT_EQ(countdown,
              (std::vector<std::string>{"TIME LEFT 5", "TIME LEFT 4", "TIME LEFT 3", "TIME LEFT 2", "TIME LEFT 1"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"before: jump 88 16, help", "run out: jump 88 16, nothing changed",
                                              "a second later: jump 88 16, nothing changed",
                                              "two seconds later: jump 88 16, help",
                                              "a second after the second run out: jump 88 16, nothing changed",
                                              "given Q: jump 81 16, help"}));
    EXPECT_EQ(frames, (std::vector<std::string>{
                          "1 title, help",
                          "1 title, help, sound decide",  // decide opens the prompt
                          "1 title, prompt",
                          "1 title, nothing changed",  // run out, without a sound
                          "1 title, help",
                          "1 title, help, sound decide",
                          "1 title, prompt",
                          "1 title, nothing changed",
                          "1 title, nothing changed, sound decide",
                          "1 title, prompt",
                          "1 title, help, sound decide",  // Q taken
                          "1 title, help",                // while Q is held, and after
                      }));
}

TEST_F(ScriptPlayTest, ResultShowsEmptyRankingPlacesAsEmpty) {
    // Each run starts from its "record" (none for no words). Each case enters
    // its results into the ranking, then opens the result of a run with its
    // score and life.
    struct S_Case {
        const char* m_name;
        const char* m_entered;
        int m_score;
        int m_life;
        const char* m_rank;  // the place the run takes, "" for none
        std::vector<std::string> m_places;
    };
    const struct {
        std::vector<std::uint8_t> m_record;
        std::vector<S_Case> m_cases;
    } runs[] = {
        {{},
         {
             {"no record", "", 0, 0, "", {"1ST empty", "2ND empty", "3RD empty"}},
             {"one result", "GameDataInsertRanking(500, 3, 40, 20, 700)", 0, 0, "", {"1ST 500", "2ND empty", "3RD empty"}},
             {"a result of 0 points", "GameDataInsertRanking(0, 3, 40, 20, 700)", 0, 0, "",
              {"1ST 500", "2ND empty", "3RD empty"}},
             // Every game over ends with no life left.
             {"a game over that ranks", "", 300, 0, "2ND", {"1ST 500", "2ND 300", "3RD empty"}},
             {"a run of 0 after it", "", 0, 0, "", {"1ST 500", "2ND 300", "3RD empty"}},
         }},
        // Scores below 0 come only from a damaged or edited file.
        {LittleEndianWords({-5, 1, 10, 3, 100, -10, 2, 20, 4, 200, -20, 3, 30, 5, 300}),
         {
             {"a record below 0, a run of 0", "", 0, 250, "1ST", {"1ST 0", "2ND -5", "3RD -10"}},
         }},
    };
    std::string errors;
    std::vector<std::string> seen;
    std::vector<std::string> expected;
    for (const auto& run : runs) {
        if (!run.m_record.empty()) WriteFileBytes("record", run.m_record);
        C_Play play;
        play.TopIs("menu", 600);
        for (const S_Case& c : run.m_cases) {
            play.Wait(c.m_name, 1, [&errors, &c](C_DrivenWindow&) {
                errors += C_DrivenWindow::LuaRun(std::string(c.m_entered) + " GameDataAddScore(" +
                                                 std::to_string(c.m_score) + " - GameDataGetScore()) Stage.playerLife = " +
                                                 std::to_string(c.m_life) + " Send('SceneChanger', 'RESULT', 0)");
            });
            play.TopIs("result", 10);
            play.Wait("the result shows", 5, [&seen, &c](C_DrivenWindow&) {
                std::string line = c.m_name;
                if (C_DrivenWindow::Shows("NO RANK")) line += ", no rank";
                for (const std::string& text : TextsStartingWith("RANK IN: ")) line += ", rank in " + text.substr(9);
                for (const char* place : {"1ST", "2ND", "3RD"}) {
                    for (const std::string& text : TextsStartingWith(place)) {
                        line += std::string(", ") + place;
                        if (text.find("EMPTY") != std::string::npos && text.find("COMBO") == std::string::npos) {
                            line += " empty";
                        } else if (text.find("COMBO") != std::string::npos) {
                            line += " " + std::to_string(std::atoi(text.c_str() + 3));
                        }
                    }
                }
                seen.push_back(line);
            });
            std::string line = c.m_name;
            line += *c.m_rank == '\0' ? std::string(", no rank") : std::string(", rank in ") + c.m_rank;
            for (const std::string& place : c.m_places) line += ", " + place;
            expected.push_back(line);
        }
        Finish(play);
    }

    EXPECT_EQ(errors, "");
    EXPECT_EQ(seen, expected);
}

TEST_F(ScriptPlayTest, LogoCutShortFadesOutFromWhereItIs) {
    // Each case taps decide after the frame that showed the logo at the given
    // alpha, in fortieths, for the given time. The script reads the key in the
    // update after the next one, so the logo shows one more frame first: the
    // one from which it must fade out, a fortieth a frame.
    const struct {
        const char* m_name;
        int m_tapped_after;
        int m_times;
        int m_shown_at_the_press;
    } cases[] = {
        {"in the fade-in", 21, 1, 22},
        {"as the fade-in ends", 39, 1, 40},
        {"in the hold", 40, 10, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_name);
        C_Play play;
        std::string errors;
        // The alphas the logo's script set in each frame.
        std::vector<std::string> frames;
        std::size_t pressed = 0;
        play.EveryFrame([&errors, &frames](C_DrivenWindow&) {
            if (C_DrivenWindow::Lua() == nullptr) return;
            errors += RecordCalls("SpriteDrawObjectSetVertexAlpha", "LogoAlphas",
                                  "debug.getinfo(2, 'S').source:find('logo.lua', 1, true) and "
                                  "type(b) == 'number' and string.format('%g', b * 40) or nil");
            frames.push_back(TakeRecorded("LogoAlphas"));
        });
        play.Then("the moment", 300, [&frames, &pressed, &c](C_DrivenWindow& w, int) {
            const std::string alpha = std::to_string(c.m_tapped_after);
            if (std::count(frames.begin(), frames.end(), alpha) < c.m_times) return false;
            w.Tap(kDecide);
            pressed = frames.size();
            return true;
        });
        play.TopIs("menu", 120);
        Finish(play);

        EXPECT_EQ(errors, "");
        while (!frames.empty() && frames.back().empty()) frames.pop_back();
        std::vector<std::string> after(frames.begin() + static_cast<std::ptrdiff_t>(std::min(pressed, frames.size())),
                                       frames.end());
        std::vector<std::string> expected;
        for (int alpha = c.m_shown_at_the_press; alpha >= 0; --alpha) expected.push_back(std::to_string(alpha));
        EXPECT_EQ(after, expected);
    }
}

// The leftmost and rightmost pixels of a row that pass a test; -1 for none.
struct S_Span {
    int m_left = -1;
    int m_right = -1;
    int Centre() const { return (m_left + m_right + 1) / 2; }
};

template <typename Test>
S_Span SpanOf(const Platform::Gpu::S_GpuFrame& frame, std::uint32_t y, int from, int to, Test test) {
    S_Span span;
    if (frame.m_width != 1280 || frame.m_height != 720) return span;
    for (int x = from; x < to; ++x) {
        if (!test(frame.Pixel(static_cast<std::uint32_t>(x), y))) continue;
        if (span.m_left < 0) span.m_left = x;
        span.m_right = x;
    }
    return span;
}

bool IsBlue(const std::uint8_t* p) { return p[2] > p[0] + 80; }
bool IsWhite(const std::uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

// The pixels round the moon, outside its lit disc, that are neither the sky of
// their row nor a star. The sky is read in the row beside the moon's
// surroundings, clear of the configuration's panel.
int MoonShadowOnTheSky(const Platform::Gpu::S_GpuFrame& frame) {
    constexpr int kMoonX = 1190, kMoonY = 100, kLit = 54, kAround = 72;
    if (frame.m_width != 1280 || frame.m_height != 720) return -1;
    int off = 0;
    for (int y = kMoonY - kAround; y < kMoonY + kAround; ++y) {
        std::uint8_t sky[3];
        for (int c = 0; c < 3; ++c) {
            std::vector<std::uint8_t> row;
            for (int x = 1110; x < 1280; ++x) {
                if (x >= kMoonX - kAround && x < kMoonX + kAround) continue;
                row.push_back(frame.Pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))[c]);
            }
            std::nth_element(row.begin(), row.begin() + row.size() / 2, row.end());
            sky[c] = row[row.size() / 2];
        }
        for (int x = kMoonX - kAround; x < kMoonX + kAround; ++x) {
            const int dx = x - kMoonX, dy = y - kMoonY;
            if (dx * dx + dy * dy <= kLit * kLit) continue;
            const std::uint8_t* p = frame.Pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (p[0] + p[1] + p[2] > 200) continue;  // a star
            for (int c = 0; c < 3; ++c) {
                if (std::abs(p[c] - sky[c]) > 8) {
                    ++off;
                    break;
                }
            }
        }
    }
    return off;
}

TEST_F(ScriptPlayTest, MenuConfigAndPauseBarsAreCentredAndTheMoonKeepsItsShadow) {
    C_Play play;
    std::vector<std::string> seen;
    auto moon = [&seen](const char* screen) {
        return [&seen, screen](C_DrivenWindow& w) {
            seen.push_back(std::string(screen) + ": moon's shadow on the sky " +
                           std::to_string(MoonShadowOnTheSky(w.ReadBack())));
        };
    };
    play.TopIs("menu", 600);
    play.Wait("the menu fades in", 130, moon("menu"));
    play.Tap(kDown);
    play.Tap(kDecide, 20);
    play.Wait("the key configuration", 1, [&seen](C_DrivenWindow& w) {
        const auto frame = w.ReadBack();
        // Row 1's bar, and the panel's edge beside the title.
        const S_Span bar = SpanOf(frame, 150, 0, 1280, IsBlue);
        const S_Span panel = SpanOf(frame, 60, 0, 1280, [](const std::uint8_t* p) { return p[0] + p[1] + p[2] < 55; });
        seen.push_back("config: bar centre " + std::to_string(bar.Centre()) + ", panel centre " +
                       std::to_string(panel.Centre()));
        seen.push_back("config: moon's shadow on the sky " + std::to_string(MoonShadowOnTheSky(frame)));
    });
    play.Tap(kCancel, 20);
    play.Tap(kUp, 10);
    play.Tap(kDecide);
    play.TopIs("game", 120);
    play.Wait("the stage runs", 60);
    play.Tap(kPause, 1);
    play.TopIs("pause", 10);
    play.Tap(kDown, 10);
    play.Wait("back to menu chosen", 1, [&seen](C_DrivenWindow& w) {
        const auto frame = w.ReadBack();
        // Inside the pause's panel: the stage shows dimmed round it.
        const S_Span bar = SpanOf(frame, 440, 400, 880, IsBlue);
        S_Span text;
        for (std::uint32_t y = 428; y < 452; ++y) {
            const S_Span row = SpanOf(frame, y, 400, 880, IsWhite);
            if (row.m_left < 0) continue;
            if (text.m_left < 0 || row.m_left < text.m_left) text.m_left = row.m_left;
            text.m_right = std::max(text.m_right, row.m_right);
        }
        const int margin = std::min(text.m_left - bar.m_left, bar.m_right - text.m_right);
        seen.push_back("pause: bar centre " + std::to_string(bar.Centre()) + ", text margin at least 16: " +
                       (text.m_left >= 0 && margin >= 16 ? "yes" : "no " + std::to_string(margin)));
    });
    Finish(play);

    EXPECT_EQ(seen, (std::vector<std::string>{
                        "menu: moon's shadow on the sky 0", "config: bar centre 640, panel centre 640",
                        "config: moon's shadow on the sky 0", "pause: bar centre 640, text margin at least 16: yes"}));
}

// What the foot of the screen shows of the golem's gauge: its frame's dark
// border (around the bar), its orange bar and its name.
struct S_GolemGaugeSeen {
    int m_frame_pixels = -1;
    int m_bar_pixels = -1;
    bool m_label = true;
    std::string m_top;
};

S_GolemGaugeSeen LookAtGolemGauge(C_DrivenWindow& w) {
    // The gauge's bar covers (340, 660) to (940, 678); its frame stands 4 pixels out.
    constexpr int kBarLeft = 340, kBarTop = 660, kBarRight = 940, kBarBottom = 678, kBorder = 4;
    S_GolemGaugeSeen seen;
    seen.m_top = w.TopScene();
    const auto frame = w.ReadBack();
    if (frame.m_width != 1280 || frame.m_height != 720) return seen;
    seen.m_frame_pixels = 0;
    seen.m_bar_pixels = 0;
    for (int y = kBarTop - kBorder; y < kBarBottom + kBorder; ++y) {
        for (int x = kBarLeft - kBorder; x < kBarRight + kBorder; ++x) {
            const std::uint8_t* p = frame.Pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            const bool in_bar = x >= kBarLeft && x < kBarRight && y >= kBarTop && y < kBarBottom;
            if (in_bar && p[0] > 180 && p[1] > 60 && p[1] < 150 && p[2] < 80) ++seen.m_bar_pixels;
            if (!in_bar && p[0] + p[1] + p[2] < 150) ++seen.m_frame_pixels;
        }
    }
    const std::vector<std::string> texts = C_DrivenWindow::Texts();
    seen.m_label = std::find(texts.begin(), texts.end(), "GOLEM") != texts.end();
    return seen;
}

TEST_F(ScriptPlayTest, GolemGaugeShowsWhileTheGolemLivesAndLeavesWithIt) {
    C_Play play;
    S_GolemGaugeSeen alive, gone;
    std::string errors;
    play.TopIs("menu", 600);
    play.Wait("the menu settles", 10);
    play.Tap(kDecide);
    play.TopIs("game", 120);
    // Every bar human goes down as it comes, by its own fall, so the waves pass
    // on to the golem; the player stands where it started.
    play.Then("the golem lands", 2500, [&errors](C_DrivenWindow&, int) {
        errors += C_DrivenWindow::LuaRun(R"(
            for h in pairs(Enemy.alive) do
                local data = Utility.Data(h)
                if not data.down and data.kind.name ~= 'golem' then Utility.ChangeState(h, 'EnemyDown') end
            end)");
        return C_DrivenWindow::LuaNumber("Golem.gauge and 1 or 0") == 1;
    });
    // Past the landing's shake.
    play.Wait("the golem stands", 35, [&alive, &errors](C_DrivenWindow& w) {
        alive = LookAtGolemGauge(w);
        // One blow left, and the golem just before the player.
        errors += C_DrivenWindow::LuaRun(R"(
            local at = Player.GetPosition()
            SetLocalPosition(Golem.handle, Vector3(at.m_x + Player.direction * 120, GetLocalPosition(Golem.handle).m_y, 0))
            EnemySetLife(Golem.handle, 1))");
    });
    play.Then("the player fells the golem", 200, [](C_DrivenWindow& w, int frame) {
        if (frame % 8 == 1) w.Tap(kDecide);
        return C_DrivenWindow::LuaNumber("Enemy.defeated") >= 1;
    });
    play.Then("the golem leaves the stage", 200,
              [](C_DrivenWindow&, int) { return C_DrivenWindow::LuaNumber("IsExistence(Golem.handle) and 1 or 0") == 0; });
    play.Wait("the stage goes on without it", 5, [&gone](C_DrivenWindow& w) { gone = LookAtGolemGauge(w); });
    Finish(play);

    EXPECT_EQ(errors, "");
    EXPECT_EQ(alive.m_top, "game");
    EXPECT_GT(alive.m_frame_pixels, 4500);
    EXPECT_GT(alive.m_bar_pixels, 10000);
    EXPECT_TRUE(alive.m_label);
    EXPECT_EQ(gone.m_top, "game");
    EXPECT_LT(gone.m_frame_pixels, 200);
    EXPECT_LT(gone.m_bar_pixels, 100);
    EXPECT_FALSE(gone.m_label);
}

// The loudest the stage gets: every sound of a fight started in one frame over
// the stage music, at several places in the music.
TEST_F(ScriptPlayTest, EveryFightSoundAtOnceOverTheStageMusicStaysUnderFullScale) {
    C_Play play;
    float loudest = 0.0f;
    std::string errors;
    play.TopIs("menu", 600);
    play.Wait("the menu settles", 10);
    play.Tap(kDecide);
    play.TopIs("game", 120);
    // Past the music's introduction, into its loop.
    play.Wait("the stage music plays", 240, [](C_DrivenWindow& w) { w.TakeAudioPeak(); });
    for (int burst = 0; burst < 12; ++burst) {
        play.Wait("a burst", 7 + burst * 5, [&errors](C_DrivenWindow&) {
            errors += C_DrivenWindow::LuaRun(
                "PlaySound('hit') PlaySound('damage') PlaySound('swing') PlaySound('jump')");
        });
        play.Wait("it sounds", 30, [&loudest](C_DrivenWindow& w) { loudest = std::max(loudest, w.TakeAudioPeak()); });
    }
    Finish(play);
    EXPECT_EQ(errors, "");
    EXPECT_GT(loudest, 0.3f);
    EXPECT_LT(loudest, 1.0f);
}

// The music's volumes as the scripts set them: each level given to SetVolume,
// and the length of each fade asked for.
constexpr const char* kNoteMusicLevels = R"(
MusicLevels = { set = {}, fades = {} }
local setVolume, setVolumeFade = SetVolume, SetVolumeFade
SetVolume = function(name, level)
    table.insert(MusicLevels.set, level)
    return setVolume(name, level)
end
SetVolumeFade = function(name, level, frames)
    table.insert(MusicLevels.fades, frames)
    return setVolumeFade(name, level, frames)
end
)";

// A fade-out asked for again while one runs, with no pause between: it goes
// on from the level the first has come to after its updates, and takes no
// longer than the first had left, whatever length it asks for itself.
TEST_F(ScriptPlayTest, AFadeOutAskedForAgainGoesOnFromWhereTheFirstHasCome) {
    struct S_Row {
        int m_first, m_after, m_again;
        double m_level;  // set as the fade is asked for again
        int m_frames;    // the fade it asks for then
        float m_heard;   // the music's volume then
    };
    const S_Row rows[] = {
        {60, 30, 60, 0.45 * 30 / 60, 30, 0.225f},
        {60, 30, 10, 0.45 * 30 / 60, 10, 0.225f},
        {120, 100, 120, 0.45 * 20 / 120, 20, 0.075f},
        {60, 59, 60, 0.45 * 1 / 60, 1, 0.0075f},
    };
    struct S_Seen {
        double m_level = -1, m_frames = -1, m_sets = 0;
        C_DrivenWindow::S_SoundLevel m_music;
    };
    std::vector<S_Seen> seen(std::size(rows));
    std::string errors;
    C_Play play;
    play.TopIs("menu", 600);
    play.Wait("the menu settles", 10, [&errors](C_DrivenWindow&) { errors += C_DrivenWindow::LuaRun(kNoteMusicLevels); });
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const S_Row row = rows[i];
        S_Seen& row_seen = seen[i];
        play.Wait("the menu music afresh, and a fade", 1, [&errors, row](C_DrivenWindow&) {
            errors += C_DrivenWindow::LuaRun("Music.Stop() Music.Play('menu') Music.FadeOut(" +
                                             std::to_string(row.m_first) + ")");
        });
        play.Wait("the fade asked for again", row.m_after, [&errors, &row_seen, row](C_DrivenWindow&) {
            errors += C_DrivenWindow::LuaRun("MusicLevels.set = {} MusicLevels.fades = {} Music.FadeOut(" +
                                             std::to_string(row.m_again) + ")");
            row_seen.m_sets = C_DrivenWindow::LuaNumber("#MusicLevels.set");
            row_seen.m_level = C_DrivenWindow::LuaNumber("MusicLevels.set[1]");
            row_seen.m_frames = C_DrivenWindow::LuaNumber("MusicLevels.fades[#MusicLevels.fades]");
            row_seen.m_music = C_DrivenWindow::SoundLevel("menu");
        });
    }
    Finish(play);
    EXPECT_EQ(errors, "");
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const S_Row& row = rows[i];
        SCOPED_TRACE("a fade over " + std::to_string(row.m_first) + ", asked for again over " +
                     std::to_string(row.m_again) + " after " + std::to_string(row.m_after));
        EXPECT_EQ(seen[i].m_sets, 1);
        EXPECT_DOUBLE_EQ(seen[i].m_level, row.m_level);
        EXPECT_EQ(seen[i].m_frames, row.m_frames);
        EXPECT_NEAR(seen[i].m_music.m_volume, row.m_heard, 1e-6f);
        EXPECT_TRUE(seen[i].m_music.m_fading);
    }
}

}  // namespace
