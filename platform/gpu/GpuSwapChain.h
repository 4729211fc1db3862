#pragma once

// The presentation side: the device's adapter and factory (thin objects), the
// swap chain over a window, and the views of its back buffer and depth buffer.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuPresentPacer.h"
#include "platform/gpu/GpuTypes.h"

namespace Platform {
namespace Gpu {

class C_GpuAdapter;
class C_GpuFactory;
class C_GpuSwapChain;
class IC_GpuPresentSystem;

class C_GpuDxgiDevice : public C_GpuDeviceChild {
public:
    explicit C_GpuDxgiDevice(C_GpuDevice* device) : C_GpuDeviceChild(device) {}
    GpuResult GetAdapter(C_GpuAdapter** adapter);

private:
    ~C_GpuDxgiDevice() override = default;
};

class C_GpuAdapter : public C_GpuDeviceChild {
public:
    explicit C_GpuAdapter(C_GpuDevice* device) : C_GpuDeviceChild(device) {}
    // The factory the adapter belongs to.
    GpuResult GetParent(C_GpuFactory** factory);

private:
    ~C_GpuAdapter() override = default;
};

class C_GpuFactory : public C_GpuDeviceChild {
public:
    explicit C_GpuFactory(C_GpuDevice* device) : C_GpuDeviceChild(device) {}
    // A swap chain presenting the device's drawing in the described window.
    GpuResult CreateSwapChain(C_GpuDevice* device, const S_SwapChainDesc* desc, C_GpuSwapChain** swap_chain);

private:
    ~C_GpuFactory() override = default;
};

class C_GpuSwapChain : public C_GpuDeviceChild {
public:
    C_GpuSwapChain(C_GpuDevice* device, const S_SwapChainDesc& desc, void* window);

    // The back buffer as a texture (only buffer 0 exists).
    GpuResult GetBuffer(std::uint32_t index, C_GpuTexture2D** texture);
    // Shows the frame. Sync interval 1 keeps presents at 60 a second: a clock
    // bounds them always, and the vertical blank paces them where a hardware
    // driver waits for it on a display whose rate is 60 Hz or a whole
    // multiple of it (see C_GpuPresentPacer). Headless runs (the offscreen
    // video driver) are not held back.
    GpuResult Present(std::uint32_t sync_interval, std::uint32_t flags);
    void GetDesc(S_SwapChainDesc* desc) const;

private:
    ~C_GpuSwapChain() override;

    S_SwapChainDesc m_desc;
    void* m_window;
    bool m_headless;
    std::unique_ptr<IC_GpuPresentSystem> m_present_system;
    C_GpuPresentPacer m_pacer;
};

class C_GpuRenderTargetView : public C_GpuDeviceChild {
public:
    C_GpuRenderTargetView(C_GpuDevice* device, C_GpuTexture2D* texture);
    void GetResource(C_GpuResource** resource);

private:
    ~C_GpuRenderTargetView() override;
    C_GpuTexture2D* m_texture;
};

class C_GpuDepthStencilView : public C_GpuDeviceChild {
public:
    C_GpuDepthStencilView(C_GpuDevice* device, C_GpuTexture2D* texture, const S_DepthStencilViewDesc& desc);
    void GetResource(C_GpuResource** resource);
    void GetDesc(S_DepthStencilViewDesc* desc) const;

private:
    ~C_GpuDepthStencilView() override;
    C_GpuTexture2D* m_texture;
    S_DepthStencilViewDesc m_desc;
};

// The frame drawn so far into the device's back buffer, before it is
// presented: RGBA 8 bits a channel, rows top first (tests).
struct S_GpuFrame {
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::vector<std::uint8_t> m_rgba;

    const std::uint8_t* Pixel(std::uint32_t x, std::uint32_t y) const {
        return &m_rgba[(static_cast<std::size_t>(y) * m_width + x) * 4];
    }
};
GpuResult ReadFrame(C_GpuDevice* device, S_GpuFrame* frame);

// Oldest GL error since the last call (0 for none), clearing the rest (tests).
std::uint32_t TakeGlError(C_GpuDevice* device);

}  // namespace Gpu
}  // namespace Platform
