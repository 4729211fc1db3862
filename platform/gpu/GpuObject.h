#pragma once

#include <cstdint>

#include "platform/gpu/GpuTypes.h"

namespace Platform {
namespace Gpu {

class C_GpuDevice;
class C_GpuTexture2D;

// Reference-counted base of every object of the layer. An object is made with
// one reference; the last Release destroys it.
class C_GpuObject {
public:
    C_GpuObject(const C_GpuObject&) = delete;
    C_GpuObject& operator=(const C_GpuObject&) = delete;

    std::uint32_t AddRef();
    std::uint32_t Release();
    std::uint32_t GetRefCount() const { return m_ref_count; }

protected:
    C_GpuObject() = default;
    virtual ~C_GpuObject() = default;

private:
    std::uint32_t m_ref_count = 1;
};

// An object made by a device. It keeps its device alive, so the GL context
// outlives every GL name the object owns.
class C_GpuDeviceChild : public C_GpuObject {
public:
    // The device, with a reference added.
    void GetDevice(C_GpuDevice** device);

protected:
    explicit C_GpuDeviceChild(C_GpuDevice* device);
    ~C_GpuDeviceChild() override;

    C_GpuDevice* m_device;
};

enum eResourceDimension : std::uint32_t {
    RESOURCE_DIMENSION_UNKNOWN = 0,
    RESOURCE_DIMENSION_BUFFER = 1,
    RESOURCE_DIMENSION_TEXTURE2D = 3,
};

// A buffer or a texture.
class C_GpuResource : public C_GpuDeviceChild {
public:
    virtual eResourceDimension GetDimension() const = 0;

    // The resource as a 2D texture, with a reference added; GPU_E_NOINTERFACE
    // when it is not one.
    GpuResult QueryTexture2D(C_GpuTexture2D** texture);

protected:
    using C_GpuDeviceChild::C_GpuDeviceChild;
};

// Releases and clears an interface pointer of the layer.
template <typename T>
void ReleaseAndClear(T*& object) {
    if (object != nullptr) {
        T* held = object;
        object = nullptr;
        held->Release();
    }
}

}  // namespace Gpu
}  // namespace Platform
