#pragma once

#include "platform/window/Window.h"

struct SDL_Window;

// For the rest of the platform layer only: the SDL window behind a window
// handle, on which the GPU layer makes its GL context. Valid from creation
// until ReleaseWindows, also after DestroyWindow hid it; null for null.
namespace Platform {

SDL_Window* GetSdlWindow(WindowHandle window);

}  // namespace Platform
