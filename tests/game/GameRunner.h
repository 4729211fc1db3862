#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/MainWindow.h"
#include "platform/gpu/GpuSwapChain.h"

struct lua_State;

namespace GameRun {

// Copies the built game's data (the pack and the loose shaders) from the given
// working folder into the current one.
void CopyGameData(const std::filesystem::path& from);

// The real game's window, run by the real frame loop, with a driver called
// after every frame: it presses and releases keys through the window's key
// state, and reads what the frame showed and sounded like. Sound goes to a
// pulled output that this window mixes one frame's worth at a time.
class C_DrivenWindow final : public Orvin::Game::C_MainWindow {
public:
    using Driver = std::function<void(C_DrivenWindow&)>;

    // After frame_limit frames the window is closed, as a user would close it.
    C_DrivenWindow(Driver driver, int frame_limit);

    void Update() override;

    int Frame() const { return m_frame; }
    void Press(int virtual_key);
    void Release(int virtual_key);
    // Down in the next frame, up in the one after.
    void Tap(int virtual_key);

    // The frame just drawn, read back (rows top first, RGBA).
    Platform::Gpu::S_GpuFrame ReadBack() const;
    // The largest sample of the mix since the last call.
    float TakeAudioPeak();

    // The name of the scene on top of the stack ("logo", "menu", "game",
    // "pause", "cutin", "result", "root"), empty for none.
    static std::string TopScene();
    // How many stages the scene stack holds.
    static int StageCount();
    // The strings the text drawer was given for the frame just drawn.
    static std::vector<std::string> Texts();
    // Whether one of those strings is the text, whole.
    static bool Shows(const std::string& text);
    // A loaded sound's volume (where a running fade started from), whether
    // a fade runs and whether it plays; -1 and false for a name not loaded.
    struct S_SoundLevel {
        float m_volume = -1.0f;
        bool m_fading = false;
        bool m_playing = false;
    };
    static S_SoundLevel SoundLevel(const char* name);
    static lua_State* Lua();
    // A Lua expression's value as a number; 0 when it is not one.
    static double LuaNumber(const std::string& expression);
    // A Lua expression's value as a string; empty when it is not one.
    static std::string LuaString(const std::string& expression);
    // Runs a chunk; its error message, empty when it ran.
    static std::string LuaRun(const std::string& chunk);

private:
    Driver m_driver;
    int m_frame_limit;
    int m_frame = 0;
    std::vector<int> m_release_next;
    float m_audio_peak = 0.0f;
    std::vector<float> m_mix;
};

// What a whole run gave.
struct S_RunResult {
    int m_exit_status = -1;
    int m_frames = 0;
    std::vector<std::string> m_debug_lines;
};

// Runs the game in the current working folder to its end, through the
// application's own start and shutdown.
S_RunResult Run(const C_DrivenWindow::Driver& driver, int frame_limit);

}  // namespace GameRun

namespace GameRun {

// ---- A play in steps ----

// One step of a play: called once a frame, with its own frame count from 1,
// until it says it is done; a step that takes longer than its limit ends the run.
struct S_PlayStep {
    std::string m_name;
    int m_limit = 0;
    std::function<bool(C_DrivenWindow&, int)> m_run;
};

struct S_PlaySession {
    std::vector<std::string> m_scenes;  // each new scene on top, in turn
    std::string m_failed_step;          // empty when every step finished in time
    S_RunResult m_run;
};

// The steps played one after another on the real game, run in the current
// working folder. A script a test loads may keep a table PlayTest: its field
// frame is set to the frame's number before each step runs.
S_PlaySession PlaySteps(std::vector<S_PlayStep> steps, int frame_limit);

}  // namespace GameRun
