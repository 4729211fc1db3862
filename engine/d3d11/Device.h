#pragma once

#include <cstdint>

#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuSwapChain.h"
#include "platform/gpu/GpuTexture.h"
#include "platform/window/Window.h"

namespace Orvin::D3D11 {

// The device record: the device with its immediate context, the swap chain of
// the window it was made for, the back buffer's render-target view and the depth-stencil
// view. The multisample count and quality describe the swap chain and every
// texture made with CreateTexture2D.
class C_Device {
public:
    C_Device() = default;
    C_Device(const C_Device&) = delete;
    C_Device& operator=(const C_Device&) = delete;

    // Device, swap chain on the window, views, depth buffer and viewport, all of
    // the window's client size; false at the first step that fails.
    bool Initialize(Platform::WindowHandle window, std::int32_t width, std::int32_t height);
    // Releases everything in the reverse order of its making.
    void Release();

    Platform::Gpu::C_GpuDevice* m_device = nullptr;
    Platform::Gpu::C_GpuContext* m_immediate_context = nullptr;
    Platform::Gpu::C_GpuSwapChain* m_swap_chain = nullptr;
    Platform::Gpu::C_GpuDxgiDevice* m_dxgi_device = nullptr;
    Platform::Gpu::C_GpuAdapter* m_adapter = nullptr;
    Platform::Gpu::C_GpuFactory* m_factory = nullptr;
    Platform::Gpu::C_GpuRenderTargetView* m_render_target_view = nullptr;
    Platform::Gpu::C_GpuDepthStencilView* m_depth_stencil_view = nullptr;
    Platform::Gpu::eDriverType m_driver_type = Platform::Gpu::DRIVER_TYPE_UNKNOWN;
    Platform::Gpu::eFeatureLevel m_feature_level = Platform::Gpu::FEATURE_LEVEL_NONE;
    std::uint32_t m_multisample_count = 1;
    std::uint32_t m_multisample_quality = 0;

private:
    bool CreateDevice();
    bool CreateSwapChain(Platform::WindowHandle window, std::uint32_t width, std::uint32_t height);
    bool CreateRenderTargetView();
    bool CreateDepthStencil(std::uint32_t width, std::uint32_t height);
};

extern C_Device* g_device;

// Makes the device record for the window (the application's main window) and
// the render-state cache; what C_Device::Initialize returned. Start-up ends when
// it is false.
bool InitializeDevice(Platform::WindowHandle window, std::int32_t width, std::int32_t height);
// Releases the device record and the cache; safe when they were never made.
void FinalizeDevice();

bool CreateBuffer(Platform::Gpu::C_GpuBuffer** buffer, std::uint32_t byte_width, Platform::Gpu::eUsage usage,
                  std::uint32_t bind_flags, std::uint32_t cpu_access_flags, const void* initial_data);
// A one-level 2D texture with the record's multisample count and quality.
bool CreateTexture2D(Platform::Gpu::C_GpuTexture2D** texture, std::uint32_t bind_flags, std::uint32_t width,
                     std::uint32_t height, Platform::Gpu::eFormat format, Platform::Gpu::eUsage usage,
                     std::uint32_t cpu_access_flags);
void SetViewport(Platform::Gpu::C_GpuContext* context, std::int32_t width, std::int32_t height);

}  // namespace Orvin::D3D11
