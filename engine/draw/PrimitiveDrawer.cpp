/*
 * Owns a pooled vertex buffer and binds it whole; because the binding offset stays 0, draws must
 * select appended vertices by their start vertex.
 */
#include "engine/draw/PrimitiveDrawer.h"

#include "engine/memory/Allocator.h"

namespace Orvin::Draw {

C_PrimitiveDrawer::C_PrimitiveDrawer() : m_vertex_buffer(Memory::NewInPool<D3D11::GeneralBuffer>()) {}

C_PrimitiveDrawer::~C_PrimitiveDrawer() { m_vertex_buffer.Reset(); }

void C_PrimitiveDrawer::BindBuffers() {
    D3D11::GeneralBuffer* buffer = m_vertex_buffer.Get();
    if (buffer == nullptr || buffer->m_context == nullptr) return;
    const std::uint32_t offset = 0;
    buffer->m_context->IASetVertexBuffers(0, 1, &buffer->m_buffer, &m_vertex_stride, &offset);
}

}  // namespace Orvin::Draw
