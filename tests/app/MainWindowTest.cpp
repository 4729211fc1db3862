#include <gtest/gtest.h>

#include "engine/app/MainWindow.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTesting.h"

namespace {

using Orvin::Game::C_MainWindow;

TEST(MainWindowTest, CentringFormula) {
    struct {
        int m_screen;
        int m_window;
        int m_origin;
    } const cases[] = {
        {1920, 1280, 320}, {1080, 720, 180}, {1281, 1280, 0}, {1366, 1280, 43}, {1023, 1280, -129}, {768, 720, 24},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Orvin::Game::CenteredWindowOrigin(c.m_screen, c.m_window), c.m_origin) << c.m_screen;
    }
}

TEST(MainWindowTest, CreateGivesExactClientAreaAndAttachesTheObject) {
    C_MainWindow window;
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(window.GetClientWidth(), 1280);
    EXPECT_EQ(window.GetClientHeight(), 720);
    Platform::S_Rect client;
    ASSERT_TRUE(Platform::GetClientRect(window.GetWindowHandle(), &client));
    EXPECT_EQ(client.m_right - client.m_left, 1280);
    EXPECT_EQ(client.m_bottom - client.m_top, 720);
    // Placed centred on the screen by the formula above.
    Platform::S_Rect outer;
    ASSERT_TRUE(Platform::GetWindowRect(window.GetWindowHandle(), &outer));
    EXPECT_EQ(outer.m_left, Orvin::Game::CenteredWindowOrigin(Platform::GetScreenWidth(), 1280));
    EXPECT_EQ(outer.m_top, Orvin::Game::CenteredWindowOrigin(Platform::GetScreenHeight(), 720));
    EXPECT_TRUE(Platform::IsWindowVisible(window.GetWindowHandle()));
    EXPECT_NE(Platform::GetWindowUserData(window.GetWindowHandle()), nullptr);

    // The attached object handles destruction: the run ends.
    EXPECT_TRUE(window.IsRunning());
    EXPECT_TRUE(Platform::DestroyWindow(window.GetWindowHandle()));
    EXPECT_FALSE(window.IsRunning());
    Platform::ReleaseWindows();
}

// A frame that queues input and then a close, to watch the pump alone.
class C_PumpWindow final : public C_MainWindow {
public:
    void Update() override {
        ++m_frames;
        if (m_frames == 1) {
            for (int code : {int('A'), int('B'), 16}) Platform::Testing::PostKeyEvent(GetWindowHandle(), code, true);
        } else if (m_frames == 2) {
            m_all_keys_down_in_second_frame =
                Platform::GetKeyState('A') < 0 && Platform::GetKeyState('B') < 0 && Platform::GetKeyState(16) < 0;
            Platform::Testing::PostCloseRequest(GetWindowHandle());
        } else if (m_frames > 100) {
            Platform::DestroyWindow(GetWindowHandle());
        }
    }
    int m_frames = 0;
    bool m_all_keys_down_in_second_frame = false;
};

TEST(MainWindowTest, PumpHandlesEveryWaitingMessageBeforeTheNextFrame) {
    C_PumpWindow window;
    ASSERT_TRUE(window.Create());
    window.Run();
    // Three key messages waited after frame 1: all were handled before frame 2.
    EXPECT_TRUE(window.m_all_keys_down_in_second_frame);
    // The close waiting after frame 2 destroyed the window; no frame followed.
    EXPECT_EQ(window.m_frames, 2);
    EXPECT_FALSE(window.IsRunning());
    EXPECT_TRUE(Platform::IsWindowDestroyed(window.GetWindowHandle()));
    Platform::ReleaseWindows();
}

TEST(MainWindowTest, MessagesBeforeAttachGoToDefaultHandling) {
    ASSERT_TRUE(Platform::RegisterWindowClass("main_window", Orvin::Game::MainWindowProcedure));
    Platform::WindowHandle bare = Platform::CreateAppWindow("main_window", "bare", 0, 0, 64, 64);
    ASSERT_NE(bare, nullptr);
    // No object stored yet: a close request gets the default handling, which destroys.
    Orvin::Game::MainWindowProcedure(bare, Platform::WINDOW_MESSAGE_PAINT, 0, 0);
    EXPECT_FALSE(Platform::IsWindowDestroyed(bare));
    Orvin::Game::MainWindowProcedure(bare, Platform::WINDOW_MESSAGE_CLOSE, 0, 0);
    EXPECT_TRUE(Platform::IsWindowDestroyed(bare));
    Platform::ReleaseWindows();
}

}  // namespace
