/*
 * Keeps the reference counts behind the layer's object lifetimes: a child holds one reference on
 * its device from constructor to destructor, so the last child to go can take the device with it.
 */
#include "platform/gpu/GpuObject.h"

#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuTexture.h"

namespace Platform {
namespace Gpu {

std::uint32_t C_GpuObject::AddRef() { return ++m_ref_count; }

std::uint32_t C_GpuObject::Release() {
    // The count is kept in a local because the member no longer exists after the delete.
    const std::uint32_t remaining = --m_ref_count;
    if (remaining == 0) delete this;
    return remaining;
}

C_GpuDeviceChild::C_GpuDeviceChild(C_GpuDevice* device) : m_device(device) { m_device->AddRef(); }

// Runs after the derived destructors, which may therefore still use the device.
C_GpuDeviceChild::~C_GpuDeviceChild() { m_device->Release(); }

void C_GpuDeviceChild::GetDevice(C_GpuDevice** device) {
    if (device == nullptr) return;
    m_device->AddRef();
    *device = m_device;
}

GpuResult C_GpuResource::QueryTexture2D(C_GpuTexture2D** texture) {
    if (texture == nullptr) return GPU_E_POINTER;
    *texture = nullptr;
    // This check is what makes the downcast below valid.
    if (GetDimension() != RESOURCE_DIMENSION_TEXTURE2D) return GPU_E_NOINTERFACE;
    AddRef();
    *texture = static_cast<C_GpuTexture2D*>(this);
    return GPU_OK;
}

}  // namespace Gpu
}  // namespace Platform
