/*
 * Gives tests of the platform GPU layer a small device to draw on, without the engine above it,
 * and helpers that turn results into readable failures. GpuFixture's SetUp makes window, device,
 * swap chain and depth buffer in that order and binds the last two for drawing; a test then
 * clears, draws and reads the frame back. CreateSwapChainAndTarget stands apart from the fixture,
 * so a test can also call it with a device and window of its own.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/GpuCallLog.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuSwapChain.h"
#include "platform/gpu/GpuTestWindow.h"
#include "platform/gpu/GpuTexture.h"

namespace Platform {
namespace Gpu {
// gtest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// S_GpuCall.
inline void PrintTo(const S_GpuCall& call, std::ostream* out) { *out << DescribeGpuCall(call); }
}  // namespace Gpu
}  // namespace Platform

// Pixel x, y of a read frame as "r,g,b", so a failed expectation shows the colour.
inline std::string RgbText(const Platform::Gpu::S_GpuFrame& frame, std::uint32_t x, std::uint32_t y) {
    // The first three bytes are the colour and alpha is left out: a pure red pixel reads
    // "255,0,0". std::to_string prints each byte as a number, where streaming it would print a
    // character.
    const std::uint8_t* p = frame.Pixel(x, y);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// A swap chain of the device presenting in the window (a size of 0 takes the
// window's) and the render-target view of its back buffer.
inline bool CreateSwapChainAndTarget(Platform::Gpu::C_GpuDevice* device, Platform::WindowHandle window, int width,
                                     int height, Platform::Gpu::C_GpuSwapChain** swap_chain,
                                     Platform::Gpu::C_GpuRenderTargetView** render_target) {
    using namespace Platform::Gpu;
    C_GpuDxgiDevice* dxgi = nullptr;
    C_GpuAdapter* adapter = nullptr;
    C_GpuFactory* factory = nullptr;
    // Walks from the device to its adapter and on to the factory that owns it, because a swap
    // chain has to come from the factory the device was made with. The first failure ends the walk
    // and leaves the later pointers null.
    bool made = Succeeded(device->QueryDxgiDevice(&dxgi)) && Succeeded(dxgi->GetAdapter(&adapter)) &&
                Succeeded(adapter->GetParent(&factory));
    if (made) {
        S_SwapChainDesc desc;
        desc.m_buffer_desc.m_width = static_cast<std::uint32_t>(width);
        desc.m_buffer_desc.m_height = static_cast<std::uint32_t>(height);
        desc.m_buffer_desc.m_format = FORMAT_R8G8B8A8_UNORM;
        desc.m_buffer_usage = USAGE_RENDER_TARGET_OUTPUT;
        desc.m_buffer_count = 1;
        desc.m_output_window = window;
        made = Succeeded(factory->CreateSwapChain(device, &desc, swap_chain));
    }
    // These three serve only to make the chain, so they are let go whether or not that worked.
    ReleaseAndClear(factory);
    ReleaseAndClear(adapter);
    ReleaseAndClear(dxgi);
    C_GpuTexture2D* back_buffer = nullptr;
    // made is tested first, so *swap_chain is read only once the chain exists. If a later step
    // fails, the chain stays with the caller, who releases it.
    made = made && Succeeded((*swap_chain)->GetBuffer(0, &back_buffer)) &&
           Succeeded(device->CreateRenderTargetView(back_buffer, nullptr, render_target));
    ReleaseAndClear(back_buffer);
    return made;
}

// A device and context of the platform GPU layer on a hidden 64 x 64 window,
// with its back buffer and depth buffer bound and a full-window viewport.
class GpuFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

    void SetUp() override {
        using namespace Platform::Gpu;
        m_window = CreateGpuTestWindow(kWidth, kHeight);
        ASSERT_NE(m_window, nullptr);
        // In order of preference, highest first; the 3 passed below is this array's length and
        // must change with it.
        const eFeatureLevel levels[] = {FEATURE_LEVEL_11_0, FEATURE_LEVEL_10_1, FEATURE_LEVEL_10_0};
        GpuResult result = CreateDevice(DRIVER_TYPE_HARDWARE, CREATE_DEVICE_SINGLETHREADED, levels, 3, 7, &m_device,
                                        nullptr, &m_context);
        // WARP, the software rasteriser, lets the tests run on a machine without a usable graphics
        // card.
        if (Failed(result)) {
            result = CreateDevice(DRIVER_TYPE_WARP, CREATE_DEVICE_SINGLETHREADED, levels, 3, 7, &m_device, nullptr,
                                  &m_context);
        }
        ASSERT_TRUE(Succeeded(result));
        ASSERT_TRUE(CreateSwapChainAndTarget(m_device, m_window, kWidth, kHeight, &m_swap_chain, &m_render_target));
        S_Texture2DDesc depth_desc;
        // A depth buffer must match the size of the render target it is bound with.
        depth_desc.m_width = kWidth;
        depth_desc.m_height = kHeight;
        depth_desc.m_format = FORMAT_D24_UNORM_S8_UINT;
        depth_desc.m_bind_flags = BIND_DEPTH_STENCIL;
        C_GpuTexture2D* depth = nullptr;
        ASSERT_TRUE(Succeeded(m_device->CreateTexture2D(&depth_desc, nullptr, &depth)));
        ASSERT_TRUE(Succeeded(m_device->CreateDepthStencilView(depth, nullptr, &m_depth_view)));
        ReleaseAndClear(depth);
        m_context->OMSetRenderTargets(1, &m_render_target, m_depth_view);
        S_Viewport viewport;
        viewport.m_width = kWidth;
        viewport.m_height = kHeight;
        m_context->RSSetViewports(1, &viewport);
    }

    void TearDown() override {
        using namespace Platform::Gpu;
        StopGpuCallLog();
        ClearGpuFailPoints();
        // Released in the reverse order of SetUp. gtest calls TearDown even after a failed ASSERT
        // in SetUp, and members not reached by then are still null from their initialisers.
        ReleaseAndClear(m_depth_view);
        ReleaseAndClear(m_render_target);
        ReleaseAndClear(m_swap_chain);
        ReleaseAndClear(m_context);
        ReleaseAndClear(m_device);
        DestroyGpuTestWindow(m_window);
    }

    void Clear(float r, float g, float b, float a) {
        const float color[4] = {r, g, b, a};
        m_context->ClearRenderTargetView(m_render_target, color);
        // 1.0 is the far end of the depth range, so under a less-than test whatever is drawn
        // nearer passes.
        m_context->ClearDepthStencilView(m_depth_view, Platform::Gpu::CLEAR_DEPTH | Platform::Gpu::CLEAR_STENCIL, 1.0f, 0);
    }

    Platform::Gpu::S_GpuFrame ReadFrame() {
        Platform::Gpu::S_GpuFrame frame;
        EXPECT_TRUE(Platform::Gpu::Succeeded(Platform::Gpu::ReadFrame(m_device, &frame)));
        return frame;
    }

    Platform::WindowHandle m_window = nullptr;
    Platform::Gpu::C_GpuDevice* m_device = nullptr;
    Platform::Gpu::C_GpuContext* m_context = nullptr;
    Platform::Gpu::C_GpuSwapChain* m_swap_chain = nullptr;
    Platform::Gpu::C_GpuRenderTargetView* m_render_target = nullptr;
    Platform::Gpu::C_GpuDepthStencilView* m_depth_view = nullptr;
};
