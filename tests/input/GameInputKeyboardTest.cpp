/*
 * Checks that an action counts as held while either its key or its pad bit is down, and that it
 * can be moved to another key. Key events are posted to a real window and dispatched before the
 * config counts a frame, so each UpdateHoldFrames call sees the key state of that moment.
 */
#include <gtest/gtest.h>

#include "game/input/GameInputConfig.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTesting.h"

using namespace Game::Input;

namespace {

// The keyboard side of the actions, read through the key state that a window's
// key messages leave.
class GameInputKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::RegisterWindowClass("input_test", Platform::DefaultWindowProcedure));
        m_window = Platform::CreateAppWindow("input_test", "input test", 0, 0, 320, 200);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override { Platform::ReleaseWindows(); }

    // Drains the queue before returning, so the key change has been handled by the next
    // UpdateHoldFrames.
    void Key(int code, bool down) {
        ASSERT_TRUE(Platform::Testing::PostKeyEvent(m_window, code, down));
        Platform::S_WindowMessage message;
        while (Platform::PeekMessage(&message)) Platform::DispatchMessage(message);
    }

    Platform::WindowHandle m_window = nullptr;
};

TEST_F(GameInputKeyboardTest, KeysAndPadBitsCountTogether) {
    C_GameInputConfig config;
    Key('Z', true);  // ATTACK and DECIDE
    config.UpdateHoldFrames();
    config.SetPadBits(128);  // ATTACK's pad bit as well
    config.UpdateHoldFrames();
    Key('Z', false);
    config.UpdateHoldFrames();  // still held on the pad
    // ATTACK runs 1, 2, 3 without a break as the key hands over to the pad; DECIDE reaches 2 and
    // drops to 0 with the key.
    EXPECT_EQ(config.GetHoldFrames(GAME_INPUT_ATTACK), 3);
    EXPECT_EQ(config.GetHoldFrames(GAME_INPUT_DECIDE), 0);
    EXPECT_TRUE(config.IsInput(GAME_INPUT_ATTACK));
    EXPECT_FALSE(config.IsInput(GAME_INPUT_DECIDE));

    config.SetPadBits(0);
    config.AssignKeyboardKey(GAME_INPUT_JUMP, 'Q');
    Key('Q', true);
    config.UpdateHoldFrames();
    EXPECT_EQ(config.GetHoldFrames(GAME_INPUT_ATTACK), 0);
    EXPECT_EQ(config.GetHoldFrames(GAME_INPUT_JUMP), 1);
    EXPECT_TRUE(config.IsInput(GAME_INPUT_JUMP));
    EXPECT_FALSE(config.IsInput(GAME_INPUT_CANCEL));  // keeps X
    Key('Q', false);
}

}  // namespace
