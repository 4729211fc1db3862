#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

namespace Platform {
namespace Gpu {

class C_GpuContext;
class C_GpuBuffer;
class C_GpuTexture2D;
class C_GpuShaderResourceView;
class C_GpuRenderTargetView;
class C_GpuDepthStencilView;
class C_GpuVertexShader;
class C_GpuPixelShader;
class C_GpuInputLayout;
class C_GpuSamplerState;
class C_GpuRasterizerState;
class C_GpuDepthStencilState;
class C_GpuBlendState;
class C_GpuDxgiDevice;
struct S_GpuDeviceState;
struct S_GpuLayoutElement;

// Creates a device and its immediate context. HARDWARE needs an accelerated
// OpenGL 3.3 core context, WARP takes any (the software rasterizer included),
// REFERENCE is not offered. The feature level is the first of the requested
// ones that the context's largest texture size allows.
GpuResult CreateDevice(eDriverType driver_type, std::uint32_t flags, const eFeatureLevel* feature_levels,
                       std::uint32_t feature_level_count, std::uint32_t sdk_version, C_GpuDevice** device,
                       eFeatureLevel* obtained_level, C_GpuContext** context);

// The device: makes every resource, view, shader and state object. It owns the
// OpenGL context (first made current on a hidden window of its own, then on
// the window of its swap chain).
class C_GpuDevice : public C_GpuObject {
public:
    GpuResult CreateBuffer(const S_BufferDesc* desc, const S_SubresourceData* initial_data, C_GpuBuffer** buffer);
    GpuResult CreateTexture2D(const S_Texture2DDesc* desc, const S_SubresourceData* initial_data,
                              C_GpuTexture2D** texture);
    GpuResult CreateShaderResourceView(C_GpuResource* resource, const S_ShaderResourceViewDesc* desc,
                                       C_GpuShaderResourceView** view);
    GpuResult CreateRenderTargetView(C_GpuResource* resource, const void* desc, C_GpuRenderTargetView** view);
    GpuResult CreateDepthStencilView(C_GpuResource* resource, const S_DepthStencilViewDesc* desc,
                                     C_GpuDepthStencilView** view);
    GpuResult CreateVertexShader(const void* byte_code, std::size_t size, void* class_linkage,
                                 C_GpuVertexShader** shader);
    GpuResult CreatePixelShader(const void* byte_code, std::size_t size, void* class_linkage,
                                C_GpuPixelShader** shader);
    GpuResult CreateInputLayout(const S_InputElementDesc* elements, std::uint32_t element_count,
                                const void* vertex_shader_byte_code, std::size_t byte_code_size,
                                C_GpuInputLayout** layout);
    GpuResult CreateSamplerState(const S_SamplerDesc* desc, C_GpuSamplerState** sampler);
    GpuResult CreateRasterizerState(const S_RasterizerDesc* desc, C_GpuRasterizerState** state);
    GpuResult CreateDepthStencilState(const S_DepthStencilDesc* desc, C_GpuDepthStencilState** state);
    GpuResult CreateBlendState(const S_BlendDesc* desc, C_GpuBlendState** state);

    GpuResult CheckFormatSupport(eFormat format, std::uint32_t* support);
    GpuResult CheckMultisampleQualityLevels(eFormat format, std::uint32_t sample_count,
                                            std::uint32_t* quality_levels);
    eFeatureLevel GetFeatureLevel() const;
    eDriverType GetDriverType() const;

    // The immediate context, with a reference added.
    void GetImmediateContext(C_GpuContext** context);
    // The DXGI side of the device (adapter, factory, swap chains).
    GpuResult QueryDxgiDevice(C_GpuDxgiDevice** dxgi_device);

    // Layer-internal state (GL names, program cache, defaults).
    S_GpuDeviceState& State() { return *m_state; }
    // Makes the device's GL context current on its present window.
    void MakeCurrent();

private:
    GpuResult CheckInputLayout(const S_InputElementDesc* elements, std::uint32_t element_count,
                               const void* vertex_shader_byte_code, std::size_t byte_code_size,
                               std::vector<S_GpuLayoutElement>* copied_elements);

    friend GpuResult CreateDevice(eDriverType, std::uint32_t, const eFeatureLevel*, std::uint32_t, std::uint32_t,
                                  C_GpuDevice**, eFeatureLevel*, C_GpuContext**);
    explicit C_GpuDevice(S_GpuDeviceState* state);
    ~C_GpuDevice() override;

    S_GpuDeviceState* m_state;
};

}  // namespace Gpu
}  // namespace Platform
