/*
 * Runs the whole application from start-up to shutdown and checks how it ends. A test window
 * pushes a scene that ends the run on its third frame, either by its return value, by a close
 * request or by a quit request. The scene notes what it sees in a global record, because it is
 * made inside the run and the test reads the results only after RunApplication has returned. A log
 * of GPU calls shows what each frame did. Two further tests make the window or the device fail and
 * check that start-up stops with an error and leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/d3d11/Device.h"
#include "engine/d3d11/RenderStates.h"
#include "engine/input/Gamepad.h"
#include "engine/memory/GeneralMemoryPool.h"
#include "engine/resource/sound/SoundManager.h"
#include "engine/utility/SharedPtr.h"
#include "game/scene/SceneManager.h"
#include "platform/gpu/GpuCallLog.h"
#include "platform/joystick/JoystickTesting.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTesting.h"
#include "support/TempFolder.h"
#include "tools/wav/WavWriter.h"

namespace {

using Orvin::Game::C_MainWindow;

// How the test run ends.
enum class eEnding { SCENE_QUITS, WINDOW_CLOSED, QUIT_REQUESTED };

// The defaults mean "not seen": a flag stays false and the sound state stays -1 unless Finalize
// runs and finds otherwise.
struct S_Observed {
    int m_updates = 0;
    int m_draws = 0;
    int m_finalizes = 0;
    std::uint32_t m_first_pad_word = 0;  // what the scenes saw of pad 0 in the first frame
    bool m_window_gone_at_finalize = false;
    bool m_pool_alive_at_finalize = false;
    bool m_device_alive_at_finalize = false;
    bool m_render_states_alive_at_finalize = false;
    bool m_sound_alive_at_finalize = false;
    // A sound asked to play in the last frame, as the game's end finds it.
    int m_sound_state_at_finalize = -1;
};

// Shared by all tests here, so each run must start from a fresh record; the scene also uses
// m_updates as its frame counter.
S_Observed g_observed;

// Ends the run on its third frame, the way the test asks.
class C_EndingScene final : public Game::Scene::C_BaseScene {
public:
    explicit C_EndingScene(eEnding ending) : m_ending(ending) {}
    bool Initialize() override { return true; }
    // Returning 0 goes on and 1 ends the run. Updates 1 and 2 return 0; update 3 starts the sound
    // and then ends the run in the way m_ending says.
    int Update() override {
        ++g_observed.m_updates;
        // Read in the very first update, so the bit is there only if the pads were polled before
        // the scenes.
        if (g_observed.m_updates == 1) g_observed.m_first_pad_word = Orvin::Input::g_pad_states[0];
        // A run that failed to end stops here instead of hanging the test.
        if (g_observed.m_updates > 100) return 1;
        if (g_observed.m_updates < 3) return 0;
        // The sound is requested in the last frame, so only that frame's own sound update can
        // still start it. The scene keeps the handle for Finalize to query.
        if (g_observed.m_updates == 3) {
            m_sound = Orvin::Resource::SoundManager::LoadWaveSound("beep");
            Orvin::Resource::SoundManager::PlaySoundHandle(m_sound);
        }
        switch (m_ending) {
            case eEnding::SCENE_QUITS:
                return 1;
            case eEnding::WINDOW_CLOSED:
                // The request is posted once, on frame 3. If it has no effect, later updates just
                // go on until the limit above stops the run at update 101, and the count of 3
                // expected by the test fails.
                if (g_observed.m_updates > 3) return 0;
                Platform::Testing::PostCloseRequest(Orvin::Game::g_main_window->GetWindowHandle());
                return 0;
            case eEnding::QUIT_REQUESTED:
                if (g_observed.m_updates > 3) return 0;
                Platform::Testing::PostQuitRequest();
                return 0;
        }
        return 0;
    }
    void Draw() override { ++g_observed.m_draws; }
    void Finalize() override {
        ++g_observed.m_finalizes;
        // Finalize must run while g_main_window is still set. The handle is used only to ask about
        // the window, which should be destroyed by now.
        Platform::WindowHandle window = Orvin::Game::g_main_window->GetWindowHandle();
        g_observed.m_window_gone_at_finalize = Platform::IsWindowDestroyed(window) && !Platform::IsWindowVisible(window);
        g_observed.m_pool_alive_at_finalize = Orvin::Memory::g_general_memory_pool != nullptr;
        g_observed.m_device_alive_at_finalize = Orvin::D3D11::g_device != nullptr;
        g_observed.m_render_states_alive_at_finalize =
            Orvin::D3D11::g_transform_buffer != nullptr && Orvin::D3D11::g_blend_alpha != nullptr;
        g_observed.m_sound_alive_at_finalize = Orvin::Resource::SoundManager::g_xaudio2 != nullptr &&
                                               Orvin::Resource::SoundManager::g_mastering_voice != nullptr;
        // The handle is empty if frame 3 was never reached, and the state then stays -1. The state
        // has to be read before the Reset below.
        if (m_sound) {
            g_observed.m_sound_state_at_finalize =
                static_cast<Orvin::Resource::SoundManager::C_SoundHandleBase*>(m_sound.Get())->GetPlayState();
        }
        // Gives up the scene's hold on the sound here, while the sound engine is still up, instead
        // of leaving it to the scene's destructor.
        m_sound.Reset();
    }

private:
    eEnding m_ending;
    Orvin::Utility::C_SharedPtr<Orvin::Resource::SoundManager::IC_SoundHandle> m_sound;
};

// The game's start plus the test scene on top of the root.
class C_TestWindow final : public C_MainWindow {
public:
    explicit C_TestWindow(eEnding ending) : m_ending(ending) {}
    void Initialize() override {
        // The base call has to come first: the next line uses the scene manager, which is empty
        // between runs.
        C_MainWindow::Initialize();
        Game::Scene::g_scene_manager->PushScene(Orvin::Utility::MakeShared<C_EndingScene>(m_ending), true, true);
    }

private:
    eEnding m_ending;
};

using Platform::Gpu::S_GpuCall;

// The frame's own calls in the order made: clears and presents.
std::vector<S_GpuCall> FrameCalls(const std::vector<S_GpuCall>& calls) {
    // Leaves out all other GPU calls, so the expected sequence does not depend on what a frame
    // draws.
    std::vector<S_GpuCall> frame_calls;
    for (const S_GpuCall& call : calls) {
        if (call.m_call == Platform::Gpu::CALL_CLEAR_RENDER_TARGET_VIEW ||
            call.m_call == Platform::Gpu::CALL_CLEAR_DEPTH_STENCIL_VIEW || call.m_call == Platform::Gpu::CALL_PRESENT) {
            frame_calls.push_back(call);
        }
    }
    return frame_calls;
}

// The caller owns the window and may still query it after the run. The global is cleared here so
// that it does not point to a deleted window afterwards.
int RunWith(C_MainWindow* window) {
    const int status = Orvin::Game::RunApplication(window);
    Orvin::Game::g_main_window = nullptr;
    return status;
}

// Runs the application three times in one process, once per ending, so each shutdown must also
// leave a state from which the next run can start.
TEST(FrameLoopTest, RunEndsAfterTheEndingPassAndShutsDownInFull) {
    // A scene that returns 1 in update 3 skips that frame's Draw, which leaves 2 draws. The two
    // requests let the scene return 0, so frame 3 is still drawn and the count is 3.
    struct {
        eEnding m_ending;
        int m_draws;  // the scene-quit frame draws nothing
    } const cases[] = {
        {eEnding::SCENE_QUITS, 2},
        {eEnding::WINDOW_CLOSED, 3},
        {eEnding::QUIT_REQUESTED, 3},
    };
    const C_TempWorkingFolder folder;
    // Written before the first run, because the scene loads "beep" during its third frame.
    ASSERT_TRUE(DataKit::WriteWholeFile("beep.wav", DataKit::MakeWav16(std::vector<std::int16_t>(4800, 1000), 1, 48000)));

    // A controller with its first button held: the pads are opened at start-up
    // and read before the scenes update.
    Orvin::Input::SetGamepadFocusQuery([] { return true; });
    // The pad stays attached through all three runs, and each run has to open it anew, as shutdown
    // clears the device slot.
    const int pad = Platform::Testing::AttachVirtualJoystick(2, 4, 1);
    ASSERT_GE(pad, 0);
    ASSERT_TRUE(Platform::Testing::SetVirtualJoystickButton(pad, 0, true));

    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.m_ending));
        // Without this reset the second run would begin counting at 4, past the frame that posts
        // the request.
        g_observed = S_Observed();
        C_TestWindow* window = new C_TestWindow(c.m_ending);
        // The log spans start-up and shutdown too, so the exact count below also proves that no
        // clear or present happens outside the frames.
        Platform::Gpu::StartGpuCallLog();
        EXPECT_EQ(RunWith(window), 0);
        const std::vector<S_GpuCall> frame_calls = FrameCalls(Platform::Gpu::StopGpuCallLog());

        // Every frame, the last included: both clears, then the present with sync interval 1.
        ASSERT_EQ(frame_calls.size(), 9u);
        // Three frames of three calls make 9. The size was asserted, so the last group, starting
        // at 6, reads up to index 8 and stays in range.
        for (std::size_t i = 0; i < frame_calls.size(); i += 3) {
            EXPECT_EQ(frame_calls[i].m_call, Platform::Gpu::CALL_CLEAR_RENDER_TARGET_VIEW);
            EXPECT_EQ(frame_calls[i + 1].m_call, Platform::Gpu::CALL_CLEAR_DEPTH_STENCIL_VIEW);
            EXPECT_EQ(frame_calls[i + 1].m_args[0], Platform::Gpu::CLEAR_DEPTH | Platform::Gpu::CLEAR_STENCIL);
            EXPECT_EQ(frame_calls[i + 2].m_call, Platform::Gpu::CALL_PRESENT);
            EXPECT_EQ(frame_calls[i + 2].m_args[0], 1u);
            EXPECT_EQ(frame_calls[i + 2].m_args[1], 0u);
        }
        // Compares the whole word, so any other bit set by the pad would fail the test as well as
        // a missing button.
        EXPECT_EQ(g_observed.m_first_pad_word, 1u << Orvin::Input::kPadFirstButtonBit);

        EXPECT_EQ(g_observed.m_updates, 3);
        EXPECT_EQ(g_observed.m_draws, c.m_draws);
        // The window object outlives its run, so it can still be asked here; it is deleted at the
        // end of the loop body.
        EXPECT_FALSE(window->IsRunning());
        // The game's end ran with the window already gone and the engine still up.
        EXPECT_EQ(g_observed.m_finalizes, 1);
        EXPECT_TRUE(g_observed.m_window_gone_at_finalize);
        EXPECT_TRUE(g_observed.m_pool_alive_at_finalize);
        EXPECT_TRUE(g_observed.m_device_alive_at_finalize);
        EXPECT_TRUE(g_observed.m_render_states_alive_at_finalize);
        EXPECT_TRUE(g_observed.m_sound_alive_at_finalize);
        // The last frame's sound update took the play request.
        EXPECT_EQ(g_observed.m_sound_state_at_finalize, Orvin::Resource::SoundManager::PLAY_STATE_STARTED);
        // Then the engine's shutdown in full.
        EXPECT_FALSE(Game::Scene::g_scene_manager);
        // Finalize saw the pool, the device, the render states and the sound engine alive. Finding
        // them null here places their release after Finalize and before RunApplication returned.
        EXPECT_EQ(Orvin::Memory::g_general_memory_pool, nullptr);
        EXPECT_EQ(Orvin::Input::g_pad_devices[0], nullptr);
        EXPECT_EQ(Orvin::D3D11::g_transform_buffer, nullptr);
        EXPECT_EQ(Orvin::D3D11::g_blend_alpha, nullptr);
        EXPECT_EQ(Orvin::Resource::SoundManager::g_xaudio2, nullptr);
        EXPECT_EQ(Orvin::Resource::SoundManager::g_mastering_voice, nullptr);
        EXPECT_EQ(Orvin::D3D11::g_device, nullptr);
        delete window;
    }
    // The virtual pad and the focus query belong to the whole process, so both are undone for the
    // tests that follow.
    Platform::Testing::DetachAllVirtualJoysticks();
    Orvin::Input::SetGamepadFocusQuery(nullptr);
}

// An unknown SDL video driver makes window creation fail. The run must then report the error on
// stderr, return a non-zero status and never reach the frame loop.
TEST(FrameLoopTest, WindowFailureEndsStartUpWithNonZeroStatus) {
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    // A copy is needed because setenv may invalidate the text getenv returned. After that, the old
    // pointer is only compared with null, to tell a variable that was set from one that was not.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("SDL_VIDEODRIVER", "no_such_video_driver", 1);
    g_observed = S_Observed();
    C_TestWindow* window = new C_TestWindow(eEnding::SCENE_QUITS);

    testing::internal::CaptureStderr();
    const int status = RunWith(window);
    const std::string errors = testing::internal::GetCapturedStderr();
    // The environment is put back before the checks, so a failed check leaves nothing changed for
    // later tests.
    if (previous != nullptr) {
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }

    EXPECT_NE(status, 0);
    EXPECT_NE(errors.find("window could not be created"), std::string::npos) << errors;
    // No update means that the scene never ran, although the window object carrying its ending had
    // been made.
    EXPECT_EQ(g_observed.m_updates, 0);
    EXPECT_EQ(Orvin::Memory::g_general_memory_pool, nullptr);
    EXPECT_FALSE(Game::Scene::g_scene_manager);
    delete window;
}

// The window can be made here, but the fail point stops the swap chain, so start-up breaks off one
// stage later than in the test above and has more to take down.
TEST(FrameLoopTest, DeviceFailureEndsStartUpWithNonZeroStatus) {
    Platform::Gpu::SetGpuFailPoint(Platform::Gpu::FAIL_CREATE_SWAP_CHAIN, true);
    g_observed = S_Observed();
    C_TestWindow* window = new C_TestWindow(eEnding::SCENE_QUITS);

    testing::internal::CaptureStderr();
    const int status = RunWith(window);
    const std::string errors = testing::internal::GetCapturedStderr();
    // The fail point holds for the whole process until cleared; left on, it would break the start
    // of later runs.
    Platform::Gpu::ClearGpuFailPoints();

    EXPECT_NE(status, 0);
    EXPECT_NE(errors.find("graphics device could not be created"), std::string::npos) << errors;
    EXPECT_EQ(g_observed.m_updates, 0);
    // The device, the pool and the scene manager must all be gone, just as after a full run.
    EXPECT_EQ(Orvin::D3D11::g_device, nullptr);
    EXPECT_EQ(Orvin::Memory::g_general_memory_pool, nullptr);
    EXPECT_FALSE(Game::Scene::g_scene_manager);
    delete window;
}

}  // namespace
