#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/app/Application.h"
#include "engine/input/Gamepad.h"
#include "engine/memory/GeneralMemoryPool.h"
#include "engine/utility/SharedPtr.h"
#include "game/scene/SceneManager.h"
#include "platform/joystick/JoystickTesting.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTesting.h"

namespace {

using Orvin::Game::C_MainWindow;

// How the test run ends.
enum class eEnding { SCENE_QUITS, WINDOW_CLOSED, QUIT_REQUESTED };

struct S_Observed {
    int m_updates = 0;
    int m_draws = 0;
    int m_finalizes = 0;
    std::uint32_t m_first_pad_word = 0;  // what the scenes saw of pad 0 in the first frame
    bool m_window_gone_at_finalize = false;
    bool m_pool_alive_at_finalize = false;
};

S_Observed g_observed;

// Ends the run on its third frame, the way the test asks.
class C_EndingScene final : public Game::Scene::C_BaseScene {
public:
    explicit C_EndingScene(eEnding ending) : m_ending(ending) {}
    bool Initialize() override { return true; }
    int Update() override {
        ++g_observed.m_updates;
        if (g_observed.m_updates == 1) g_observed.m_first_pad_word = Orvin::Input::g_pad_states[0];
        // A run that failed to end stops here instead of hanging the test.
        if (g_observed.m_updates > 100) return 1;
        if (g_observed.m_updates < 3) return 0;
        switch (m_ending) {
            case eEnding::SCENE_QUITS:
                return 1;
            case eEnding::WINDOW_CLOSED:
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
        Platform::WindowHandle window = Orvin::Game::g_main_window->GetWindowHandle();
        g_observed.m_window_gone_at_finalize = Platform::IsWindowDestroyed(window) && !Platform::IsWindowVisible(window);
        g_observed.m_pool_alive_at_finalize = Orvin::Memory::g_general_memory_pool != nullptr;
    }

private:
    eEnding m_ending;
};

// The game's start plus the test scene on top of the root.
class C_TestWindow final : public C_MainWindow {
public:
    explicit C_TestWindow(eEnding ending) : m_ending(ending) {}
    void Initialize() override {
        C_MainWindow::Initialize();
        Game::Scene::g_scene_manager->PushScene(Orvin::Utility::MakeShared<C_EndingScene>(m_ending), true, true);
    }

private:
    eEnding m_ending;
};

int RunWith(C_MainWindow* window) {
    const int status = Orvin::Game::RunApplication(window);
    Orvin::Game::g_main_window = nullptr;
    return status;
}

TEST(FrameLoopTest, RunEndsAfterTheEndingPassAndShutsDownInFull) {
    struct {
        eEnding m_ending;
        int m_draws;  // the scene-quit frame draws nothing
    } const cases[] = {
        {eEnding::SCENE_QUITS, 2},
        {eEnding::WINDOW_CLOSED, 3},
        {eEnding::QUIT_REQUESTED, 3},
    };
    // A controller with its first button held: the pads are opened at start-up
    // and read before the scenes update.
    Orvin::Input::SetGamepadFocusQuery([] { return true; });
    const int pad = Platform::Testing::AttachVirtualJoystick(2, 4, 1);
    ASSERT_GE(pad, 0);
    ASSERT_TRUE(Platform::Testing::SetVirtualJoystickButton(pad, 0, true));

    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.m_ending));
        g_observed = S_Observed();
        C_TestWindow* window = new C_TestWindow(c.m_ending);
        EXPECT_EQ(RunWith(window), 0);
        EXPECT_EQ(g_observed.m_first_pad_word, 1u << Orvin::Input::kPadFirstButtonBit);

        EXPECT_EQ(g_observed.m_updates, 3);
        EXPECT_EQ(g_observed.m_draws, c.m_draws);
        EXPECT_FALSE(window->IsRunning());
        // The game's end ran with the window already gone and the engine still up.
        EXPECT_EQ(g_observed.m_finalizes, 1);
        EXPECT_TRUE(g_observed.m_window_gone_at_finalize);
        EXPECT_TRUE(g_observed.m_pool_alive_at_finalize);
        // Then the engine's shutdown in full.
        EXPECT_FALSE(Game::Scene::g_scene_manager);
        EXPECT_EQ(Orvin::Memory::g_general_memory_pool, nullptr);
        EXPECT_EQ(Orvin::Input::g_pad_devices[0], nullptr);
        delete window;
    }
    Platform::Testing::DetachAllVirtualJoysticks();
    Orvin::Input::SetGamepadFocusQuery(nullptr);
}

TEST(FrameLoopTest, WindowFailureEndsStartUpWithNonZeroStatus) {
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("SDL_VIDEODRIVER", "no_such_video_driver", 1);
    g_observed = S_Observed();
    C_TestWindow* window = new C_TestWindow(eEnding::SCENE_QUITS);

    testing::internal::CaptureStderr();
    const int status = RunWith(window);
    const std::string errors = testing::internal::GetCapturedStderr();
    if (previous != nullptr) {
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }

    EXPECT_NE(status, 0);
    EXPECT_NE(errors.find("window could not be created"), std::string::npos) << errors;
    EXPECT_EQ(g_observed.m_updates, 0);
    EXPECT_EQ(Orvin::Memory::g_general_memory_pool, nullptr);
    EXPECT_FALSE(Game::Scene::g_scene_manager);
    delete window;
}

}  // namespace
