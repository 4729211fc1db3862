#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/window/Window.h"
#include "platform/window/WindowTesting.h"

namespace {

std::vector<std::uint32_t> g_received;

Platform::MessageResult RecordingProcedure(Platform::WindowHandle window, std::uint32_t message,
                                           std::uintptr_t wparam, std::intptr_t lparam) {
    g_received.push_back(message);
    return Platform::DefaultWindowProcedure(window, message, wparam, lparam);
}

class WindowLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_received.clear();
        ASSERT_TRUE(Platform::RegisterWindowClass("layer_test", RecordingProcedure));
        m_window = Platform::CreateAppWindow("layer_test", "layer test", 0, 0, 320, 200);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override { Platform::ReleaseWindows(); }

    void PumpAll() {
        Platform::S_WindowMessage message;
        while (Platform::PeekMessage(&message)) Platform::DispatchMessage(message);
    }

    Platform::WindowHandle m_window = nullptr;
};

TEST_F(WindowLayerTest, KeyStateFollowsRetrievedKeyMessages) {
    ASSERT_TRUE(Platform::Testing::PostKeyEvent(m_window, 'A', true));
    ASSERT_TRUE(Platform::Testing::PostKeyEvent(m_window, 16, true));
    ASSERT_TRUE(Platform::Testing::PostKeyEvent(m_window, 37, true));
    ASSERT_TRUE(Platform::Testing::PostKeyEvent(m_window, 37, false));
    // Queued but not yet retrieved: still up.
    EXPECT_EQ(Platform::GetKeyState('A'), 0);
    PumpAll();

    struct {
        int m_code;
        bool m_down;
    } const cases[] = {
        {'A', true}, {16, true},      {37, true},      {'B', false},  {'a', false}, {0, false},
        {-1, false}, {91, false},     {256, false},    {65 + 256, false}, {INT_MIN, false}, {INT_MAX, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::GetKeyState(c.m_code) < 0, c.m_down) << "code " << c.m_code;
    }
    // The key let go before that frame reads as up in the next; the held ones stay down.
    PumpAll();
    EXPECT_EQ(Platform::GetKeyState(37), 0);
    EXPECT_LT(Platform::GetKeyState('A'), 0);
    EXPECT_LT(Platform::GetKeyState(16), 0);
}

// The game reads the key state once a frame, after the pump has taken every
// waiting message: a press among those messages holds through that frame even
// when its release came with it.
TEST_F(WindowLayerTest, APressTakenBeforeAFrameHoldsThroughIt) {
    struct {
        const char* m_what;
        std::vector<const char*> m_frames;  // per frame, Escape's events: d down, u up, r repeat
        const char* m_down;                 // per frame, whether it reads as down
    } const cases[] = {
        {"tap inside one frame", {"du", ""}, "10"},
        {"two taps inside one frame", {"dudu", ""}, "10"},
        {"held over frames", {"d", "", "", "u", ""}, "11100"},
        {"let go and pressed again in one frame", {"d", "ud", "", "u"}, "1110"},
        {"a repeat is no new press", {"d", "ru", ""}, "100"},
        {"a repeat of a key that is up", {"r", ""}, "00"},
    };
    for (const auto& c : cases) {
        std::string read;
        for (const char* events : c.m_frames) {
            for (const char* e = events; *e != '\0'; ++e) {
                ASSERT_TRUE(*e == 'r' ? Platform::Testing::PostKeyRepeat(m_window, 27)
                                      : Platform::Testing::PostKeyEvent(m_window, 27, *e == 'd'));
            }
            PumpAll();
            read += Platform::GetKeyState(27) < 0 ? '1' : '0';
        }
        EXPECT_EQ(read, c.m_down) << c.m_what;
    }
}

// Released windows leave no key down, nor a tap the last frame read: a new
// start of the windowing system begins with every key up.
TEST_F(WindowLayerTest, ReleasingTheWindowsLetsEveryKeyGo) {
    struct {
        const char* m_what;
        const char* m_events;  // Space's events before the release: d down, u up
    } const cases[] = {{"held", "d"}, {"tapped in the last frame", "du"}};
    for (const auto& c : cases) {
        for (const char* e = c.m_events; *e != '\0'; ++e) {
            ASSERT_TRUE(Platform::Testing::PostKeyEvent(m_window, 32, *e == 'd'));
        }
        PumpAll();
        ASSERT_LT(Platform::GetKeyState(32), 0) << c.m_what;
        Platform::ReleaseWindows();
        EXPECT_EQ(Platform::GetKeyState(32), 0) << c.m_what;
        SetUp();
        PumpAll();
        EXPECT_EQ(Platform::GetKeyState(32), 0) << c.m_what << ", in the first frame after";
    }
}

