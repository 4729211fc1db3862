#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/input/Gamepad.h"
#include "platform/joystick/JoystickTesting.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTesting.h"

using namespace Orvin::Input;

namespace {

constexpr std::uint32_t Button(int i) { return 1u << (4 + i); }

Platform::S_JoystickState Reading(std::int32_t x, std::int32_t y, std::uint32_t hat,
                                  std::initializer_list<int> pressed = {}) {
    Platform::S_JoystickState state;
    state.m_x = x;
    state.m_y = y;
    state.m_hat = hat;
    for (int b : pressed) state.m_buttons[b] = 0x80;
    return state;
}

TEST(GamepadWord, BuiltFromAxesHatAndButtons) {
    const std::uint32_t centred = Platform::kJoystickHatCentred;
    struct Case {
        const char* what;
        Platform::S_JoystickState state;
        std::uint32_t word;
    } cases[] = {
        {"at rest", Reading(0, 0, centred), 0},
        {"y at -500 is inside the dead zone", Reading(0, -500, centred), 0},
        {"y at -501", Reading(0, -501, centred), kPadUp},
        {"y at 501", Reading(0, 501, centred), kPadDown},
        {"x at -501 and 500", Reading(-501, 500, centred), kPadLeft},
        {"x at 1000", Reading(1000, 0, centred), kPadRight},
        {"hat north", Reading(0, 0, 0), kPadUp},
        {"hat 4500 is up and right", Reading(0, 0, 4500), kPadUp | kPadRight},
        {"hat 9000", Reading(0, 0, 9000), kPadRight},
        {"hat 13500 is right and down", Reading(0, 0, 13500), kPadRight | kPadDown},
        {"hat 22500 is down and left", Reading(0, 0, 22500), kPadDown | kPadLeft},
        {"hat 31500 is left and up", Reading(0, 0, 31500), kPadLeft | kPadUp},
        {"hat 4501", Reading(0, 0, 4501), kPadRight},
        {"centred in the low 16 bits only", Reading(0, 0, 0x0000FFFF), 0},
        {"buttons 0 and 15", Reading(0, 0, centred, {0, 15}), Button(0) | Button(15)},
        {"everything", Reading(-1000, 1000, 22500, {3}), kPadLeft | kPadDown | Button(3)},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildGamepadStateWord(c.state), c.word) << c.what;

    Platform::S_JoystickState low_bits = Reading(0, 0, centred);
    low_bits.m_buttons[2] = 0x7F;  // only the high bit means pressed
    EXPECT_EQ(BuildGamepadStateWord(low_bits), 0u);
}

bool g_focus = true;
bool TestFocus() { return g_focus; }

class GamepadDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_focus = true;
        SetGamepadFocusQuery(&TestFocus);
    }
    void TearDown() override {
        ReleaseGamepads();
        Platform::Testing::DetachAllVirtualJoysticks();
        SetGamepadFocusQuery(nullptr);
    }
    static std::int32_t ReadY(int slot) {
        Platform::S_JoystickState state;
        EXPECT_TRUE(Platform::AcquireJoystick(g_pad_devices[slot]));
        Platform::PollJoystick(g_pad_devices[slot]);
        EXPECT_TRUE(Platform::GetJoystickState(g_pad_devices[slot], &state));
        return state.m_y;
    }
};

TEST_F(GamepadDeviceTest, NoControllerReadsZero) {
    InitializeGamepads();
    UpdateGamepads();
    for (int slot = 0; slot < kGamepadCount; ++slot) {
        EXPECT_EQ(g_pad_devices[slot], nullptr);
        EXPECT_EQ(g_pad_states[slot], 0u);
    }
    EXPECT_EQ(GetFirstInputPadNum(), -1);
}

