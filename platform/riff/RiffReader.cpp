/*
 * Walks RIFF chunks in a memory buffer by moving one shared position. A descent reads headers
 * through ReadHeader and steps over chunks that don't match with NextAfter until it finds the one
 * asked for; Read then copies from the position and advances it. Ascend takes the position out of
 * a chunk so that the search can go on with its next sibling. A failed descent leaves the position
 * where the search stopped.
 */
#include "platform/riff/RiffReader.h"

#include <algorithm>
#include <cstring>

namespace Platform::Riff {

namespace {

// Puts the value together byte by byte, so p needs no alignment and the host's byte order does not
// matter.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

C_RiffReader::C_RiffReader(const std::uint8_t* data, std::uint32_t size)
    : m_data(data), m_size(data != nullptr ? size : 0) {}

bool C_RiffReader::ReadHeader(std::uint32_t end, S_Chunk* chunk) const {
    // The first test guards the unsigned subtraction, which would wrap to a huge count with the
    // position beyond end.
    if (m_position > end || end - m_position < 8) return false;
    const std::uint8_t* p = m_data + m_position;
    chunk->m_id = ReadU32(p);
    chunk->m_declared_size = ReadU32(p + 4);
    chunk->m_data_offset = m_position + 8;
    // With 20 bytes left after the header and a declared size of 100, m_size becomes 20.
    chunk->m_size = std::min(chunk->m_declared_size, end - chunk->m_data_offset);
    chunk->m_form_type = 0;
    return true;
}

std::uint32_t C_RiffReader::NextAfter(const S_Chunk& chunk, std::uint32_t end) const {
    // Added in 64 bits so that the sum cannot wrap before it is clamped. Five data bytes at offset
    // 8 end at 13, and the pad byte makes the next header start at 14.
    std::uint64_t next = static_cast<std::uint64_t>(chunk.m_data_offset) + chunk.m_size + (chunk.m_size & 1u);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(next, end));
}

bool C_RiffReader::DescendRiff(std::uint32_t form_type, S_Chunk* chunk) {
    S_Chunk found;
    while (ReadHeader(m_size, &found)) {
        if (found.m_id == kRiffId && found.m_size >= 4 &&
            ReadU32(m_data + found.m_data_offset) == form_type) {
            found.m_form_type = form_type;
            *chunk = found;
            m_position = found.m_data_offset + 4;
            return true;
        }
        const std::uint32_t next = NextAfter(found, m_size);
        if (next <= m_position) break;
        m_position = next;
    }
    return false;
}

bool C_RiffReader::DescendChunk(std::uint32_t id, const S_Chunk& parent, S_Chunk* chunk) {
    const std::uint32_t end = parent.m_data_offset + parent.m_size;
    const std::uint32_t first = parent.m_data_offset + (parent.m_id == kRiffId ? 4u : 0u);
    // A position already past the start is kept, so repeated descents with the same id find
    // successive chunks once each is ascended.
    if (m_position < first) m_position = first;
    S_Chunk found;
    while (ReadHeader(end, &found)) {
        if (found.m_id == id) {
            *chunk = found;
            m_position = found.m_data_offset;
            return true;
        }
        const std::uint32_t next = NextAfter(found, end);
        if (next <= m_position) break;
        m_position = next;
    }
    return false;
}

void C_RiffReader::Ascend(const S_Chunk& chunk) { m_position = NextAfter(chunk, m_size); }

std::uint32_t C_RiffReader::Read(const S_Chunk& chunk, void* destination, std::uint32_t count) {
    const std::uint32_t end = chunk.m_data_offset + chunk.m_size;
    // A position outside the chunk's data reads nothing, which also keeps the subtraction below
    // from wrapping.
    if (m_position < chunk.m_data_offset || m_position >= end) return 0;
    const std::uint32_t n = std::min(count, end - m_position);
    std::memcpy(destination, m_data + m_position, n);
    m_position += n;
    return n;
}

}  // namespace Platform::Riff
