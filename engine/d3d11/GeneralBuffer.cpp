/*
 * Fills a GPU buffer as a ring on the context taken from g_device at construction, and tears such
 * objects down. Append settles the position first, then maps, copies and unmaps; the offsets stay
 * advanced even when it fails after that point.
 */
#include "engine/d3d11/GeneralBuffer.h"

#include <cstring>

#include "engine/d3d11/Device.h"
#include "engine/d3d11/SafeRelease.h"

namespace Orvin::D3D11 {

using namespace Platform::Gpu;

GeneralBuffer::GeneralBuffer() : m_context(g_device != nullptr ? g_device->m_immediate_context : nullptr) {}

bool GeneralBuffer::Append(const void* source, std::uint32_t size) {
    // One append must fit the whole buffer; anything larger would be copied
    // past the mapped range.
    if (size > m_capacity) return false;
    eMap map_type = MAP_WRITE_NO_OVERWRITE;
    // The second test catches a 32-bit wrap of the sum. With capacity 100, offset 80 and size 30,
    // 110 exceeds 100, so the bytes go to 0 and the next write starts at 30.
    if (m_write_offset + size > m_capacity || m_write_offset + size < m_write_offset) {
        m_write_offset = 0;
        map_type = MAP_WRITE_DISCARD;
    }
    m_last_offset = m_write_offset;
    m_write_offset += size;
    if (m_context == nullptr || m_buffer == nullptr) return false;
    S_MappedSubresource mapped;
    if (Failed(m_context->Map(m_buffer, 0, map_type, 0, &mapped))) return false;
    if (size > 0) std::memcpy(static_cast<std::uint8_t*>(mapped.m_data) + m_last_offset, source, size);
    m_context->Unmap(m_buffer, 0);
    return true;
}

}  // namespace Orvin::D3D11

namespace Orvin::Utility {

// GeneralBuffer has no destructor that releases m_buffer, so the release must come before the
// object's memory goes back.
void S_DefaultDeleter<D3D11::GeneralBuffer>::operator()(D3D11::GeneralBuffer* pointer) const {
    if (pointer == nullptr) return;
    D3D11::SafeRelease(pointer->m_buffer);
    pointer->~GeneralBuffer();
    if (Memory::g_general_memory_pool != nullptr) Memory::g_general_memory_pool->Free(pointer);
}

}  // namespace Orvin::Utility
