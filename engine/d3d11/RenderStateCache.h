#pragma once

#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuShader.h"

namespace Orvin::D3D11 {

// What is bound on the immediate context: only C_DrawerBase::Apply binds
// shaders, input layouts and topologies, and it keeps this record up to date,
// so redundant bindings can be skipped.
struct S_RenderStateCache {
    S_RenderStateCache();

    Platform::Gpu::C_GpuContext* m_context = nullptr;
    Platform::Gpu::C_GpuVertexShader* m_vertex_shader = nullptr;
    Platform::Gpu::C_GpuPixelShader* m_pixel_shader = nullptr;
    Platform::Gpu::C_GpuInputLayout* m_input_layout = nullptr;
    Platform::Gpu::ePrimitiveTopology m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_UNDEFINED;
};

extern S_RenderStateCache* g_render_state_cache;

}  // namespace Orvin::D3D11
