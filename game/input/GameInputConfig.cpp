/*
 * Translates gamepad bits and keyboard keys into game actions and counts how long each action is
 * held. Each frame the caller stores the pad bits and then calls UpdateHoldFrames, which asks
 * IsInput about every action. Pad masks and keys are separate tables, reassigned through the same
 * exchange rules in AssignKey; only the pad masks are saved and loaded.
 */
#include "game/input/GameInputConfig.h"

#include "platform/window/Window.h"

namespace Game::Input {

namespace {

// Gamepad state-word bits (directions, then button n at bit n + 4) and the
// virtual-key codes of the default assignment.
constexpr std::uint32_t kDefaultPad[C_GameInputConfig::kActionCount] = {
    1, 2, 4, 8, 128, 64, 256, 16, 512, 32, 16, 2048,
};
// The arrow keys come first, and 27 is Escape. 'Z' serves both ATTACK and DECIDE, and 'X' both
// JUMP and CANCEL, since the play actions and the menu pair may share a key.
constexpr std::int32_t kDefaultKeys[C_GameInputConfig::kActionCount] = {
    38, 40, 37, 39, 'Z', 'V', 'A', 'X', 'C', 'Z', 'X', 27,
};

constexpr int kLastPlayAction = GAME_INPUT_ASSULT;

}  // namespace

C_GameInputConfig::C_GameInputConfig() { SetDefaultConfig(); }

// The sign bit of the key state means down; the low bit is only the toggle state, so testing for
// non-zero would be wrong.
bool C_GameInputConfig::IsKeyDown(std::int32_t virtual_key) { return Platform::GetKeyState(virtual_key) < 0; }

C_GameInputConfig& C_GameInputConfig::GetInstance() {
    static C_GameInputConfig instance;
    return instance;
}

// Written as tables: replaying the default assignments through the exchange
// rules does not restore them from every state.
void C_GameInputConfig::SetDefaultConfig() {
    for (int i = 0; i < kActionCount; ++i) {
        m_pad_config[i] = kDefaultPad[i];
        m_key_config[i] = kDefaultKeys[i];
    }
}

// Every action holding the value gets the old PAUSE value, in both groups. With the default keys,
// giving 'Z' to PAUSE moves ATTACK and DECIDE to 27.
template <class T>
void C_GameInputConfig::AssignPauseKey(T (&table)[kActionCount], T value) {
    const T old_pause = table[GAME_INPUT_PAUSE];
    for (T& entry : table) {
        if (entry == value) entry = old_pause;
    }
    table[GAME_INPUT_PAUSE] = value;
}

template <class T>
void C_GameInputConfig::AssignKey(T (&table)[kActionCount], int action, T value) {
    if (!IsAction(action)) return;
    if (action == GAME_INPUT_PAUSE) {
        AssignPauseKey(table, value);
        return;
    }
    const T old_value = table[action];
    if (action <= kLastPlayAction) {
        for (int j = 0; j <= kLastPlayAction; ++j) {
            if (table[j] == value) table[j] = old_value;
        }
    } else {
        const int partner = action == GAME_INPUT_DECIDE ? GAME_INPUT_CANCEL : GAME_INPUT_DECIDE;
        if (table[partner] == value) table[partner] = old_value;
    }
    // The value was the PAUSE key, so PAUSE takes the action's old one. Giving 27 to ATTACK by
    // default makes PAUSE 'Z', and DECIDE, which also held 'Z', becomes 27.
    if (table[GAME_INPUT_PAUSE] == value) AssignPauseKey(table, old_value);
    table[action] = value;
}

void C_GameInputConfig::AssignPadKey(int action, std::uint32_t mask) { AssignKey(m_pad_config, action, mask); }

void C_GameInputConfig::AssignKeyboardKey(int action, std::int32_t virtual_key) {
    AssignKey(m_key_config, action, virtual_key);
}

std::uint32_t C_GameInputConfig::GetPadConfig(int action) const {
    return IsAction(action) ? m_pad_config[action] : 0;
}

std::int32_t C_GameInputConfig::GetKeyConfig(int action) const {
    return IsAction(action) ? m_key_config[action] : 0;
}

std::int32_t C_GameInputConfig::GetHoldFrames(int action) const {
    return IsAction(action) ? m_hold_frames[action] : 0;
}

bool C_GameInputConfig::IsInput(int action) const {
    if (!IsAction(action)) return false;
    // The pad side uses the bits stored for this frame, while the key is queried at the moment of
    // the call.
    return (m_pad_config[action] & m_pad_bits) != 0 || IsKeyDown(m_key_config[action]);
}

void C_GameInputConfig::SetActivePad(int pad) {
    if (pad >= 0 && pad < kPadCount) m_active_pad = pad;
}

void C_GameInputConfig::UpdateHoldFrames() {
    for (int i = 0; i < kActionCount; ++i) {
        // Counted in unsigned arithmetic so that an endless hold wraps instead of overflowing.
        const std::uint32_t held = static_cast<std::uint32_t>(m_hold_frames[i]) + 1u;
        // The first frame an action is down gives 1, so 1 marks a new press.
        m_hold_frames[i] = IsInput(i) ? static_cast<std::int32_t>(held) : 0;
    }
}

bool C_GameInputConfig::SaveConfig() const { return m_config_file.Save(m_pad_config, kActionCount); }

bool C_GameInputConfig::LoadConfig() {
    if (m_config_file.Load(m_pad_config, kActionCount) == Orvin::File::C_SavedWordsFile::eLoadResult::LOADED) {
        return true;
    }
    // Only the pad masks go back to their defaults; unlike SetDefaultConfig, this leaves the keys
    // alone.
    for (int i = 0; i < kActionCount; ++i) m_pad_config[i] = kDefaultPad[i];
    return false;
}

}  // namespace Game::Input
