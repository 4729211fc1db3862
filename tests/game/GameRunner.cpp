/*
 * Plays the real game inside a test's process. Run puts a window on the heap, hands it to the
 * application's frame loop and collects the exit status, debug lines and frame count; in each
 * frame the window's Update mixes the sound, lets tapped keys go and calls the driver. The driver
 * acts through posted window events and Lua chunks, and looks at the game through its globals,
 * which the readers check for null first. PlaySteps is a driver built on top of Run. Audio output,
 * pack index and debug capture belong to the process, so runs must follow one another, not
 * overlap.
 */
#include "GameRunner.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/d3d11/Device.h"
#include "engine/file/ResourcePack.h"
#include "engine/resource/sound/SoundHandle.h"
#include "engine/resource/sound/SoundManager.h"
#include "game/global/GlobalDataManager.h"
#include "game/global/ResourceManager.h"
#include "game/scene/GameScene.h"
#include "game/scene/RootScene.h"
#include "game/scene/SceneManager.h"
#include "game/scene/ScreenScenes.h"
#include "game/state/LuaCall.h"
#include "platform/DebugOutput.h"
#include "platform/audio/AudioEngine.h"
#include "platform/window/WindowTesting.h"

namespace GameRun {

namespace {

constexpr std::uint32_t kMixRate = 48000;
// 48000 / 60 = 800 sample frames an update. With two channels that makes the 1600 floats of m_mix,
// so a change to the channel count given to SetOutput must be made there too.
constexpr std::uint32_t kMixFramesPerUpdate = kMixRate / 60;

}  // namespace

// The targets are relative to the current folder, so the caller must take the source path before
// it changes folder. A failed copy throws.
void CopyGameData(const std::filesystem::path& from) {
    namespace fs = std::filesystem;
    fs::copy_file(from / "talvira.ovpak", "talvira.ovpak", fs::copy_options::overwrite_existing);
    fs::copy(from / "shader", "shader", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

C_DrivenWindow::C_DrivenWindow(Driver driver, int frame_limit)
    : m_driver(std::move(driver)), m_frame_limit(frame_limit), m_mix(kMixFramesPerUpdate * 2) {}

// The frame is counted after the base update, so the driver's first call sees Frame() as 1.
void C_DrivenWindow::Update() {
    C_MainWindow::Update();
    ++m_frame;
    if (Orvin::Resource::SoundManager::g_xaudio2 != nullptr) {
        Orvin::Resource::SoundManager::g_xaudio2->RenderFrames(m_mix.data(), kMixFramesPerUpdate);
        for (const float sample : m_mix) m_audio_peak = std::max(m_audio_peak, std::fabs(sample));
    }
    // Releases go out before the driver runs, so a key it taps now is not let go in this same
    // call. Tapped in frame 25, a key is posted down after that frame's update, and its release is
    // posted after the update of frame 26.
    for (const int key : m_release_next) Release(key);
    m_release_next.clear();
    if (!IsRunning()) return;
    // The frame that reaches the limit asks for the close instead of calling the driver: with a
    // limit of 300 the last call comes at frame 299.
    if (m_frame >= m_frame_limit) {
        Platform::Testing::PostCloseRequest(GetWindowHandle());
        return;
    }
    if (m_driver) m_driver(*this);
}

void C_DrivenWindow::Press(int virtual_key) { Platform::Testing::PostKeyEvent(GetWindowHandle(), virtual_key, true); }

void C_DrivenWindow::Release(int virtual_key) {
    Platform::Testing::PostKeyEvent(GetWindowHandle(), virtual_key, false);
}

void C_DrivenWindow::Tap(int virtual_key) {
    Press(virtual_key);
    m_release_next.push_back(virtual_key);
}

Platform::Gpu::S_GpuFrame C_DrivenWindow::ReadBack() const {
    Platform::Gpu::S_GpuFrame frame;
    if (Orvin::D3D11::g_device != nullptr) Platform::Gpu::ReadFrame(Orvin::D3D11::g_device->m_device, &frame);
    return frame;
}

// Reading clears the peak, so a second call before the next Update gives 0.
float C_DrivenWindow::TakeAudioPeak() {
    const float peak = m_audio_peak;
    m_audio_peak = 0.0f;
    return peak;
}

// A scene class without a line here reads as "other", so a new scene that tests should tell apart
// needs one.
std::string C_DrivenWindow::TopScene() {
    using namespace Game::Scene;
    if (!g_scene_manager) return "";
    C_BaseScene* top = g_scene_manager->GetTopScene();
    if (top == nullptr) return "";
    if (dynamic_cast<C_LogoScene*>(top) != nullptr) return "logo";
    if (dynamic_cast<C_MenuScene*>(top) != nullptr) return "menu";
    if (dynamic_cast<C_GameScene*>(top) != nullptr) return "game";
    if (dynamic_cast<C_PauseScene*>(top) != nullptr) return "pause";
    if (dynamic_cast<C_CutinScene*>(top) != nullptr) return "cutin";
    if (dynamic_cast<C_ResultScene*>(top) != nullptr) return "result";
    if (dynamic_cast<C_RootScene*>(top) != nullptr) return "root";
    return "other";
}

// Looks through the whole stack, not just its top, so a stage lying under a pause scene still
// counts.
int C_DrivenWindow::StageCount() {
    using namespace Game::Scene;
    if (!g_scene_manager) return 0;
    int count = 0;
    for (std::size_t i = 0; i < g_scene_manager->GetSceneCount(); ++i) {
        if (dynamic_cast<C_GameScene*>(g_scene_manager->GetScene(i)) != nullptr) ++count;
    }
    return count;
}

std::vector<std::string> C_DrivenWindow::Texts() {
    std::vector<std::string> texts;
    const Game::Global::C_GlobalDataManager* drawers = Game::Global::g_global_data_manager;
    if (drawers == nullptr || !drawers->m_alphanumeric) return texts;
    const Game::Draw::C_SpriteAlphanumeric& text = *drawers->m_alphanumeric;
    // The drawer's own count sets the end, not the size of m_text_items. The strings are copied,
    // so the list stays as it is when later frames draw other texts.
    for (std::int32_t i = 0; i < text.GetTextCount(); ++i) {
        texts.emplace_back(text.m_text_items[static_cast<std::size_t>(i)].m_text.c_str());
    }
    return texts;
}

bool C_DrivenWindow::Shows(const std::string& text) {
    const std::vector<std::string> texts = Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

C_DrivenWindow::S_SoundLevel C_DrivenWindow::SoundLevel(const char* name) {
    S_SoundLevel level;
    const Game::Global::C_ResourceManager* resources = Game::Global::g_resource_manager;
    if (resources == nullptr) return level;
    const auto sound = resources->GetSound(name);
    // An empty handle or one of another type fails the cast and leaves the defaults. The local
    // sound is held while handle points at what it refers to.
    if (const auto* handle = dynamic_cast<const Orvin::Resource::SoundManager::C_SoundHandleBase*>(sound.Get())) {
        level.m_volume = handle->GetVolume();
        level.m_fading = handle->IsFading();
        level.m_playing = handle->GetPlayState() == Orvin::Resource::SoundManager::PLAY_STATE_PLAYING;
    }
    return level;
}

lua_State* C_DrivenWindow::Lua() { return Game::State::GetMainLuaState(); }

namespace {

// Evaluates the expression and hands its value to `take` when it is of the
// type asked for; the stack is left as it was.
template <typename Take>
void Evaluate(lua_State* state, const std::string& expression, int type, Take take) {
    if (state == nullptr) return;
    const int top = lua_gettop(state);
    const std::string chunk = "return " + expression;
    // The type must match exactly, with no conversion: the string "5" is not taken as a number. If
    // the expression gives several values, as "1, 2" does, the last one is on top and is used.
    if (luaL_dostring(state, chunk.c_str()) == LUA_OK && lua_type(state, -1) == type) take(state);
    lua_settop(state, top);
}

}  // namespace

double C_DrivenWindow::LuaNumber(const std::string& expression) {
    double value = 0.0;
    Evaluate(Lua(), expression, LUA_TNUMBER, [&value](lua_State* state) { value = lua_tonumber(state, -1); });
    return value;
}

std::string C_DrivenWindow::LuaString(const std::string& expression) {
    std::string value;
    // The copy into value has to happen here, as Lua's pointer is only sure to hold while the
    // string is on the stack.
    Evaluate(Lua(), expression, LUA_TSTRING, [&value](lua_State* state) { value = lua_tostring(state, -1); });
    return value;
}

std::string C_DrivenWindow::LuaRun(const std::string& chunk) {
    lua_State* state = Lua();
    if (state == nullptr) return "no Lua state";
    const int top = lua_gettop(state);
    std::string error;
    if (luaL_dostring(state, chunk.c_str()) != LUA_OK) {
        // An error value that is neither a string nor a number gives null here. The text is copied
        // before the stack is cut back.
        const char* message = lua_tostring(state, -1);
        error = message != nullptr ? message : "(no message)";
    }
    lua_settop(state, top);
    return error;
}

S_RunResult Run(const C_DrivenWindow::Driver& driver, int frame_limit) {
    Platform::Audio::SetOutput(Platform::Audio::eOutput::PULLED, kMixRate, 2);
    // The index lives as long as the process; a run indexes its own folder's packs.
    Orvin::File::g_pack_index.clear();
    S_RunResult result;
    C_DrivenWindow* window = new C_DrivenWindow(driver, frame_limit);
    // Capture spans the whole application call, so messages from start-up and shutdown are kept
    // too.
    Platform::StartDebugCapture();
    result.m_exit_status = Orvin::Game::RunApplication(window);
    result.m_debug_lines = Platform::StopDebugCapture();
    result.m_frames = window->Frame();
    // The window is still needed after the loop ends, for its frame count, so it is deleted here;
    // the global is cleared first so that it never points at a deleted window.
    Orvin::Game::g_main_window = nullptr;
    delete window;
    Platform::Audio::SetOutput(Platform::Audio::eOutput::DEVICE);
    Orvin::File::g_pack_index.clear();
    return result;
}

}  // namespace GameRun

// ---- A play in steps ----

namespace GameRun {

S_PlaySession PlaySteps(std::vector<S_PlayStep> steps, int frame_limit) {
    S_PlaySession session;
    std::size_t step = 0;
    int step_frame = 0;
    std::string last_scene;
    session.m_run = Run(
        [&](C_DrivenWindow& w) {
            const std::string top = C_DrivenWindow::TopScene();
            C_DrivenWindow::LuaRun("if PlayTest then PlayTest.frame = " + std::to_string(w.Frame()) + " end");
            // last_scene starts empty, so the time before the first scene adds nothing to the
            // list.
            if (top != last_scene) {
                session.m_scenes.push_back(top);
                last_scene = top;
            }
            // Once the steps are done the game plays on to frame_limit unless something closes it
            // sooner, and new scenes are still recorded.
            if (step >= steps.size()) return;
            ++step_frame;
            // Being done is checked before the limit: with a limit of 10, a step that finishes on
            // its 11th call still passes, and one that does not fails there.
            if (steps[step].m_run(w, step_frame)) {
                ++step;
                step_frame = 0;
            } else if (step_frame > steps[step].m_limit) {
                session.m_failed_step = steps[step].m_name;
                // The close is only a posted request, so moving past the last step keeps any later
                // frame from running a step.
                step = steps.size();
                Platform::Testing::PostCloseRequest(w.GetWindowHandle());
            }
        },
        frame_limit);
    return session;
}

}  // namespace GameRun
