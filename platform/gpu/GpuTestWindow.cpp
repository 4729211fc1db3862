/*
 * Registers a window class and opens a window of it for tests; teardown skips a null handle but
 * still releases the window layer.
 */
#include "platform/gpu/GpuTestWindow.h"

namespace Platform {
namespace Gpu {

WindowHandle CreateGpuTestWindow(int width, int height) {
    RegisterWindowClass("gpu_test_window", DefaultWindowProcedure);
    return CreateAppWindow("gpu_test_window", "gpu test", 0, 0, width, height);
}

void DestroyGpuTestWindow(WindowHandle window) {
    if (window != nullptr) DestroyWindow(window);
    ReleaseWindows();
}

}  // namespace Gpu
}  // namespace Platform