TEST_F(GamepadDeviceTest, VirtualControllersEndToEnd) {
    using namespace Platform::Testing;
    int pads[5];
    for (int& pad : pads) {
        pad = AttachVirtualJoystick(2, 16, 1);  // five of one model
        ASSERT_GE(pad, 0);
    }
    InitializeGamepads();
    // Four slots, four different controllers.
    for (int slot = 0; slot < kGamepadCount; ++slot) {
        ASSERT_NE(g_pad_devices[slot], nullptr) << slot;
        for (int other = 0; other < slot; ++other) EXPECT_NE(g_pad_instance_ids[slot], g_pad_instance_ids[other]);
    }

    // Raw stick values reach the word builder scaled to -1000 … 1000.
    ASSERT_TRUE(SetVirtualJoystickAxis(pads[0], 1, -32768));
    EXPECT_EQ(ReadY(0), -1000);
    ASSERT_TRUE(SetVirtualJoystickAxis(pads[0], 1, 32767));
    EXPECT_EQ(ReadY(0), 1000);
    ASSERT_TRUE(SetVirtualJoystickAxis(pads[0], 1, -16384));
    EXPECT_EQ(ReadY(0), -500);
    UpdateGamepads();
    EXPECT_EQ(g_pad_states[0], 0u);
    ASSERT_TRUE(SetVirtualJoystickAxis(pads[0], 1, -16420));
    EXPECT_EQ(ReadY(0), -501);

    ASSERT_TRUE(SetVirtualJoystickHat(pads[1], 0, 2 | 1));  // right and up
    ASSERT_TRUE(SetVirtualJoystickButton(pads[1], 3, true));
    ASSERT_TRUE(SetVirtualJoystickButton(pads[2], 15, true));
    UpdateGamepads();
    EXPECT_EQ(g_pad_states[0], kPadUp);
    EXPECT_EQ(g_pad_states[1], kPadUp | kPadRight | Button(3));
    EXPECT_EQ(g_pad_states[2], Button(15));
    EXPECT_EQ(g_pad_states[3], 0u);
    // A direction alone does not count; the lowest pad with a button does.
    EXPECT_EQ(GetFirstInputPadNum(), 1);
    ASSERT_TRUE(SetVirtualJoystickButton(pads[0], 0, true));
    UpdateGamepads();
    EXPECT_EQ(GetFirstInputPadNum(), 0);

    // In the background every word is 0; back in front they read again.
    g_focus = false;
    UpdateGamepads();
    for (std::uint32_t word : g_pad_states) EXPECT_EQ(word, 0u);
    EXPECT_EQ(GetFirstInputPadNum(), -1);
    g_focus = true;
    UpdateGamepads();
    EXPECT_EQ(g_pad_states[1], kPadUp | kPadRight | Button(3));

    // An unplugged controller reads 0; the others go on.
    ASSERT_TRUE(DetachVirtualJoystick(pads[1]));
    UpdateGamepads();
    EXPECT_EQ(g_pad_states[1], 0u);
    EXPECT_EQ(g_pad_states[2], Button(15));

    // Without a main window nothing has the focus: every word is 0.
    SetGamepadFocusQuery(nullptr);
    UpdateGamepads();
    for (std::uint32_t word : g_pad_states) EXPECT_EQ(word, 0u);

    ReleaseGamepads();
    for (int slot = 0; slot < kGamepadCount; ++slot) EXPECT_EQ(g_pad_devices[slot], nullptr);
}

