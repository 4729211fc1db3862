#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/joystick/Joystick.h"

namespace Platform {

namespace {

constexpr int kMaxAxes = 8;

struct S_AxisRange {
    std::int32_t m_minimum = 0;
    std::int32_t m_maximum = 65535;
};

bool g_system_started = false;

std::uint32_t HatToHundredths(Uint8 hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return kJoystickHatCentred;  // centred, or opposite directions at once
    }
}

}  // namespace

struct S_JoystickDevice {
    SDL_Joystick* m_joystick = nullptr;
    SDL_JoystickID m_instance_id = -1;
    bool m_acquired = false;
    S_AxisRange m_ranges[kMaxAxes];
    // The state is read once a frame: a button that went down since the last
    // poll reads as pressed at the next one, even when it is up again by then.
    std::uint32_t m_pressed_since_poll = 0;
    std::uint32_t m_pressed_at_poll = 0;

    std::int32_t ReadAxis(int axis) const {
        if (axis >= SDL_JoystickNumAxes(m_joystick)) return 0;
        const double raw = static_cast<double>(SDL_JoystickGetAxis(m_joystick, axis)) + 32768.0;
        const S_AxisRange& range = m_ranges[axis];
        const double span = static_cast<double>(range.m_maximum) - range.m_minimum;
        return static_cast<std::int32_t>(range.m_minimum + std::lround(raw * span / 65535.0));
    }

    bool IsPressed(int button) const {
        return SDL_JoystickGetButton(m_joystick, button) != 0 || ((m_pressed_at_poll >> button) & 1u) != 0;
    }
};

namespace {

std::vector<S_JoystickDevice*> g_devices;

void NotePress(const SDL_JoyButtonEvent& press) {
    for (S_JoystickDevice* device : g_devices) {
        if (device->m_instance_id != press.which || !device->m_acquired) continue;
        if (press.button < kJoystickButtonCount) device->m_pressed_since_poll |= 1u << press.button;
    }
}

// SDL tells of a button going down only by an event, queued by
// SDL_JoystickUpdate; taken off the queue right after, every press between two
// polls is counted and none reaches the window's queue. (An event filter would
// see them sooner, but setting one empties the queue, losing what the window
// has not read yet, and takes the place of any other filter.)
void UpdateControllers() {
    SDL_JoystickUpdate();
    SDL_Event events[16];
    int count = 0;
    while ((count = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_JOYAXISMOTION, SDL_JOYBATTERYUPDATED)) > 0) {
        for (int i = 0; i < count; ++i) {
            if (events[i].type == SDL_JOYBUTTONDOWN) NotePress(events[i].jbutton);
        }
    }
}

}  // namespace

bool CreateJoystickSystem() {
    if (g_system_started) return true;
    // The gamepad code applies its own focus rule; SDL must not drop input
    // while no window of its own has the keyboard focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Controllers are read when polled, not whenever the window's queue is.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    // States are read by polling; only the presses are watched.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_EventState(SDL_JOYBUTTONDOWN, SDL_ENABLE);
    g_system_started = true;
    return true;
}

void ReleaseJoystickSystem() {
    if (!g_system_started) return;
    // Also takes the presses not yet polled off the queue.
    SDL_EventState(SDL_JOYBUTTONDOWN, SDL_IGNORE);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    g_system_started = false;
}

bool EnumJoysticks(JoystickEnumCallback callback, void* context) {
    if (!g_system_started) return false;
    const int count = SDL_NumJoysticks();
    if (count < 0) return false;
    for (int i = 0; i < count; ++i) {
        S_JoystickInstance instance;
        instance.m_instance_id = SDL_JoystickGetDeviceInstanceID(i);
        if (instance.m_instance_id < 0) continue;
        if (!callback(instance, context)) break;
    }
    return true;
}

JoystickDevice CreateJoystickDevice(std::int32_t instance_id) {
    if (!g_system_started) return nullptr;
    for (int i = 0, count = SDL_NumJoysticks(); i < count; ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) != instance_id) continue;
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (joystick == nullptr) return nullptr;
        S_JoystickDevice* device = new S_JoystickDevice();
        device->m_joystick = joystick;
        device->m_instance_id = instance_id;
        g_devices.push_back(device);
        return device;
    }
    return nullptr;
}

void ReleaseJoystickDevice(JoystickDevice device) {
    if (device == nullptr) return;
    g_devices.erase(std::remove(g_devices.begin(), g_devices.end(), device), g_devices.end());
    SDL_JoystickClose(device->m_joystick);
    delete device;
}

bool EnumJoystickAxes(JoystickDevice device, JoystickAxisCallback callback, void* context) {
    if (device == nullptr) return false;
    const int count = SDL_JoystickNumAxes(device->m_joystick);
    if (count < 0) return false;
    for (int axis = 0; axis < count && axis < kMaxAxes; ++axis) {
        if (!callback(device, axis, context)) break;
    }
    return true;
}

bool SetJoystickAxisRange(JoystickDevice device, int axis, std::int32_t minimum, std::int32_t maximum) {
    if (device == nullptr || axis < 0 || axis >= kMaxAxes || minimum >= maximum) return false;
    device->m_ranges[axis] = S_AxisRange{minimum, maximum};
    return true;
}

bool AcquireJoystick(JoystickDevice device) {
    if (device == nullptr || !SDL_JoystickGetAttached(device->m_joystick)) return false;
    // What the controller did while not acquired is taken in first, so that no
    // press from then counts at the next poll.
    if (!device->m_acquired) UpdateControllers();
    device->m_acquired = true;
    return true;
}

void UnacquireJoystick(JoystickDevice device) {
    if (device == nullptr) return;
    device->m_acquired = false;
    device->m_pressed_since_poll = 0;
    device->m_pressed_at_poll = 0;
}

void PollJoystick(JoystickDevice device) {
    if (device == nullptr) return;
    UpdateControllers();
    device->m_pressed_at_poll = device->m_pressed_since_poll;
    device->m_pressed_since_poll = 0;
}

bool GetJoystickState(JoystickDevice device, S_JoystickState* state) {
    if (device == nullptr || state == nullptr || !device->m_acquired) return false;
    SDL_Joystick* joystick = device->m_joystick;
    if (!SDL_JoystickGetAttached(joystick)) return false;
    S_JoystickState reading;
    reading.m_x = device->ReadAxis(0);
    reading.m_y = device->ReadAxis(1);
    if (SDL_JoystickNumHats(joystick) > 0) reading.m_hat = HatToHundredths(SDL_JoystickGetHat(joystick, 0));
    const int buttons = SDL_JoystickNumButtons(joystick);
    for (int i = 0; i < kJoystickButtonCount && i < buttons; ++i) {
        reading.m_buttons[i] = device->IsPressed(i) ? 0x80 : 0;
    }
    *state = reading;
    return true;
}

}  // namespace Platform
