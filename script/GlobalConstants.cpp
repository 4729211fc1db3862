/*
 * Holds the table of input constants and writes it into a Lua state as globals. The KEY_INPUT_
 * names are single bits of a pad's state word, to be tested against a mask, while the KEYBOARD_
 * names are key codes to be compared whole. Only the ends of the digit and letter ranges are
 * listed; the codes between them are consecutive, so the digit 5 is 48 + 5 = 53.
 */
#include "script/GlobalConstants.h"

#include <lua.hpp>

#include "engine/input/Gamepad.h"

namespace Game::Script {

namespace {

// Button n of a pad sits at the state word's bit n + 3, above the four directions.
constexpr std::uint32_t PadButton(int n) { return 1u << (Orvin::Input::kPadFirstButtonBit + n - 1); }

// Keyboard keys by their virtual-key codes.
const S_GlobalNumber kGlobalNumbers[] = {
    {"KEY_INPUT_UP", Orvin::Input::kPadUp},
    {"KEY_INPUT_DOWN", Orvin::Input::kPadDown},
    {"KEY_INPUT_LEFT", Orvin::Input::kPadLeft},
    {"KEY_INPUT_RIGHT", Orvin::Input::kPadRight},
    {"KEY_INPUT_1", PadButton(1)},
    {"KEY_INPUT_2", PadButton(2)},
    {"KEY_INPUT_3", PadButton(3)},
    {"KEY_INPUT_4", PadButton(4)},
    {"KEY_INPUT_5", PadButton(5)},
    {"KEY_INPUT_6", PadButton(6)},
    {"KEY_INPUT_7", PadButton(7)},
    {"KEY_INPUT_8", PadButton(8)},
    {"KEY_INPUT_9", PadButton(9)},
    {"KEY_INPUT_10", PadButton(10)},
    {"KEY_INPUT_11", PadButton(11)},
    {"KEY_INPUT_12", PadButton(12)},
    {"KEYBOARD_KEY_INPUT_ENTER", 13},
    {"KEYBOARD_KEY_INPUT_ESCAPE", 27},
    {"KEYBOARD_KEY_INPUT_ARROW_LEFT", 37},
    {"KEYBOARD_KEY_INPUT_ARROW_UP", 38},
    {"KEYBOARD_KEY_INPUT_ARROW_RIGHT", 39},
    {"KEYBOARD_KEY_INPUT_ARROW_DOWN", 40},
    {"KEYBOARD_KEY_INPUT_0", 48},
    {"KEYBOARD_KEY_INPUT_9", 57},
    {"KEYBOARD_KEY_INPUT_A", 65},
    {"KEYBOARD_KEY_INPUT_Z", 90},
};

}  // namespace

// The returned array is static, so it stays valid for the whole run and must not be freed.
const S_GlobalNumber* GetGlobalNumbers(std::size_t& count) {
    count = sizeof(kGlobalNumbers) / sizeof(kGlobalNumbers[0]);
    return kGlobalNumbers;
}

void SetGlobalNumbers(lua_State* state) {
    for (const S_GlobalNumber& number : kGlobalNumbers) {
        // The highest button, 12, is bit 15 or 32768, so it stays positive as a signed Lua
        // integer.
        lua_pushinteger(state, static_cast<lua_Integer>(number.m_value));
        lua_setglobal(state, number.m_name);
    }
}

}  // namespace Game::Script
