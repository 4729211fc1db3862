/*
 * Starts the engine's D3D11 layer for each test and takes it down again, so tests can draw through
 * the engine's own globals. SetUp makes the memory pool, then the window, the device and the
 * states, each step relying on those before it. Context, Clear and ReadFrame go through g_device
 * on every call, so they work only between SetUp and TearDown.
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/d3d11/Device.h"
#include "engine/d3d11/RenderStateCache.h"
#include "engine/d3d11/RenderStates.h"
#include "engine/memory/GeneralMemoryPool.h"
#include "support/GpuFixture.h"

// A live pool, a hidden window of the main window's client size, the device
// record and the fixed render states, as engine start-up leaves them; shut down
// in the reverse order after the test.
class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Orvin::Memory::g_general_memory_pool = new Orvin::Memory::C_GeneralMemoryPool();
        m_window = Platform::Gpu::CreateGpuTestWindow(kWindowWidth, kWindowHeight);
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(Orvin::D3D11::InitializeDevice(m_window, kWindowWidth, kWindowHeight));
        Orvin::D3D11::CreateRenderStates();
    }

    void TearDown() override {
        // The log and the fail points belong to no one fixture, so either left on could reach the
        // next test.
        Platform::Gpu::StopGpuCallLog();
        Platform::Gpu::ClearGpuFailPoints();
        Orvin::D3D11::ReleaseRenderStates();
        Orvin::D3D11::FinalizeDevice();
        Platform::Gpu::DestroyGpuTestWindow(m_window);
        m_window = nullptr;
        if (Orvin::Memory::g_general_memory_pool != nullptr) Orvin::Memory::g_general_memory_pool->Release();
        Orvin::Memory::g_general_memory_pool = nullptr;
    }

    Platform::Gpu::C_GpuContext* Context() const { return Orvin::D3D11::g_device->m_immediate_context; }

    void Clear(float r, float g, float b) {
        const float color[4] = {r, g, b, 1.0f};
        Context()->ClearRenderTargetView(Orvin::D3D11::g_device->m_render_target_view, color);
        Context()->ClearDepthStencilView(Orvin::D3D11::g_device->m_depth_stencil_view,
                                         Platform::Gpu::CLEAR_DEPTH | Platform::Gpu::CLEAR_STENCIL, 1.0f, 0);
    }

    Platform::Gpu::S_GpuFrame ReadFrame() const {
        Platform::Gpu::S_GpuFrame frame;
        // EXPECT, since gtest's ASSERT macros return without a value and fit only void functions;
        // after a failed read the test still goes on.
        EXPECT_TRUE(Platform::Gpu::Succeeded(Platform::Gpu::ReadFrame(Orvin::D3D11::g_device->m_device, &frame)));
        return frame;
    }

    static constexpr int kWindowWidth = 1280;
    static constexpr int kWindowHeight = 720;
    Platform::WindowHandle m_window = nullptr;
};
