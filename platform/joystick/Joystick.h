#pragma once

#include <cstdint>

// Game controllers in the shape the gamepad code expects of a desktop input
// system: enumerate the attached controllers, open one by instance, give its
// axes a range, acquire it, poll it and read a state record of scaled axes,
// the first point-of-view hat and the button bytes.
namespace Platform {

struct S_JoystickDevice;
using JoystickDevice = S_JoystickDevice*;

// One attached controller. The instance id tells two controllers of the same
// model apart; it is never reused while the program runs.
struct S_JoystickInstance {
    std::int32_t m_instance_id = -1;
};

constexpr int kJoystickButtonCount = 16;
// The hat value when it is centred (or the controller has none).
constexpr std::uint32_t kJoystickHatCentred = 0xFFFFFFFFu;

// One reading of a controller.
struct S_JoystickState {
    std::int32_t m_x = 0;                         // in the range set for axis 0
    std::int32_t m_y = 0;                         // in the range set for axis 1
    std::uint32_t m_hat = kJoystickHatCentred;    // hundredths of a degree clockwise from north
    std::uint8_t m_buttons[kJoystickButtonCount] = {};  // high bit set while pressed
};

// Starts the controller system; false when it cannot start.
bool CreateJoystickSystem();
void ReleaseJoystickSystem();

// Calls back for each attached controller in order until the callback returns
// false. False when the controllers cannot be listed.
using JoystickEnumCallback = bool (*)(const S_JoystickInstance& instance, void* context);
bool EnumJoysticks(JoystickEnumCallback callback, void* context);

// Opens the controller of that instance; null on failure.
JoystickDevice CreateJoystickDevice(std::int32_t instance_id);
void ReleaseJoystickDevice(JoystickDevice device);

// Calls back with the index of each axis until the callback returns false.
using JoystickAxisCallback = bool (*)(JoystickDevice device, int axis, void* context);
bool EnumJoystickAxes(JoystickDevice device, JoystickAxisCallback callback, void* context);

// Readings of the axis are scaled linearly to minimum … maximum from then on
// (0 … 65535 until set).
bool SetJoystickAxisRange(JoystickDevice device, int axis, std::int32_t minimum, std::int32_t maximum);

// Acquiring fails once the controller is gone.
bool AcquireJoystick(JoystickDevice device);
void UnacquireJoystick(JoystickDevice device);
// Takes in the controllers' latest input.
void PollJoystick(JoystickDevice device);
// False when the controller is not acquired or gone. A button that went down
// while acquired since the poll before the last reads as pressed, even when it
// was let go before the last poll: a tap between two polls is still a press.
bool GetJoystickState(JoystickDevice device, S_JoystickState* state);

}  // namespace Platform
