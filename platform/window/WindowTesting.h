#pragma once

#include "platform/window/Window.h"

// Input a user would give the window, queued the way the windowing system
// queues it, so tests can drive the message pump.
namespace Platform::Testing {

// The close button of the window was pressed.
void PostCloseRequest(WindowHandle window);
// The program was asked to end (as by an interrupt from the terminal).
void PostQuitRequest();
// A key with this virtual-key code went down or up in the window; false for a
// code the keyboard mapping does not know.
bool PostKeyEvent(WindowHandle window, int virtual_key, bool pressed);
// The windowing system repeated the press of a key held down.
bool PostKeyRepeat(WindowHandle window, int virtual_key);
// A physical key, named as the windowing system names it ("Left Shift",
// "Keypad Enter", "a"), went down or up; false for a name it does not know.
bool PostNamedKeyEvent(WindowHandle window, const char* key_name, bool pressed);

}  // namespace Platform::Testing
