#pragma once

#include <SDL.h>

// The keyboard by virtual-key code: which SDL keys stand for the codes the game
// reads, and the down state of those keys as the retrieved key events left it.
// The game reads the state once a frame, so a key that went down in the events
// of a frame reads as down through that frame even when it came up again in
// the same events: a tap shorter than a frame is still a press.
namespace Platform::Keyboard {

// -1 when the key has no virtual-key code here.
int VirtualKeyFromSdlKey(SDL_Keycode key);
// SDLK_UNKNOWN when the code is not mapped.
SDL_Keycode SdlKeyFromVirtualKey(int virtual_key);

// A press of a key that is down already changes nothing.
void SetKeyDown(SDL_Keycode key, bool down);
// True while any SDL key that stands for the code is down, or went down since
// the last EndKeyFrame (left or right Shift both count as Shift).
bool IsVirtualKeyDown(int virtual_key);
// The frame that read the events taken so far has run: keys that have come up
// since read as up from now on.
void EndKeyFrame();
void ReleaseAllKeys();

}  // namespace Platform::Keyboard
