#pragma once

#include "platform/window/Window.h"

// An application window of the platform window layer, hidden, for tests that
// run the GPU layer without the main window.

namespace Platform {
namespace Gpu {

WindowHandle CreateGpuTestWindow(int width, int height);
// Destroys the window and releases the window layer.
void DestroyGpuTestWindow(WindowHandle window);

}  // namespace Gpu
}  // namespace Platform
