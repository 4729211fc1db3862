#pragma once

#include <cstdint>

#include "platform/joystick/Joystick.h"

namespace Orvin::Input {

constexpr int kGamepadCount = 4;

// State word bits of one pad.
constexpr std::uint32_t kPadUp = 1u << 0;
constexpr std::uint32_t kPadDown = 1u << 1;
constexpr std::uint32_t kPadLeft = 1u << 2;
constexpr std::uint32_t kPadRight = 1u << 3;
constexpr int kPadFirstButtonBit = 4;
constexpr std::int32_t kPadAxisRange = 1000;
constexpr std::int32_t kPadDeadZone = 500;

// The controllers opened into the four slots (null for an empty slot), the
// instances they were opened from (-1 for slots never filled) and the state
// word of each slot, rewritten every frame (0 for an empty or unusable slot).
extern Platform::JoystickDevice g_pad_devices[kGamepadCount];
extern std::int32_t g_pad_instance_ids[kGamepadCount];
extern std::uint32_t g_pad_states[kGamepadCount];

// Whether the window the pads serve has the input focus.
using GamepadFocusQuery = bool (*)();

// Opens up to four controllers attached now; later ones are never seen. The
// query tells whether the window they serve is in front (null: never).
void InitializeGamepads(GamepadFocusQuery window_focus = nullptr);
// Reads every pad into its state word; all words are 0 while the window does
// not have the input focus.
void UpdateGamepads();
void ReleaseGamepads();

// The state word of one reading: directions from the axes (strictly beyond the
// dead zone) and from the hat (ranges include both ends), buttons 0-15.
std::uint32_t BuildGamepadStateWord(const Platform::S_JoystickState& state);

// The index of the first pad with any button down (directions do not count),
// or -1 when none has.
int GetFirstInputPadNum();

// Takes the place of the window's focus query while set (null: the window's
// again): for tests under a video driver whose windows never get the focus.
void SetGamepadFocusQuery(GamepadFocusQuery query);

}  // namespace Orvin::Input
