/*
 * Maps SDL keys to virtual-key codes and keeps their state in two tables indexed by slot. A slot
 * stands for one SDL key: the named keys come first, then the digits, then the letters. SetKeyDown
 * writes the tables, IsVirtualKeyDown reads both, and EndKeyFrame clears just the presses of the
 * frame, so held keys stay down.
 */
#include "platform/window/SdlKeyboard.h"

#include <array>
#include <cstddef>

namespace Platform::Keyboard {

namespace {

struct S_KeyMapping {
    SDL_Keycode m_key;
    int m_virtual_key;
};

// Order matters where keys share a code: SdlKeyFromVirtualKey takes the first match, so 13 gives
// SDLK_RETURN and 16 gives SDLK_LSHIFT.
constexpr S_KeyMapping kNamedKeys[] = {
    {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},      {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_LSHIFT, 16},
    {SDLK_RSHIFT, 16},   {SDLK_LCTRL, 17},   {SDLK_RCTRL, 17},  {SDLK_LALT, 18},     {SDLK_RALT, 18},
    {SDLK_ESCAPE, 27},   {SDLK_SPACE, 32},   {SDLK_LEFT, 37},   {SDLK_UP, 38},       {SDLK_RIGHT, 39},
    {SDLK_DOWN, 40},
};
constexpr std::size_t kNamedKeyCount = sizeof(kNamedKeys) / sizeof(kNamedKeys[0]);
constexpr std::size_t kDigitCount = 10;   // '0'..'9' -> 48..57
constexpr std::size_t kLetterCount = 26;  // 'a'..'z' -> 65..90
// 16 named keys, 10 digits and 26 letters make 52 slots; 52 itself means no slot.
constexpr std::size_t kKeyCount = kNamedKeyCount + kDigitCount + kLetterCount;

// Slot of a key in the down-state table, or kKeyCount.
std::size_t SlotOfKey(SDL_Keycode key) {
    if (key >= SDLK_0 && key <= SDLK_9) return kNamedKeyCount + static_cast<std::size_t>(key - SDLK_0);
    // SDLK_c lands in slot 16 + 10 + 2 = 28, which VirtualKeyOfSlot turns into 65 + 2 = 67.
    if (key >= SDLK_a && key <= SDLK_z) return kNamedKeyCount + kDigitCount + static_cast<std::size_t>(key - SDLK_a);
    for (std::size_t i = 0; i < kNamedKeyCount; ++i) {
        if (kNamedKeys[i].m_key == key) return i;
    }
    return kKeyCount;
}

// Inverse of SlotOfKey; the slot must be below kKeyCount, as nothing here checks it.
SDL_Keycode KeyOfSlot(std::size_t slot) {
    if (slot < kNamedKeyCount) return kNamedKeys[slot].m_key;
    if (slot < kNamedKeyCount + kDigitCount) return SDLK_0 + static_cast<SDL_Keycode>(slot - kNamedKeyCount);
    return SDLK_a + static_cast<SDL_Keycode>(slot - kNamedKeyCount - kDigitCount);
}

int VirtualKeyOfSlot(std::size_t slot) {
    if (slot < kNamedKeyCount) return kNamedKeys[slot].m_virtual_key;
    if (slot < kNamedKeyCount + kDigitCount) return 48 + static_cast<int>(slot - kNamedKeyCount);
    return 65 + static_cast<int>(slot - kNamedKeyCount - kDigitCount);
}

// Kept per SDL key and not per code, so releasing one Shift while the other is held leaves code 16
// down.
std::array<bool, kKeyCount> g_key_down{};
// Went down since the last frame ended, whether up again or not.
std::array<bool, kKeyCount> g_key_pressed_in_frame{};

}  // namespace

int VirtualKeyFromSdlKey(SDL_Keycode key) {
    const std::size_t slot = SlotOfKey(key);
    return slot < kKeyCount ? VirtualKeyOfSlot(slot) : -1;
}

SDL_Keycode SdlKeyFromVirtualKey(int virtual_key) {
    for (std::size_t slot = 0; slot < kKeyCount; ++slot) {
        if (VirtualKeyOfSlot(slot) == virtual_key) return KeyOfSlot(slot);
    }
    return SDLK_UNKNOWN;
}

void SetKeyDown(SDL_Keycode key, bool down) {
    const std::size_t slot = SlotOfKey(key);
    if (slot >= kKeyCount) return;
    // Just the change from up to down counts as a press; the flag then outlives a release until
    // EndKeyFrame.
    if (down && !g_key_down[slot]) g_key_pressed_in_frame[slot] = true;
    g_key_down[slot] = down;
}

bool IsVirtualKeyDown(int virtual_key) {
    for (std::size_t slot = 0; slot < kKeyCount; ++slot) {
        if ((g_key_down[slot] || g_key_pressed_in_frame[slot]) && VirtualKeyOfSlot(slot) == virtual_key) return true;
    }
    return false;
}

void EndKeyFrame() { g_key_pressed_in_frame.fill(false); }

void ReleaseAllKeys() {
    g_key_down.fill(false);
    g_key_pressed_in_frame.fill(false);
}

}  // namespace Platform::Keyboard
