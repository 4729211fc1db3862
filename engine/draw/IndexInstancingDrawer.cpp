/*
 * Draws many copies of one shape with plain indexed draws, by writing each copy's vertices and
 * shifted indices into two rings. Setup must run first, and the drawer must be applied and its
 * buffers bound before Flush, which only appends and draws. The vertex ring, the index ring and
 * the batch counters advance together, one instance at a time, and restart together when a batch
 * is full.
 */
#include "engine/draw/IndexInstancingDrawer.h"

#include "engine/d3d11/Device.h"

namespace Orvin::Draw {

using namespace Platform::Gpu;

C_IndexInstancingDrawer::C_IndexInstancingDrawer()
    : m_vertex_buffer(Memory::NewInPool<D3D11::GeneralBuffer>()), m_index_buffer(Memory::NewInPool<D3D11::GeneralBuffer>()) {}

C_IndexInstancingDrawer::~C_IndexInstancingDrawer() {
    m_scratch_indices = Vector<std::uint32_t>();
    m_index_template = Vector<std::uint32_t>();
    m_queue.clear();
    m_index_buffer.Reset();
    m_vertex_buffer.Reset();
}

// The template is copied, so the caller's array need only live through this call. It must hold
// m_indices_per_instance entries.
void C_IndexInstancingDrawer::Setup(const S_SetupDesc& desc) {
    m_vertex_stride = desc.m_vertex_stride;
    m_vertices_per_instance = desc.m_vertices_per_instance;
    m_indices_per_instance = desc.m_indices_per_instance;
    m_instances_per_batch = desc.m_instances_per_batch;
    m_index_template.assign(desc.m_index_template, desc.m_index_template + desc.m_indices_per_instance);
    m_scratch_indices.assign(desc.m_indices_per_instance, 0);

    // Whole instances fill the ring exactly: 100 instances of 4 vertices at 24 bytes take 9600, so
    // the append after a full batch is the one that restarts at 0.
    m_vertex_buffer->m_capacity = m_instances_per_batch * m_vertex_stride * m_vertices_per_instance;
    D3D11::CreateBuffer(&m_vertex_buffer->m_buffer, m_vertex_buffer->m_capacity, USAGE_DYNAMIC, BIND_VERTEX_BUFFER,
                        CPU_ACCESS_WRITE, nullptr);
    m_index_buffer->m_capacity = m_instances_per_batch * m_indices_per_instance * 4;
    D3D11::CreateBuffer(&m_index_buffer->m_buffer, m_index_buffer->m_capacity, USAGE_DYNAMIC, BIND_INDEX_BUFFER,
                        CPU_ACCESS_WRITE, nullptr);
}

void C_IndexInstancingDrawer::BindBuffers() {
    C_GpuContext* context = m_vertex_buffer->m_context;
    if (context == nullptr) return;
    const std::uint32_t offset = 0;
    context->IASetVertexBuffers(0, 1, &m_vertex_buffer->m_buffer, &m_vertex_stride, &offset);
    context->IASetIndexBuffer(m_index_buffer->m_buffer, FORMAT_R32_UINT, 0);
}

void C_IndexInstancingDrawer::Flush() {
    C_GpuContext* context = m_vertex_buffer->m_context;
    std::uint32_t pending = 0;
    const std::uint32_t vertex_bytes = m_vertices_per_instance * m_vertex_stride;
    const std::uint32_t index_bytes = m_indices_per_instance * 4;
    // The scratch room matches the template even if the template was replaced after Setup.
    const std::size_t template_size = m_index_template.size();
    if (m_scratch_indices.size() != template_size) m_scratch_indices.resize(template_size);
    const std::uint32_t* shape = m_index_template.data();
    std::uint32_t* rebased = m_scratch_indices.data();
    for (const void* instance : m_queue) {
        m_vertex_buffer->Append(instance, vertex_bytes);
        // Indices count from the ring's start, as the draws use base vertex 0. With 4 vertices per
        // instance, the third instance (2 already in the batch) turns template index 1 into 9.
        const std::uint32_t first_vertex = m_vertices_per_instance * m_instances_in_batch;
        for (std::size_t i = 0; i < template_size; ++i) rebased[i] = shape[i] + first_vertex;
        m_index_buffer->Append(rebased, index_bytes);
        ++m_instances_in_batch;
        ++pending;
        // The full batch must be drawn before the next append discards the rings' contents.
        if (m_instances_in_batch == m_instances_per_batch) {
            if (context != nullptr) context->DrawIndexed(pending * m_indices_per_instance, m_start_index, 0);
            pending = 0;
            m_instances_in_batch = 0;
            m_start_index = 0;
        }
    }
    if (pending > 0 && context != nullptr) context->DrawIndexed(pending * m_indices_per_instance, m_start_index, 0);
    m_queue.clear();
    // The next flush draws from behind this one. With 6 indices per instance, 3 instances drawn
    // from 0 leave the start at 18; after a full batch it counts from 0 again.
    m_start_index += pending * m_indices_per_instance;
}

}  // namespace Orvin::Draw
