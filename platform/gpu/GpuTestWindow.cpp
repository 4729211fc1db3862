#include "platform/gpu/GpuTestWindow.h"

#include "platform/gpu/GpuInternal.h"

namespace Platform {
namespace Gpu {

void* CreateGpuTestWindow(int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    SetGlWindowAttributes();
    SDL_Window* window = SDL_CreateWindow("test", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return window;
}

void DestroyGpuTestWindow(void* window) {
    if (window == nullptr) return;
    SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace Gpu
}  // namespace Platform