// The pads are polled once a frame: a button pressed since the last poll reads
// as pressed at the next even when it was let go before it.
TEST_F(GamepadDeviceTest, APressBetweenTwoPollsCountsAtTheNext) {
    using namespace Platform::Testing;
    const int pads[2] = {AttachVirtualJoystick(2, 16, 1), AttachVirtualJoystick(2, 16, 1)};
    ASSERT_GE(pads[0], 0);
    ASSERT_GE(pads[1], 0);
    InitializeGamepads();
    UpdateGamepads();
    struct {
        const char* m_what;
        int m_slot;
        std::vector<const char*> m_frames;  // per frame, button 2's changes: d down, u up
        const char* m_down;                 // per frame, whether the word has button 2
    } const cases[] = {
        {"tap between two polls", 0, {"du", ""}, "10"},
        {"two taps between two polls", 0, {"dudu", ""}, "10"},
        {"held over polls", 0, {"d", "", "", "u", ""}, "11100"},
        {"let go and pressed again between polls", 0, {"d", "ud", "", "u"}, "1110"},
        {"tap on the pad polled second", 1, {"du", ""}, "10"},
    };
    for (const auto& c : cases) {
        std::string read;
        for (const char* changes : c.m_frames) {
            for (const char* e = changes; *e != '\0'; ++e) {
                ASSERT_TRUE(SetVirtualJoystickButton(pads[c.m_slot], 2, *e == 'd'));
            }
            UpdateGamepads();
            read += (g_pad_states[c.m_slot] & Button(2)) != 0 ? '1' : '0';
            EXPECT_EQ(g_pad_states[1 - c.m_slot], 0u) << c.m_what;
        }
        EXPECT_EQ(read, c.m_down) << c.m_what;
    }

    // A tap while the window is in the background is not carried to the front.
    g_focus = false;
    UpdateGamepads();
    ASSERT_TRUE(SetVirtualJoystickButton(pads[0], 2, true));
    ASSERT_TRUE(SetVirtualJoystickButton(pads[0], 2, false));
    g_focus = true;
    UpdateGamepads();
    EXPECT_EQ(g_pad_states[0], 0u);

    // Nor is one just before the focus is lost: pad 0 tapped after its own poll
    // and before pad 1's, as within one frame's polls.
    ASSERT_TRUE(SetVirtualJoystickButton(pads[0], 2, true));
    ASSERT_TRUE(SetVirtualJoystickButton(pads[0], 2, false));
    Platform::PollJoystick(g_pad_devices[1]);
    g_focus = false;
    UpdateGamepads();
    g_focus = true;
    UpdateGamepads();
    EXPECT_EQ(g_pad_states[0], 0u);
}

// Presses wait in a queue of the windowing system, read in batches; however
// many come between two polls, every one counts at the next, none a frame late.
TEST_F(GamepadDeviceTest, EveryPressBetweenTwoPollsCountsAtTheNext) {
    using namespace Platform::Testing;
    const int pad = AttachVirtualJoystick(2, 16, 1);
    ASSERT_GE(pad, 0);
    InitializeGamepads();
    UpdateGamepads();
    for (const int taps_before : {15, 16, 17, 31, 32, 47, 100}) {
        SCOPED_TRACE(std::to_string(taps_before) + " taps of button 0, then one of button 7");
        for (int i = 0; i < taps_before; ++i) {
            ASSERT_TRUE(SetVirtualJoystickButton(pad, 0, true));
            ASSERT_TRUE(SetVirtualJoystickButton(pad, 0, false));
        }
        ASSERT_TRUE(SetVirtualJoystickButton(pad, 7, true));
        ASSERT_TRUE(SetVirtualJoystickButton(pad, 7, false));
        UpdateGamepads();
        EXPECT_EQ(g_pad_states[0], Button(0) | Button(7));
        UpdateGamepads();
        EXPECT_EQ(g_pad_states[0], 0u);
    }
}

std::vector<Platform::S_WindowMessage> g_delivered;

Platform::MessageResult Deliver(Platform::WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                std::intptr_t lparam) {
    Platform::S_WindowMessage delivered;
    delivered.m_window = window;
    delivered.m_message = message;
    delivered.m_wparam = wparam;
    g_delivered.push_back(delivered);
    return Platform::DefaultWindowProcedure(window, message, wparam, lparam);
}

