#pragma once

// Rasterizer, depth-stencil and blend state objects: immutable descriptions,
// applied by the context when a draw needs them.

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

namespace Platform {
namespace Gpu {

class C_GpuRasterizerState : public C_GpuDeviceChild {
public:
    C_GpuRasterizerState(C_GpuDevice* device, const S_RasterizerDesc& desc) : C_GpuDeviceChild(device), m_desc(desc) {}
    void GetDesc(S_RasterizerDesc* desc) const;
    const S_RasterizerDesc& Desc() const { return m_desc; }

private:
    ~C_GpuRasterizerState() override = default;
    S_RasterizerDesc m_desc;
};

class C_GpuDepthStencilState : public C_GpuDeviceChild {
public:
    C_GpuDepthStencilState(C_GpuDevice* device, const S_DepthStencilDesc& desc) : C_GpuDeviceChild(device), m_desc(desc) {}
    void GetDesc(S_DepthStencilDesc* desc) const;
    const S_DepthStencilDesc& Desc() const { return m_desc; }

private:
    ~C_GpuDepthStencilState() override = default;
    S_DepthStencilDesc m_desc;
};

class C_GpuBlendState : public C_GpuDeviceChild {
public:
    C_GpuBlendState(C_GpuDevice* device, const S_BlendDesc& desc) : C_GpuDeviceChild(device), m_desc(desc) {}
    void GetDesc(S_BlendDesc* desc) const;
    const S_BlendDesc& Desc() const { return m_desc; }

private:
    ~C_GpuBlendState() override = default;
    S_BlendDesc m_desc;
};

struct S_GlState;

// Applies a state (or, for null, the default state) to the GL context,
// issuing only what differs from what GL has.
void ApplyRasterizerState(S_GlState& gl, const C_GpuRasterizerState* state);
void ApplyDepthStencilState(S_GlState& gl, const C_GpuDepthStencilState* state, std::uint32_t stencil_reference,
                            bool has_depth_view);
void ApplyBlendState(S_GlState& gl, const C_GpuBlendState* state, const float blend_factor[4]);

}  // namespace Gpu
}  // namespace Platform
