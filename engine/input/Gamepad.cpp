/*
 * Opens attached controllers into four fixed slots and turns their readings into one word of bits
 * per slot. InitializeGamepads enumerates the controllers anew for each slot it reaches, and the
 * callback takes the first one that is not open yet and can be opened. UpdateGamepads then
 * rebuilds the words through BuildGamepadStateWord. GetFirstInputPadNum looks at the stored words,
 * so its answer is as old as the last update.
 */
#include "engine/input/Gamepad.h"


namespace Orvin::Input {

Platform::JoystickDevice g_pad_devices[kGamepadCount] = {};
std::int32_t g_pad_instance_ids[kGamepadCount] = {-1, -1, -1, -1};
std::uint32_t g_pad_states[kGamepadCount] = {};

namespace {

bool g_joystick_system = false;
// The slot EnumGamepadCallback fills; InitializeGamepads must set it before each enumeration.
int g_pad_enum_slot = 0;
GamepadFocusQuery g_window_focus = nullptr;
GamepadFocusQuery g_focus_override = nullptr;

// Returns true to be offered the next controller, after a duplicate or one that does not open, and
// false once the slot is filled.
bool EnumGamepadCallback(const Platform::S_JoystickInstance& instance, void*) {
    for (const std::int32_t opened : g_pad_instance_ids) {
        if (opened == instance.m_instance_id) return true;  // already open in an earlier slot
    }
    Platform::JoystickDevice device = Platform::CreateJoystickDevice(instance.m_instance_id);
    if (device == nullptr) return true;
    g_pad_devices[g_pad_enum_slot] = device;
    g_pad_instance_ids[g_pad_enum_slot] = instance.m_instance_id;
    return false;
}

// With a range of -1000 to 1000, the dead zone of 500 covers half the travel on either side.
bool EnumGamepadAxisCallback(Platform::JoystickDevice device, int axis, void*) {
    return Platform::SetJoystickAxisRange(device, axis, -kPadAxisRange, kPadAxisRange);
}

bool HatIn(std::uint32_t hat, std::uint32_t low, std::uint32_t high) { return hat >= low && hat <= high; }

// The override wins while it is set. With neither query the answer is false, which keeps the state
// words at 0.
bool HasFocus() {
    const GamepadFocusQuery query = g_focus_override != nullptr ? g_focus_override : g_window_focus;
    return query != nullptr && query();
}

}  // namespace

void SetGamepadFocusQuery(GamepadFocusQuery query) { g_focus_override = query; }

void InitializeGamepads(GamepadFocusQuery window_focus) {
    g_window_focus = window_focus;
    if (!Platform::CreateJoystickSystem()) return;
    g_joystick_system = true;
    for (int slot = 0; slot < kGamepadCount; ++slot) {
        g_pad_enum_slot = slot;
        if (g_pad_devices[slot] != nullptr) {
            Platform::ReleaseJoystickDevice(g_pad_devices[slot]);
            g_pad_devices[slot] = nullptr;
        }
        if (!Platform::EnumJoysticks(&EnumGamepadCallback, nullptr)) {
            g_pad_devices[slot] = nullptr;
            return;
        }
        if (g_pad_devices[slot] == nullptr) continue;  // no further controller
        // A controller whose axes cannot be set up ends the set-up here, as the
        // later slots would fare no better.
        if (!Platform::EnumJoystickAxes(g_pad_devices[slot], &EnumGamepadAxisCallback, nullptr)) return;
    }
}

std::uint32_t BuildGamepadStateWord(const Platform::S_JoystickState& state) {
    std::uint32_t word = 0;
    if (state.m_y < -kPadDeadZone) word |= kPadUp;
    if (state.m_y > kPadDeadZone) word |= kPadDown;
    if (state.m_x < -kPadDeadZone) word |= kPadLeft;
    if (state.m_x > kPadDeadZone) word |= kPadRight;
    const std::uint32_t hat = state.m_hat;
    // A low word of 0xFFFF means a centred hat; other values are hundredths of a degree clockwise
    // from up. Up spans the wrap at 0, hence its "or". The shared range ends give exact diagonals
    // two bits: 4500 sets up and right (0x9), 4600 right alone.
    if ((hat & 0xFFFFu) != 0xFFFFu) {
        if (hat >= 31500 || hat <= 4500) word |= kPadUp;
        if (HatIn(hat, 13500, 22500)) word |= kPadDown;
        if (HatIn(hat, 22500, 31500)) word |= kPadLeft;
        if (HatIn(hat, 4500, 13500)) word |= kPadRight;
    }
    for (int i = 0; i < Platform::kJoystickButtonCount; ++i) {
        // Button 0 lands on bit 4 and button 15 on bit 19, clear of the four direction bits.
        if ((state.m_buttons[i] & 0x80) != 0) word |= 1u << (kPadFirstButtonBit + i);
    }
    return word;
}

void UpdateGamepads() {
    // Cleared first, so a slot skipped below reads 0 and not the last frame's input.
    for (std::uint32_t& word : g_pad_states) word = 0;
    // The pads answer only the window in front: in the background every word is 0.
    const bool focused = HasFocus();
    for (int slot = 0; slot < kGamepadCount; ++slot) {
        Platform::JoystickDevice device = g_pad_devices[slot];
        if (device == nullptr) continue;
        if (!focused) {
            Platform::UnacquireJoystick(device);
            continue;
        }
        // Acquired again on every focused update, because the background branch gives the device
        // up; after a failure the next update simply retries.
        if (!Platform::AcquireJoystick(device)) continue;
        Platform::PollJoystick(device);
        Platform::S_JoystickState state;
        if (!Platform::GetJoystickState(device, &state)) continue;
        g_pad_states[slot] = BuildGamepadStateWord(state);
    }
}

void ReleaseGamepads() {
    for (int slot = 0; slot < kGamepadCount; ++slot) {
        if (g_pad_devices[slot] == nullptr) continue;
        Platform::UnacquireJoystick(g_pad_devices[slot]);
        Platform::ReleaseJoystickDevice(g_pad_devices[slot]);
        g_pad_devices[slot] = nullptr;
    }
    // Without this reset the next InitializeGamepads would take the same instances for open ones
    // and skip them.
    for (std::int32_t& id : g_pad_instance_ids) id = -1;
    for (std::uint32_t& word : g_pad_states) word = 0;
    if (g_joystick_system) Platform::ReleaseJoystickSystem();
    g_joystick_system = false;
    g_window_focus = nullptr;
}

int GetFirstInputPadNum() {
    // (1 << 4) - 1 is 0xF, so the mask is 0xFFFFFFF0 and drops the directions.
    const std::uint32_t button_bits = ~((1u << kPadFirstButtonBit) - 1u);
    for (int slot = 0; slot < kGamepadCount; ++slot) {
        if ((g_pad_states[slot] & button_bits) != 0) return slot;
    }
    return -1;
}

}  // namespace Orvin::Input
