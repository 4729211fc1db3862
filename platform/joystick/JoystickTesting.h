#pragma once

#include <cstdint>

// Virtual controllers that tests attach and drive as a user would drive a real one.
namespace Platform::Testing {

// Attaches a controller with that many axes, buttons and hats; its index for
// the calls below, -1 on failure. Every controller of the same counts is the
// same model.
int AttachVirtualJoystick(int axes, int buttons, int hats);
// Raw values: axis -32768 … 32767; hat as the direction bits up 1, right 2,
// down 4, left 8. Each change is handed to the controller system at once and
// waits there until the controllers are next read, as a real controller's does,
// so a press and its release between two polls are both seen.
bool SetVirtualJoystickAxis(int joystick, int axis, std::int16_t value);
bool SetVirtualJoystickButton(int joystick, int button, bool pressed);
bool SetVirtualJoystickHat(int joystick, int hat, std::uint8_t directions);
// Unplugs it.
bool DetachVirtualJoystick(int joystick);
// Unplugs every controller attached here.
void DetachAllVirtualJoysticks();

}  // namespace Platform::Testing
