#pragma once

#include "platform/gpu/GpuObject.h"

namespace Orvin::D3D11 {

// Releases a GPU interface and clears the pointer; clearing comes first so the
// pointer never names a released object.
template <class T>
void SafeRelease(T*& pointer) {
    Platform::Gpu::ReleaseAndClear(pointer);
}

}  // namespace Orvin::D3D11