// The pads and the window share one queue of the windowing system: the pads'
// set-up and release lose none of the window's messages, and the window gets
// none of the pads' presses.
class GamepadWindowTest : public GamepadDeviceTest {
protected:
    void SetUp() override {
        GamepadDeviceTest::SetUp();
        ASSERT_TRUE(Platform::RegisterWindowClass("pad_test", Deliver));
        m_window = Platform::CreateAppWindow("pad_test", "pad test", 0, 0, 320, 200);
        ASSERT_NE(m_window, nullptr);
        Pump();
        g_delivered.clear();
    }
    void TearDown() override {
        GamepadDeviceTest::TearDown();
        Platform::ReleaseWindows();
    }
    // Every waiting message, as the frame loop takes them; how many there were.
    static int Pump() {
        int taken = 0;
        Platform::S_WindowMessage message;
        while (Platform::PeekMessage(&message)) {
            Platform::DispatchMessage(message);
            ++taken;
        }
        return taken;
    }
    void PostStartUpInput() {
        ASSERT_TRUE(Platform::Testing::PostKeyEvent(m_window, 'Z', true));
        Platform::Testing::PostCloseRequest(m_window);
    }
    void ExpectStartUpInput() {
        ASSERT_EQ(g_delivered.size(), 3u);  // the key, the close request and the destruction it leads to
        EXPECT_EQ(g_delivered[0].m_message, Platform::WINDOW_MESSAGE_KEY_DOWN);
        EXPECT_EQ(g_delivered[0].m_wparam, static_cast<std::uintptr_t>('Z'));
        EXPECT_EQ(g_delivered[1].m_message, Platform::WINDOW_MESSAGE_CLOSE);
        EXPECT_LT(Platform::GetKeyState('Z'), 0);
    }

    Platform::WindowHandle m_window = nullptr;
};

TEST_F(GamepadWindowTest, MessagesQueuedBeforeTheSetUpAreReadAfterIt) {
    ASSERT_GE(Platform::Testing::AttachVirtualJoystick(2, 16, 1), 0);
    PostStartUpInput();
    InitializeGamepads();
    UpdateGamepads();
    Pump();
    ExpectStartUpInput();
}

TEST_F(GamepadWindowTest, MessagesQueuedBeforeTheReleaseAreReadAfterIt) {
    ASSERT_GE(Platform::Testing::AttachVirtualJoystick(2, 16, 1), 0);
    InitializeGamepads();
    UpdateGamepads();
    PostStartUpInput();
    ReleaseGamepads();
    Pump();
    ExpectStartUpInput();
}

TEST_F(GamepadWindowTest, APadsPressesNeverReachTheWindow) {
    using namespace Platform::Testing;
    const int pad = AttachVirtualJoystick(2, 16, 1);
    ASSERT_GE(pad, 0);
    InitializeGamepads();
    UpdateGamepads();
    std::string read;
    std::string many_taps;
    for (int i = 0; i < 40; ++i) many_taps += "du";
    for (const char* changes : {"du", "d", "", "u", "dudu", many_taps.c_str(), ""}) {
        for (const char* e = changes; *e != '\0'; ++e) ASSERT_TRUE(SetVirtualJoystickButton(pad, 5, *e == 'd'));
        ASSERT_TRUE(SetVirtualJoystickAxis(pad, 0, 32767));
        ASSERT_TRUE(SetVirtualJoystickHat(pad, 0, 4));
        UpdateGamepads();
        read += (g_pad_states[0] & Button(5)) != 0 ? '1' : '0';
        EXPECT_EQ(Pump(), 0) << "after the frame of \"" << changes << "\"";
        ASSERT_TRUE(SetVirtualJoystickAxis(pad, 0, 0));
        ASSERT_TRUE(SetVirtualJoystickHat(pad, 0, 0));
    }
    EXPECT_EQ(read, "1110110");
    // Not even those not yet polled when the pads are released.
    ASSERT_TRUE(SetVirtualJoystickButton(pad, 5, true));
    ReleaseGamepads();
    EXPECT_EQ(Pump(), 0);
}

}  // namespace
