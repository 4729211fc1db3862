#pragma once

#include <memory>

#include "platform/gpu/GpuPresentSystem.h"
#include "platform/gpu/SdlPresentCalls.h"

namespace Platform {
namespace Gpu {

// Presents in the SDL window through SDL's GL context that is current when
// called.
std::unique_ptr<IC_GpuPresentSystem> MakeSdlPresentSystem(void* window,
                                                          const S_SdlPresentCalls& calls = GetSdlPresentCalls());

}  // namespace Gpu
}  // namespace Platform