TEST_F(WindowLayerTest, EveryGameKeyCodeIsMapped) {
    std::vector<int> codes = {8, 9, 13, 16, 17, 18, 27, 32, 37, 38, 39, 40};
    for (int c = 48; c <= 57; ++c) codes.push_back(c);
    for (int c = 65; c <= 90; ++c) codes.push_back(c);
    for (int code : codes) {
        ASSERT_TRUE(Platform::Testing::PostKeyEvent(m_window, code, true)) << code;
        PumpAll();
        EXPECT_LT(Platform::GetKeyState(code), 0) << code;
        ASSERT_TRUE(Platform::Testing::PostKeyEvent(m_window, code, false)) << code;
        PumpAll();
        EXPECT_EQ(Platform::GetKeyState(code), 0) << code;
    }
    EXPECT_FALSE(Platform::Testing::PostKeyEvent(m_window, 91, true));
    EXPECT_FALSE(Platform::Testing::PostKeyEvent(m_window, -5, true));
}

// Each physical key reads as its virtual-key code and as no other; keys the
// game does not use read as no code at all.
TEST_F(WindowLayerTest, PhysicalKeysReadAsTheirVirtualKeyCodes) {
    struct {
        const char* m_name;
        int m_code;  // 0: none
    } const cases[] = {
        {"Backspace", 8},    {"Tab", 9},          {"Return", 13},     {"Keypad Enter", 13}, {"Left Shift", 16},
        {"Right Shift", 16}, {"Left Ctrl", 17},   {"Right Ctrl", 17}, {"Left Alt", 18},     {"Right Alt", 18},
        {"Escape", 27},      {"Space", 32},       {"Left", 37},       {"Up", 38},           {"Right", 39},
        {"Down", 40},        {"0", 48},           {"5", 53},          {"9", 57},            {"a", 65},
        {"m", 77},           {"z", 90},           {"Keypad 1", 0},    {"F1", 0},            {"Delete", 0},
        {"Left GUI", 0},     {"CapsLock", 0},     {"Insert", 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Platform::Testing::PostNamedKeyEvent(m_window, c.m_name, true)) << c.m_name;
        PumpAll();
        for (int code = 0; code < 256; ++code) {
            EXPECT_EQ(Platform::GetKeyState(code) < 0, code == c.m_code && c.m_code != 0)
                << c.m_name << " read as code " << code;
        }
        ASSERT_TRUE(Platform::Testing::PostNamedKeyEvent(m_window, c.m_name, false)) << c.m_name;
        PumpAll();
        EXPECT_EQ(Platform::GetKeyState(c.m_code), 0) << c.m_name;
    }
    // Either Shift holds code 16 down until both are up.
    ASSERT_TRUE(Platform::Testing::PostNamedKeyEvent(m_window, "Left Shift", true));
    ASSERT_TRUE(Platform::Testing::PostNamedKeyEvent(m_window, "Right Shift", true));
    ASSERT_TRUE(Platform::Testing::PostNamedKeyEvent(m_window, "Left Shift", false));
    PumpAll();
    EXPECT_LT(Platform::GetKeyState(16), 0);
    ASSERT_TRUE(Platform::Testing::PostNamedKeyEvent(m_window, "Right Shift", false));
    PumpAll();
    EXPECT_EQ(Platform::GetKeyState(16), 0);
}

TEST_F(WindowLayerTest, CloseRequestDestroysThroughDefaultHandling) {
    EXPECT_EQ(g_received.front(), Platform::WINDOW_MESSAGE_CREATE);
    Platform::ShowWindow(m_window);
    Platform::Testing::PostCloseRequest(m_window);
    PumpAll();
    EXPECT_TRUE(Platform::IsWindowDestroyed(m_window));
    EXPECT_FALSE(Platform::IsWindowVisible(m_window));
    ASSERT_GE(g_received.size(), 2u);
    EXPECT_EQ(g_received[g_received.size() - 2], Platform::WINDOW_MESSAGE_CLOSE);
    EXPECT_EQ(g_received.back(), Platform::WINDOW_MESSAGE_DESTROY);
    // Gone: no further messages reach its procedure, a second destroy fails.
    g_received.clear();
    Platform::Testing::PostCloseRequest(m_window);
    PumpAll();
    EXPECT_TRUE(g_received.empty());
    EXPECT_FALSE(Platform::DestroyWindow(m_window));
}

TEST_F(WindowLayerTest, ClassNamesAreUnique) {
    EXPECT_FALSE(Platform::RegisterWindowClass("layer_test", RecordingProcedure));
    EXPECT_FALSE(Platform::RegisterWindowClass("", RecordingProcedure));
    EXPECT_EQ(Platform::CreateAppWindow("no_such_class", "x", 0, 0, 10, 10), nullptr);
}

}  // namespace
