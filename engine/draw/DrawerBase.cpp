/*
 * Keeps a draw's shaders by shared reference and binds them through the render-state cache. The
 * setters only store references; nothing reaches the context until Apply compares each stage with
 * the cache, binds what differs and records it. Binding and recording must stay paired, or a later
 * Apply would skip a binding that is needed.
 */
#include "engine/draw/DrawerBase.h"

#include <utility>

#include "engine/d3d11/RenderStateCache.h"

namespace Orvin::Draw {

using namespace Platform::Gpu;

namespace {

// Setting the shader already held changes nothing; otherwise the move passes the caller's
// reference on and drops the old one.
void Hold(C_DrawerBase::ShaderPtr& held, C_DrawerBase::ShaderPtr shader) {
    if (held.Get() == shader.Get()) return;
    held = std::move(shader);
}

}  // namespace

C_DrawerBase::~C_DrawerBase() {
    m_fetch_shader = ShaderPtr();
    m_pixel_shader = ShaderPtr();
    m_vertex_shader = ShaderPtr();
}

void C_DrawerBase::SetVertexShader(ShaderPtr shader) { Hold(m_vertex_shader, std::move(shader)); }
void C_DrawerBase::SetPixelShader(ShaderPtr shader) { Hold(m_pixel_shader, std::move(shader)); }
void C_DrawerBase::SetFetchShader(ShaderPtr shader) { Hold(m_fetch_shader, std::move(shader)); }

bool C_DrawerBase::Apply() {
    D3D11::S_RenderStateCache* cache = D3D11::g_render_state_cache;
    if (cache == nullptr || cache->m_context == nullptr) return false;
    C_GpuContext* context = cache->m_context;
    // A missing shader does not end the function: the remaining stages and the topology are still
    // bound and recorded, even though the result is false.
    bool complete = true;
    if (m_fetch_shader) {
        // The cast is unchecked, so the object in the fetch slot must be one whose Get yields an
        // input layout.
        auto* layout = static_cast<C_GpuInputLayout*>(m_fetch_shader->Get());
        if (layout != cache->m_input_layout) {
            context->IASetInputLayout(layout);
            cache->m_input_layout = layout;
        }
    } else {
        complete = false;
    }
    if (m_vertex_shader) {
        auto* shader = static_cast<C_GpuVertexShader*>(m_vertex_shader->Get());
        if (shader != cache->m_vertex_shader) {
            context->VSSetShader(shader, nullptr, 0);
            cache->m_vertex_shader = shader;
        }
    } else {
        complete = false;
    }
    if (m_pixel_shader) {
        auto* shader = static_cast<C_GpuPixelShader*>(m_pixel_shader->Get());
        if (shader != cache->m_pixel_shader) {
            context->PSSetShader(shader, nullptr, 0);
            cache->m_pixel_shader = shader;
        }
    } else {
        complete = false;
    }
    const auto topology = static_cast<ePrimitiveTopology>(m_primitive_topology);
    if (topology != cache->m_topology) {
        context->IASetPrimitiveTopology(topology);
        cache->m_topology = topology;
    }
    return complete;
}

}  // namespace Orvin::Draw
