/*
 * Turns queued animation requests into GPU draws, one quad per visible part. After Initialize,
 * each frame runs BeginFrame, then the pushes, then Draw; SetRenderState may bind the state again
 * in between. A request holds pointers to parts, data, position and scale, so their owners must
 * stay alive and in place until Draw has run. One scratch list of parts is reused from request to
 * request.
 */
#include "engine/spritestudio/AnimationDrawer.h"

#include "engine/d3d11/Device.h"
#include "engine/d3d11/RenderStates.h"
#include "engine/memory/Prefetch.h"
#include "engine/resource/shader/ShaderLookup.h"
#include "engine/resource/texture/TextureHandle.h"
#include "engine/spritestudio/PartGeometry.h"

namespace Orvin::SpriteStudio {

using namespace Platform::Gpu;

namespace {

const float kBlendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Null while there is no device; callers test for it and leave out their GPU calls.
C_GpuContext* ImmediateContext() { return D3D11::g_device != nullptr ? D3D11::g_device->m_immediate_context : nullptr; }

// The cell region a state draws with, or null when it draws nothing.
const Resource::TextureManager::IC_TextureHandle* DrawnRegion(const S_PartState& state, const Vector<S_CellData>& cells) {
    if (!state.m_is_visible || state.m_cell_index < 0) return nullptr;
    const auto index = static_cast<std::size_t>(state.m_cell_index);
    if (index >= cells.size()) return nullptr;
    // An empty texture pointer comes back as null too, so such a part is skipped like a hidden
    // one.
    return cells[index].m_texture.Get();
}

// Every byte divided by 255, made by that very division once: a corner's
// colour then looks its channels up instead of dividing them again.
const float* ByteFractions() {
    // A local static is built on the first call, and its initialisation is thread-safe. Example:
    // entry 51 holds 51 / 255 = 0.2.
    static const struct S_Table {
        float m_values[256];
        S_Table() {
            for (int b = 0; b < 256; ++b) m_values[b] = static_cast<float>(b) / 255.0f;
        }
    } kTable;
    return kTable.m_values;
}

}  // namespace

C_AnimationDrawer::C_AnimationDrawer() : m_view(Math::MakeIdentityMatrix()), m_projection(Math::MakeIdentityMatrix()) {}

C_AnimationDrawer::~C_AnimationDrawer() {
    m_parts_by_order = Vector<const S_PartData*>();
    m_requests.clear();
    m_vertex_shader.Reset();
    m_sampler.Reset();
}

void C_AnimationDrawer::Initialize() {
    using Resource::ShaderManager::FindShader;
    m_vertex_shader = FindShader("VertexShader");
    m_sampler = Draw::SamplerManager::CreateSampler(FILTER_MIN_MAG_MIP_LINEAR, TEXTURE_ADDRESS_WRAP);
    m_sampler_slot = 0;
    D3D11::GeneralBuffer* buffer = m_primitive_drawer.m_vertex_buffer.Get();
    // The capacity is recorded apart from the GPU buffer and must equal the size passed to
    // CreateBuffer. A vertex has 3 + 4 + 2 floats, 36 bytes, so a quad takes 144 and 0x48000 bytes
    // hold 2,048 quads.
    buffer->m_capacity = kVertexBufferSize;
    D3D11::CreateBuffer(&buffer->m_buffer, kVertexBufferSize, USAGE_DYNAMIC, BIND_VERTEX_BUFFER, CPU_ACCESS_WRITE,
                        nullptr);
    m_primitive_drawer.m_vertex_stride = kVertexStride;
    m_primitive_drawer.SetVertexShader(m_vertex_shader);
    m_primitive_drawer.SetPixelShader(FindShader("PixelShader"));
    m_primitive_drawer.SetFetchShader(FindShader("FetchShader"));
    // In a strip, vertices 0, 1, 2 and 1, 2, 3 form the two triangles, which is why the corners
    // run upper left, upper right, lower left, lower right. Going round the edge instead would
    // tear the quad.
    m_primitive_drawer.m_primitive_topology = PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
}

void C_AnimationDrawer::BindState() {
    C_GpuContext* context = ImmediateContext();
    if (context != nullptr) {
        // No culling, because a quad mirrored on one axis winds the other way and could otherwise
        // disappear.
        context->RSSetState(D3D11::g_rasterizer_cull_none);
        context->OMSetBlendState(D3D11::g_blend_alpha, kBlendFactor, 0xFFFFFFFFu);
        C_GpuSamplerState* sampler = m_sampler ? m_sampler->Get() : nullptr;
        context->PSSetSamplers(m_sampler_slot, 1, &sampler);
    }
    // Draw relies on this result, so it is renewed at every bind.
    m_is_state_complete = m_primitive_drawer.Apply();
    m_primitive_drawer.BindBuffers();
}

void C_AnimationDrawer::BeginFrame() {
    m_requests.clear();
    BindState();
}

void C_AnimationDrawer::SetRenderState() { BindState(); }

void C_AnimationDrawer::Draw() {
    // Also false before the first bind, so a Draw without BeginFrame or SetRenderState does
    // nothing.
    if (!m_is_state_complete) return;
    for (const S_DrawRequest& request : m_requests) DrawRequest(request);
}

void C_AnimationDrawer::DrawRequest(const S_DrawRequest& request) {
    if (request.m_parts == nullptr || request.m_ss_data == nullptr || request.m_position == nullptr ||
        request.m_scale == nullptr) {
        return;
    }
    const PartMap& parts = *request.m_parts;
    const Vector<S_CellData>& cells = request.m_ss_data->m_cells;
    C_GpuContext* context = ImmediateContext();
    D3D11::GeneralBuffer* buffer = m_primitive_drawer.m_vertex_buffer.Get();
    // The first part in key order for each draw order, found in one pass; an
    // order no part has stays empty and is passed over.
    const std::size_t count = parts.Size();
    // Resizes the list and clears each slot, so no pointer from the previous request survives.
    m_parts_by_order.assign(count, nullptr);
    for (const auto& entry : parts) {
        const int order = entry.second.m_draw_order;
        // Orders outside 0 to count - 1 have no slot, and their parts are not drawn. Example:
        // three parts with orders 0, 2, 2 fill slots 0 and 2; slot 1 stays null and the later part
        // of order 2 is dropped.
        if (order < 0 || static_cast<std::size_t>(order) >= count) continue;
        const S_PartData*& slot = m_parts_by_order[static_cast<std::size_t>(order)];
        if (slot == nullptr) slot = &entry.second;
    }
    // The request's states lie apart and the previous part's GPU calls push
    // them out of the caches: ask for all of them at once.
    for (const S_PartData* part : m_parts_by_order) {
        if (part == nullptr || request.m_frame >= part->m_states.size()) continue;
        const S_PartState* state = &part->m_states[request.m_frame];
        Memory::PrefetchLines(state, state + 1);
    }
    for (const S_PartData* part : m_parts_by_order) {
        // Must match the test in the prefetch loop; parts can have fewer baked states than the
        // requested frame needs.
        if (part == nullptr || request.m_frame >= part->m_states.size()) continue;
        const S_PartState& state = part->m_states[request.m_frame];
        const Resource::TextureManager::IC_TextureHandle* region = DrawnRegion(state, cells);
        if (region == nullptr) continue;

        Draw::S_SpriteVertex vertices[4];
        BuildPartVertices(state, request.m_reverse_x, request.m_reverse_y, cells, vertices);
        const Math::S_Matrix4x4 world =
            CalculatePartMatrix(state, *request.m_position, *request.m_scale, request.m_reverse_x, request.m_reverse_y);
        if (context != nullptr) {
            C_GpuShaderResourceView* view = region->GetShaderResourceView();
            // The texture uses the same slot number as the sampler bound in BindState.
            context->PSSetShaderResources(m_sampler_slot, 1, &view);
        }
        // Each part has its own world matrix, so the constants must be set before its draw call
        // and quads cannot be merged into one.
        D3D11::SetTransformConstants(world, m_view, m_projection);
        // A quad that did not reach the buffer would draw whatever an earlier
        // frame left at its offset.
        if (!buffer->Append(vertices, sizeof(vertices))) continue;
        // Converts the byte offset into a first vertex: offset 288 / 36 = vertex 8, the third quad
        // of the ring.
        if (context != nullptr) context->Draw(4, buffer->m_last_offset / kVertexStride);
    }
}

void C_AnimationDrawer::BuildPartVertices(const S_PartState& state, bool reverse_x, bool reverse_y,
                                          const Vector<S_CellData>& cells, Draw::S_SpriteVertex (&vertices)[4]) {
    Math::S_Vector2<float> corners[4];
    CalculatePartQuad(state, reverse_x ? -1.0f : 1.0f, reverse_y ? -1.0f : 1.0f, corners);
    const Resource::TextureManager::IC_TextureHandle* region = nullptr;
    // Repeats the index check of DrawnRegion because this method is public and static and can be
    // called without it. Visibility is not tested here.
    if (state.m_cell_index >= 0 && static_cast<std::size_t>(state.m_cell_index) < cells.size()) {
        region = cells[static_cast<std::size_t>(state.m_cell_index)].m_texture.Get();
    }
    const float opacity = static_cast<float>(state.m_opacity);
    const float* fraction = ByteFractions();
    for (int i = 0; i < 4; ++i) {
        const S_PartColor& color = state.m_colors[i];
        vertices[i].m_position = Math::S_Vector3<float>(corners[i].m_x, corners[i].m_y, 0.0f);
        // Opacity scales alpha only: a corner alpha of 255 with opacity 51 gives 1.0 * 51 / 255 =
        // 0.2.
        vertices[i].m_color = Math::S_Vector4<float>(fraction[color.m_red], fraction[color.m_green],
                                                     fraction[color.m_blue], (fraction[color.m_alpha] * opacity) / 255.0f);
        // Mirroring is left to the corner positions; the texture corners keep their order, so the
        // image turns with the quad.
        vertices[i].m_uv = region != nullptr ? region->GetUV(i) : Math::S_Vector2<float>();
    }
}

// C_AnimationPlayer::CalculateQuadrangle builds its corners from the same matrix without the
// transposition. A change to the placement must reach both, or collision quads drift from what is
// drawn.
Math::S_Matrix4x4 C_AnimationDrawer::CalculatePartMatrix(const S_PartState& state,
                                                         const Math::S_Vector3<float>& position,
                                                         const Math::S_Vector2<float>& scale, bool reverse_x,
                                                         bool reverse_y) {
    return Math::Transpose(
        MakePartWorldMatrix(state, position, scale, reverse_x ? -1.0f : 1.0f, reverse_y ? -1.0f : 1.0f));
}

}  // namespace Orvin::SpriteStudio
