/*
 * Connects scripts to the input configuration, which maps game actions to pad buttons and keyboard
 * keys. Most calls go through the single C_GameInputConfig instance and work on actions; the raw
 * pad word and the single-key query bypass that mapping.
 */
#include "engine/input/Gamepad.h"
#include "game/input/GameInputConfig.h"
#include "script/Binding.h"
#include "script/RegistrationGroups.h"

namespace Game::Script {

namespace {

using Input::C_GameInputConfig;
using Input::eGameInput;

// Actions arrive as any number a script passes; the configuration refuses
// those outside its range.
int InputStateGetKeyFrame(eGameInput action) { return C_GameInputConfig::GetInstance().GetHoldFrames(action); }
bool InputStateGetKeyInput(eGameInput action) { return C_GameInputConfig::GetInstance().IsInput(action); }
// Despite the similar names, this returns the action's pad mask, and GetKeyboardConfig returns its
// keyboard key.
unsigned int GetKeyConfig(eGameInput action) { return C_GameInputConfig::GetInstance().GetPadConfig(action); }
int GetKeyboardConfig(eGameInput action) { return C_GameInputConfig::GetInstance().GetKeyConfig(action); }
// The mask is a pad bit such as KEY_INPUT_3, which is 1 << 6 = 64, not a button number.
void SetKeyConfig(eGameInput action, unsigned int mask) { C_GameInputConfig::GetInstance().AssignPadKey(action, mask); }
void SetKeyboardKeyConfig(eGameInput action, int key) {
    C_GameInputConfig::GetInstance().AssignKeyboardKey(action, key);
}
// Pad 0 whatever pad is active.
unsigned int GetPadInputStatus() { return Orvin::Input::g_pad_states[0]; }
// Takes a virtual-key code such as KEYBOARD_KEY_INPUT_A (65), not an action, so reassigning keys
// does not affect it.
bool GetKeyboardInput(int key) { return C_GameInputConfig::IsKeyDown(key); }
void SetDefaultConfig() { C_GameInputConfig::GetInstance().SetDefaultConfig(); }
int GetFirstInputPadNum() { return Orvin::Input::GetFirstInputPadNum(); }
// Changes the pad the configuration uses; GetPadInputStatus goes on reading pad 0.
void SetActiveGamepad(int pad) { C_GameInputConfig::GetInstance().SetActivePad(pad); }

}  // namespace

luabind::scope BindInputFunctions() {
    return Def<&InputStateGetKeyFrame>("InputStateGetKeyFrame"), Def<&InputStateGetKeyInput>("InputStateGetKeyInput"),
           Def<&GetKeyConfig>("GetKeyConfig"), Def<&GetKeyboardConfig>("GetKeyboardConfig"),
           Def<&SetKeyConfig>("SetKeyConfig"), Def<&SetKeyboardKeyConfig>("SetKeyboardKeyConfig"),
           Def<&GetPadInputStatus>("GetPadInputStatus"), Def<&GetKeyboardInput>("GetKeyboardInput"),
           Def<&SetDefaultConfig>("SetDefaultConfig"), Def<&GetFirstInputPadNum>("GetFirstInputPadNum"),
           Def<&SetActiveGamepad>("SetActiveGamepad");
}

}  // namespace Game::Script
