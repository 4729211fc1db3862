#pragma once

#include <memory>

#include "platform/gpu/GpuPresentSystem.h"

struct SDL_Window;

namespace Platform {
namespace Gpu {

// Presents in the window through SDL's GL context that is current when called.
std::unique_ptr<IC_GpuPresentSystem> MakeSdlPresentSystem(SDL_Window* window);

}  // namespace Gpu
}  // namespace Platform
