#pragma once

// A hidden window with the GL attributes the layer draws with, for tests that
// run without the application window.

namespace Platform {
namespace Gpu {

// The native window handle (as a swap chain takes it), or null.
void* CreateGpuTestWindow(int width, int height);
void DestroyGpuTestWindow(void* window);

}  // namespace Gpu
}  // namespace Platform
