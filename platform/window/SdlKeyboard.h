#pragma once

#include <SDL.h>

// The keyboard by virtual-key code: which SDL keys stand for the codes the game
// reads, and the down state of those keys as the retrieved key events left it.
namespace Platform::Keyboard {

// -1 when the key has no virtual-key code here.
int VirtualKeyFromSdlKey(SDL_Keycode key);
// SDLK_UNKNOWN when the code is not mapped.
SDL_Keycode SdlKeyFromVirtualKey(int virtual_key);

void SetKeyDown(SDL_Keycode key, bool down);
// True while any SDL key that stands for the code is down (left or right Shift
// both count as Shift).
bool IsVirtualKeyDown(int virtual_key);
void ReleaseAllKeys();

}  // namespace Platform::Keyboard
