/*
 * Queues sprite records and draws them through one of two engine drawers, picked at compile time
 * by overloads of InitializeEngineBuffers, ReserveStore and DrawQueue. The primitive form sets
 * texture, blend mode and matrices and issues a draw for each textured record. The instancing form
 * transforms the corners on the CPU into m_vertex_store, queues pointers to them and flushes once.
 * Initialize comes first, then per frame Clear, Add, BindRenderState and Draw; Draw relies on the
 * completeness flag that BindRenderState sets.
 */
#include "game/draw/SpriteDrawer.h"

#include "engine/d3d11/Device.h"
#include "engine/d3d11/RenderStates.h"
#include "engine/memory/Prefetch.h"
#include "game/global/ResourceManager.h"

namespace Game::Draw {

using namespace Orvin;
using namespace Platform::Gpu;
using Orvin::Draw::C_IndexInstancingDrawer;
using Orvin::Draw::C_PrimitiveDrawer;
using Resource::TextureManager::IC_TextureHandle;

namespace {

// Null while there is no device, so callers test the result before they use it.
C_GpuContext* ImmediateContext() { return D3D11::g_device != nullptr ? D3D11::g_device->m_immediate_context : nullptr; }

void BindTexture(C_GpuContext* context, std::uint32_t slot, const IC_TextureHandle& texture) {
    if (context == nullptr) return;
    C_GpuShaderResourceView* view = texture.GetShaderResourceView();
    context->PSSetShaderResources(slot, 1, &view);
}

// The record's corners with their own colours and mapped texture coordinates,
// at z 0, written straight into the four vertices given.
void BuildSpriteVertices(const S_SpriteRecord& record, S_SpriteVertex* vertices) {
    // The record's texture is dereferenced below, so both callers skip records without one before
    // they come here.
    Math::S_Vector2<float> corners[4];
    Math::S_Vector2<float> uvs[4];
    SpriteCornerPositions(record, corners);
    SpriteCornerTextureCoords(record, *record.m_texture, uvs);
    for (int i = 0; i < 4; ++i) {
        vertices[i].m_position = Math::S_Vector3<float>(corners[i].m_x, corners[i].m_y, 0.0f);
        vertices[i].m_color = record.m_vertices[i].m_color;
        vertices[i].m_uv = uvs[i];
    }
}

// A strip turns four vertices into a sprite's two triangles, so this form needs no indices. The
// buffer is dynamic and CPU-writable because DrawEach appends new vertices for each sprite.
void InitializeEngineBuffers(C_PrimitiveDrawer& drawer, std::uint32_t sprites) {
    D3D11::GeneralBuffer* buffer = drawer.m_vertex_buffer.Get();
    buffer->m_capacity = sprites * 4 * sizeof(S_SpriteVertex);
    D3D11::CreateBuffer(&buffer->m_buffer, buffer->m_capacity, USAGE_DYNAMIC, BIND_VERTEX_BUFFER, CPU_ACCESS_WRITE,
                        nullptr);
    drawer.m_vertex_stride = sizeof(S_SpriteVertex);
    drawer.m_primitive_topology = PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
}

void InitializeEngineBuffers(C_IndexInstancingDrawer& drawer, std::uint32_t sprites) {
    // Two triangles sharing the edge 1-2. They wind in opposite directions, which works because
    // BindRenderState turns culling off.
    static const std::uint32_t kQuadIndices[6] = {0, 1, 2, 1, 2, 3};
    C_IndexInstancingDrawer::S_SetupDesc desc;
    desc.m_vertex_stride = sizeof(S_SpriteVertex);
    desc.m_vertices_per_instance = 4;
    desc.m_indices_per_instance = 6;
    desc.m_index_template = kQuadIndices;
    desc.m_instances_per_batch = sprites;
    drawer.Setup(desc);
    drawer.m_primitive_topology = PRIMITIVE_TOPOLOGY_TRIANGLELIST;
}

// The queue was written a whole draw walk ago: its records are read from far
// in the caches, so the flush asks for the ones a few places ahead.
constexpr std::size_t kRecordsAhead = 4;

[[gnu::always_inline]] inline void PrefetchRecord(const S_SpriteRecord* records, std::size_t count, std::size_t at) {
    // Near the end of the queue the place ahead lies past the last record, and no address is
    // formed for it.
    if (at >= count) return;
    Memory::PrefetchLines(records + at, records + at + 1);
}

// One draw per sprite, transformed by the vertex shader.
template <class Records>
void DrawEach(const Records& records, C_PrimitiveDrawer& drawer, std::uint32_t slot, const Math::S_Matrix4x4& view,
              const Math::S_Matrix4x4& projection) {
    C_GpuContext* context = ImmediateContext();
    D3D11::GeneralBuffer* buffer = drawer.m_vertex_buffer.Get();
    Math::C_RotationReuse rotation;
    for (const S_SpriteRecord& record : records) {
        if (!record.m_texture) continue;
        // Transposed for the shader constants. The instancing form passes an identity matrix,
        // which is its own transpose, and so skips this step.
        const Math::S_Matrix4x4 world = Math::Transpose(
            Math::MakeWorldMatrix(record.m_position, rotation.Get(record.m_rotation), record.m_scale));
        BindTexture(context, slot, *record.m_texture);
        D3D11::SetBlendMode(record.m_blend_mode);
        D3D11::SetTransformConstants(world, view, projection);
        S_SpriteVertex vertices[4];
        BuildSpriteVertices(record, vertices);
        buffer->Append(vertices, sizeof(vertices));
        // The offset is in bytes while Draw takes a first vertex: a block placed eight vertex
        // sizes into the buffer starts at vertex 8. The offset must therefore be a multiple of the
        // vertex size.
        if (context != nullptr) context->Draw(4, buffer->m_last_offset / sizeof(S_SpriteVertex));
    }
}

// The primitive form leaves the store unused; this empty overload lets InitializeBuffers compile
// for both forms.
void ReserveStore(C_PrimitiveDrawer&, Vector<S_SpriteVertex>&) {}

// 512 sprites; a larger frame makes its room before it queues any.
void ReserveStore(C_IndexInstancingDrawer&, Vector<S_SpriteVertex>& store) {
    const std::size_t vertices = 2048;
    if (store.capacity() < vertices) store.reserve(vertices);
}

void DrawQueue(C_SpriteDrawer<C_PrimitiveDrawer>& drawer) {
    DrawEach(drawer.m_records, drawer.m_engine_drawer, drawer.m_sampler_slot, drawer.m_view, drawer.m_projection);
}

// Corners transformed here; one texture and one blend state for the whole flush.
void DrawQueue(C_SpriteDrawer<C_IndexInstancingDrawer>& drawer) {
    // The first record with a texture decides texture and blend mode for the batch, even where
    // later records name others. If there is none, nothing is flushed.
    const S_SpriteRecord* first = nullptr;
    for (const S_SpriteRecord& record : drawer.m_records) {
        if (record.m_texture) {
            first = &record;
            break;
        }
    }
    if (first == nullptr) return;
    BindTexture(ImmediateContext(), drawer.m_sampler_slot, *first->m_texture);
    D3D11::SetBlendMode(first->m_blend_mode);
    // The world matrix is already applied to the corners below, so the shader gets the identity;
    // another matrix would transform them twice.
    D3D11::SetTransformConstants(Math::MakeIdentityMatrix(), drawer.m_view, drawer.m_projection);

    // The engine drawer reads the queued vertices at the flush: the store gets
    // its whole room first, so no address handed out below can move.
    Vector<S_SpriteVertex>& store = drawer.m_vertex_store;
    // An upper bound, since records without a texture take no vertices: 700 records ask for 2800.
    // The store is empty here because each flush ends by clearing it.
    const std::size_t needed = drawer.m_records.size() * 4;
    if (store.capacity() < needed) store.reserve(needed);
    auto& queue = drawer.m_engine_drawer.m_queue;
    queue.reserve(queue.size() + drawer.m_records.size());
    Math::C_RotationReuse rotation;
    const S_SpriteRecord* records = drawer.m_records.data();
    const std::size_t count = drawer.m_records.size();
    for (std::size_t n = 0; n < count; ++n) {
        PrefetchRecord(records, count, n + kRecordsAhead);
        const S_SpriteRecord& record = records[n];
        if (!record.m_texture) continue;
        const std::size_t start = store.size();
        // Stays within the reserved room, so the pointers queued for earlier sprites remain valid.
        store.resize(start + 4);
        S_SpriteVertex* vertices = &store[start];
        BuildSpriteVertices(record, vertices);
        const Math::S_Matrix4x4 world =
            Math::MakeWorldMatrix(record.m_position, rotation.Get(record.m_rotation), record.m_scale);
        for (int i = 0; i < 4; ++i) {
            Math::S_Vector3<float>& position = vertices[i].m_position;
            // The w of 1 lets the matrix's translation move the corner; with 0 it would be lost.
            const Math::S_Vector4<float> p =
                Math::TransformVector4(world, Math::S_Vector4<float>(position.m_x, position.m_y, 0.0f, 1.0f));
            position = Math::S_Vector3<float>(p.m_x, p.m_y, p.m_z);
        }
        // One pointer per sprite, to the first of its four consecutive vertices.
        queue.push_back(vertices);
    }
    // The flush has to come before the clear, as the queue points into the store.
    drawer.m_engine_drawer.Flush();
    store.clear();
}

}  // namespace

template <class D>
C_SpriteDrawer<D>::C_SpriteDrawer() : m_view(Math::MakeIdentityMatrix()), m_projection(Math::MakeIdentityMatrix()) {}

template <class D>
C_SpriteDrawer<D>::~C_SpriteDrawer() {
    m_vertex_store = Vector<S_SpriteVertex>();
    m_records = Vector<S_SpriteRecord>();
    m_sampler.Reset();
    m_vertex_shader.Reset();
}

template <class D>
void C_SpriteDrawer<D>::Initialize() {
    m_vertex_shader = Global::GetShaderByName("VertexShader");
    m_engine_drawer.SetVertexShader(m_vertex_shader);
    m_engine_drawer.SetPixelShader(Global::GetShaderByName("PixelShader"));
    m_engine_drawer.SetFetchShader(Global::GetShaderByName("FetchShader"));
    InitializeBuffers();
}

template <class D>
void C_SpriteDrawer<D>::InitializeBuffers() {
    InitializeEngineBuffers(m_engine_drawer, kSpritesPerRing);
    ReserveStore(m_engine_drawer, m_vertex_store);
}

// Takes effect at the next BindRenderState. The slot is also the one the sprite textures are bound
// to.
template <class D>
void C_SpriteDrawer<D>::SetSamplerState(const SamplerPtr& sampler) {
    m_sampler = sampler;
    m_sampler_slot = 0;
}

template <class D>
void C_SpriteDrawer<D>::Add(const S_SpriteRecord& record) {
    m_records.push_back(record);
}

template <class D>
void C_SpriteDrawer<D>::Clear() {
    m_records.clear();
    BindRenderState();
}

template <class D>
void C_SpriteDrawer<D>::BindRenderState() {
    if (C_GpuContext* context = ImmediateContext()) {
        context->RSSetState(D3D11::g_rasterizer_cull_none);
        // Without a sampler a null one is bound, which replaces whatever another drawer left in
        // the slot.
        C_GpuSamplerState* sampler = m_sampler ? m_sampler->Get() : nullptr;
        context->PSSetSamplers(m_sampler_slot, 1, &sampler);
    }
    m_is_state_complete = m_engine_drawer.Apply();
    m_engine_drawer.BindBuffers();
}

template <class D>
void C_SpriteDrawer<D>::Draw() {
    // The flag starts out false, so a Draw before the first BindRenderState does nothing.
    if (m_is_state_complete) DrawQueue(*this);
}

// The member templates are defined in this source file, so other users link against these two
// instantiations. A further engine drawer needs its own line here and its own overloads above.
template class C_SpriteDrawer<C_PrimitiveDrawer>;
template class C_SpriteDrawer<C_IndexInstancingDrawer>;

}  // namespace Game::Draw
