#pragma once

namespace Orvin::D3D11 {

// Releases a GPU interface and clears the pointer; clearing comes first so the
// pointer never names a released object.
template <class T>
void SafeRelease(T*& pointer) {
    if (pointer != nullptr) {
        T* held = pointer;
        pointer = nullptr;
        held->Release();
    }
}

}  // namespace Orvin::D3D11
