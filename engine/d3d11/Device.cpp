/*
 * Builds the Direct3D 11 device record for the window, releases it, and makes buffers and textures
 * on it. InitializeDevice publishes the record as g_device before filling it, because
 * CreateDepthStencil goes through the free CreateTexture2D, which reads the device and the
 * multisample settings from that global. Within Initialize each step uses what earlier ones left
 * in the members, from the device through the factory and swap chain to the views. A failed step
 * returns at once and leaves the earlier objects in place until FinalizeDevice releases them.
 */
#include "engine/d3d11/Device.h"

#include "engine/d3d11/RenderStateCache.h"
#include "engine/d3d11/SafeRelease.h"
#include "engine/memory/Allocator.h"
#include "engine/utility/Deleter.h"

namespace Orvin::D3D11 {

using namespace Platform::Gpu;

C_Device* g_device = nullptr;

namespace {

constexpr std::uint32_t kSdkVersion = 7;

}  // namespace

bool C_Device::CreateDevice() {
    // Tried in order of preference, the software drivers only after the hardware one fails.
    // m_driver_type is left at the one that worked.
    static const eDriverType driver_types[] = {DRIVER_TYPE_HARDWARE, DRIVER_TYPE_WARP, DRIVER_TYPE_REFERENCE};
    // Highest first: the runtime takes the first level it supports and reports it in
    // m_feature_level.
    static const eFeatureLevel feature_levels[] = {FEATURE_LEVEL_11_0, FEATURE_LEVEL_10_1, FEATURE_LEVEL_10_0};
    for (eDriverType driver_type : driver_types) {
        m_driver_type = driver_type;
        // Drops whatever an earlier attempt or call left, since the call below overwrites both
        // pointers.
        SafeRelease(m_immediate_context);
        SafeRelease(m_device);
        // The single-threaded flag turns off the runtime's own locking, so the device must not be
        // used from several threads at once. The 3 is the length of feature_levels and must change
        // with it.
        const GpuResult result = Platform::Gpu::CreateDevice(driver_type, CREATE_DEVICE_SINGLETHREADED, feature_levels, 3,
                                                             kSdkVersion, &m_device, &m_feature_level, &m_immediate_context);
        if (Succeeded(result)) return true;
    }
    return false;
}

bool C_Device::CreateSwapChain(Platform::WindowHandle window, std::uint32_t width, std::uint32_t height) {
    std::uint32_t quality_levels = 0;
    if (Succeeded(m_device->CheckMultisampleQualityLevels(FORMAT_R8G8B8A8_UNORM, 1, &quality_levels)) &&
        quality_levels > 0) {
        m_multisample_count = 1;
        // Valid qualities run from 0 to the number of levels minus one, so 1 reported level gives
        // quality 0. When the query fails or reports none, the members keep their defaults of
        // count 1 and quality 0.
        m_multisample_quality = quality_levels - 1;
    }
    S_SwapChainDesc desc;
    desc.m_buffer_desc.m_width = width;
    desc.m_buffer_desc.m_height = height;
    desc.m_buffer_desc.m_refresh_rate = {60, 1};
    desc.m_buffer_desc.m_format = FORMAT_R8G8B8A8_UNORM;
    desc.m_buffer_desc.m_scanline_ordering = SCANLINE_ORDER_UNSPECIFIED;
    desc.m_buffer_desc.m_scaling = SCALING_UNSPECIFIED;
    // The depth texture takes its count and quality from the same members: Direct3D needs a render
    // target and a depth buffer bound together to agree in both.
    desc.m_sample_desc = {m_multisample_count, m_multisample_quality};
    desc.m_buffer_usage = USAGE_RENDER_TARGET_OUTPUT;
    desc.m_buffer_count = 1;
    desc.m_output_window = window;
    desc.m_windowed = true;
    desc.m_swap_effect = SWAP_EFFECT_DISCARD;
    desc.m_flags = SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    SafeRelease(m_swap_chain);
    return Succeeded(m_factory->CreateSwapChain(m_device, &desc, &m_swap_chain));
}

bool C_Device::CreateRenderTargetView() {
    C_GpuTexture2D* back_buffer = nullptr;
    if (Failed(m_swap_chain->GetBuffer(0, &back_buffer))) return false;
    const GpuResult result = m_device->CreateRenderTargetView(back_buffer, nullptr, &m_render_target_view);
    // GetBuffer added a reference, and the view holds its own, so this one is given up whether or
    // not the view was made.
    SafeRelease(back_buffer);
    return Succeeded(result);
}

bool C_Device::CreateDepthStencil(std::uint32_t width, std::uint32_t height) {
    C_GpuTexture2D* depth = nullptr;
    if (!CreateTexture2D(&depth, BIND_DEPTH_STENCIL, width, height, FORMAT_D24_UNORM_S8_UINT, USAGE_DEFAULT, 0)) {
        return false;
    }
    S_DepthStencilViewDesc desc;
    desc.m_format = FORMAT_D24_UNORM_S8_UINT;
    // The plain 2D dimension fits because the sample count stays 1; a higher count would need the
    // multisampled dimension here.
    desc.m_view_dimension = DSV_DIMENSION_TEXTURE2D;
    desc.m_flags = 0;
    desc.m_mip_slice = 0;
    const GpuResult result = m_device->CreateDepthStencilView(depth, &desc, &m_depth_stencil_view);
    SafeRelease(depth);
    return Succeeded(result);
}

bool C_Device::Initialize(Platform::WindowHandle window, std::int32_t width, std::int32_t height) {
    // The sizes are tested before the casts to unsigned below, where -1 would turn into
    // 4294967295.
    if (window == nullptr || width <= 0 || height <= 0 || !CreateDevice()) return false;
    SafeRelease(m_dxgi_device);
    // The factory is reached through the device's own adapter, because a swap chain has to come
    // from the factory that the device belongs to.
    if (Failed(m_device->QueryDxgiDevice(&m_dxgi_device))) return false;
    if (Failed(m_dxgi_device->GetAdapter(&m_adapter))) return false;
    if (Failed(m_adapter->GetParent(&m_factory))) return false;
    const auto buffer_width = static_cast<std::uint32_t>(width);
    const auto buffer_height = static_cast<std::uint32_t>(height);
    // The order matters: the render-target view is made on the swap chain's buffer, and the swap
    // chain step settles the multisample quality that the depth texture copies.
    if (!CreateSwapChain(window, buffer_width, buffer_height) || !CreateRenderTargetView() ||
        !CreateDepthStencil(buffer_width, buffer_height)) {
        return false;
    }
    m_immediate_context->OMSetRenderTargets(1, &m_render_target_view, m_depth_stencil_view);
    SetViewport(m_immediate_context, width, height);
    return true;
}

// Also runs on a half-built record after a failed Initialize, where the members not reached are
// still null.
void C_Device::Release() {
    SafeRelease(m_depth_stencil_view);
    SafeRelease(m_render_target_view);
    SafeRelease(m_factory);
    SafeRelease(m_adapter);
    SafeRelease(m_dxgi_device);
    SafeRelease(m_swap_chain);
    SafeRelease(m_immediate_context);
    SafeRelease(m_device);
}

bool InitializeDevice(Platform::WindowHandle window, std::int32_t width, std::int32_t height) {
    g_device = Memory::NewInPool<C_Device>();
    const bool created = g_device->Initialize(window, width, height);
    // Made even when the device failed, so a caller that gets false still has to call
    // FinalizeDevice, as InitializeEngine does.
    g_render_state_cache = Memory::NewInPool<S_RenderStateCache>();
    return created;
}

void FinalizeDevice() {
    if (g_device != nullptr) {
        // Has to come before the deletion: C_Device has no destructor of its own that would give
        // up its GPU objects.
        g_device->Release();
        Utility::S_DefaultDeleter<C_Device>()(g_device);
        g_device = nullptr;
    }
    if (g_render_state_cache != nullptr) {
        Utility::S_DefaultDeleter<S_RenderStateCache>()(g_render_state_cache);
        g_render_state_cache = nullptr;
    }
}

bool CreateBuffer(C_GpuBuffer** buffer, std::uint32_t byte_width, eUsage usage, std::uint32_t bind_flags,
                  std::uint32_t cpu_access_flags, const void* initial_data) {
    // The record is published before its device exists, so a non-null g_device alone does not mean
    // that a device is there.
    if (buffer == nullptr || g_device == nullptr || g_device->m_device == nullptr) return false;
    S_BufferDesc desc;
    desc.m_byte_width = byte_width;
    desc.m_usage = usage;
    desc.m_bind_flags = bind_flags;
    desc.m_cpu_access_flags = cpu_access_flags;
    desc.m_misc_flags = 0;
    desc.m_structure_byte_stride = 0;
    S_SubresourceData data;
    data.m_data = initial_data;
    // Without initial data the descriptor itself must be null, not a descriptor holding a null
    // pointer. The buffer's contents are then undefined until written.
    return Succeeded(g_device->m_device->CreateBuffer(&desc, initial_data != nullptr ? &data : nullptr, buffer));
}

bool CreateTexture2D(C_GpuTexture2D** texture, std::uint32_t bind_flags, std::uint32_t width, std::uint32_t height,
                     eFormat format, eUsage usage, std::uint32_t cpu_access_flags) {
    if (texture == nullptr || g_device == nullptr || g_device->m_device == nullptr) return false;
    S_Texture2DDesc desc;
    desc.m_width = width;
    desc.m_height = height;
    desc.m_mip_levels = 1;
    desc.m_array_size = 1;
    desc.m_format = format;
    desc.m_sample_desc = {g_device->m_multisample_count, g_device->m_multisample_quality};
    desc.m_usage = usage;
    desc.m_bind_flags = bind_flags;
    desc.m_cpu_access_flags = cpu_access_flags;
    desc.m_misc_flags = 0;
    // No initial data is passed, so the texture's contents are undefined until it is cleared or
    // drawn to.
    return Succeeded(g_device->m_device->CreateTexture2D(&desc, nullptr, texture));
}

void SetViewport(C_GpuContext* context, std::int32_t width, std::int32_t height) {
    S_Viewport viewport;
    viewport.m_top_left_x = 0.0f;
    viewport.m_top_left_y = 0.0f;
    viewport.m_width = static_cast<float>(width);
    viewport.m_height = static_cast<float>(height);
    viewport.m_min_depth = 0.0f;
    viewport.m_max_depth = 1.0f;
    // Replaces the whole set of viewports: any others bound on the context are disabled by this
    // call.
    context->RSSetViewports(1, &viewport);
}

}  // namespace Orvin::D3D11
