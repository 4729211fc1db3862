#pragma once

#include <cstdint>

#include "platform/window/Window.h"

struct SDL_Window;

// For the rest of the platform layer only: the SDL window behind a window
// handle, on which the GPU layer makes its GL context. Valid from creation
// until ReleaseWindows, also after DestroyWindow hid it; null for null.
namespace Platform {

SDL_Window* GetSdlWindow(WindowHandle window);

// How many times ReleaseWindows destroyed the SDL windows: the only time they
// are destroyed, so a GL context made current on one of them since the count
// last changed is current still.
std::uint64_t GetSdlWindowReleaseCount();

// The framebuffer every GL window of the program asks for: OpenGL 3.3 core,
// RGB8 without alpha, depth 24, stencil 8, double buffered, not sRGB. Set
// before a window is created, since the visual is chosen then.
void SetGlFramebufferAttributes();

}  // namespace Platform
