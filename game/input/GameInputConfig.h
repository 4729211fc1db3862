#pragma once

#include <cstdint>

#include "engine/file/SavedWords.h"

namespace Game::Input {

// The game actions. For the assignment rules they form three groups: the play
// actions UP to ASSULT, the menu pair DECIDE and CANCEL, and PAUSE on its own.
enum eGameInput : int {
    GAME_INPUT_UP = 0,
    GAME_INPUT_DOWN = 1,
    GAME_INPUT_LEFT = 2,
    GAME_INPUT_RIGHT = 3,
    GAME_INPUT_ATTACK = 4,
    GAME_INPUT_EXTRA = 5,
    GAME_INPUT_SPECIAL = 6,
    GAME_INPUT_JUMP = 7,
    GAME_INPUT_ASSULT = 8,
    GAME_INPUT_DECIDE = 9,
    GAME_INPUT_CANCEL = 10,
    GAME_INPUT_PAUSE = 11,
    GAME_INPUT_KEY_MAX_SIZE = 12,
};

// Which gamepad bits and which keyboard key trigger each game action, and how
// many consecutive frames each action has been held. Only the gamepad masks are
// kept across runs, in the file "config" (twelve 32-bit little-endian masks in
// action order); every run starts with the default keys.
//
// Indexes come from scripts: an action outside 0-11 or a pad outside 0-3 has no
// effect and reads as 0 or false.
class C_GameInputConfig {
public:
    static constexpr int kActionCount = GAME_INPUT_KEY_MAX_SIZE;
    static constexpr int kPadCount = 4;
    static constexpr std::uint32_t kConfigFileSize = kActionCount * 4;
    static constexpr const char* kConfigFileName = "config";

    // Starts with the default assignment, no held action, pad 0 active.
    C_GameInputConfig();

    // The game's one instance, made on first use.
    static C_GameInputConfig& GetInstance();

    // Writes the default pad and key tables.
    void SetDefaultConfig();

    // Assign one action's pad mask or key under the exchange rules: within the
    // play actions and within the menu pair a value taken from another action
    // hands that action the old value, and no other action keeps the PAUSE value.
    void AssignPadKey(int action, std::uint32_t mask);
    void AssignKeyboardKey(int action, std::int32_t virtual_key);

    std::uint32_t GetPadConfig(int action) const;
    std::int32_t GetKeyConfig(int action) const;
    std::int32_t GetHoldFrames(int action) const;
    // The action is down now: its mask shares a bit with this frame's pad bits,
    // or its key is down.
    bool IsInput(int action) const;

    // The keyboard's key state: the key with this virtual-key code is down now.
    static bool IsKeyDown(std::int32_t virtual_key);

    void SetPadBits(std::uint32_t bits) { m_pad_bits = bits; }
    std::uint32_t GetPadBits() const { return m_pad_bits; }
    void SetActivePad(int pad);
    int GetActivePad() const { return m_active_pad; }

    // Once per frame, after the pad bits of the active pad are set: each held
    // action counts one more frame (wrapping), each released one drops to 0.
    void UpdateHoldFrames();

    // "config" is replaced whole through a temporary file, so a save cut short
    // leaves the previous file as it was (in place where no temporary file can
    // be made); false, and the file is left as it is, when it could not be read
    // at load, is read-only or could not be written. Safe to call at any moment
    // and any number of times.
    bool SaveConfig() const;
    // Copies the bytes the file holds over the pad masks from the start (the
    // rest keep their values); false, with the default pad masks, when there is
    // no file or it could not be read. The keys are never loaded.
    bool LoadConfig();

private:
    template <class T>
    static void AssignKey(T (&table)[kActionCount], int action, T value);
    template <class T>
    static void AssignPauseKey(T (&table)[kActionCount], T value);
    static bool IsAction(int action) { return action >= 0 && action < kActionCount; }

    std::uint32_t m_pad_config[kActionCount] = {};
    std::int32_t m_key_config[kActionCount] = {};
    std::int32_t m_hold_frames[kActionCount] = {};
    std::uint32_t m_pad_bits = 0;
    std::int32_t m_active_pad = 0;
    Orvin::File::C_SavedWordsFile m_config_file{kConfigFileName};
};

}  // namespace Game::Input
