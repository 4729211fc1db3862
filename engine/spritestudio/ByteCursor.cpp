/*
 * Decodes little-endian numbers and NUL-terminated strings from a byte array it only points into.
 * Fixed-size reads and Skip go through Take, which checks the remaining room and then advances;
 * string copies look at their own offset and leave the position alone. Seek, Take, Charge and
 * ReadStringAt test one shared failure flag first, so nothing moves or is charged once it is set.
 */
#include "engine/spritestudio/ByteCursor.h"

#include <cstring>

namespace Orvin::SpriteStudio {

bool C_ByteCursor::Seek(std::int64_t offset) {
    // An offset equal to m_size passes and leaves nothing to read. This bound keeps m_position
    // within m_size, so the subtraction in Take cannot wrap.
    if (m_failed || offset < 0 || static_cast<std::uint64_t>(offset) > m_size) {
        m_failed = true;
        return false;
    }
    m_position = static_cast<std::size_t>(offset);
    return true;
}

bool C_ByteCursor::Fits(std::int64_t offset, std::int64_t count, std::size_t record_size) const {
    if (offset < 0 || count < 0 || static_cast<std::uint64_t>(offset) > m_size) return false;
    const std::size_t room = m_size - static_cast<std::size_t>(offset);
    // Dividing avoids a product that could overflow: with 10 bytes of room and 4-byte records, 10
    // / 4 is 2, so a count of 3 is refused.
    return static_cast<std::uint64_t>(count) <= room / (record_size == 0 ? 1 : record_size);
}

bool C_ByteCursor::Charge(std::uint64_t count, std::uint64_t size) {
    if (m_failed || (size != 0 && count > m_budget / size)) {
        m_failed = true;
        return false;
    }
    m_budget -= count * size;
    return true;
}

bool C_ByteCursor::Take(std::size_t bytes, const std::uint8_t*& at) {
    if (m_failed || bytes > m_size - m_position) {
        m_failed = true;
        return false;
    }
    at = m_data + m_position;
    m_position += bytes;
    return true;
}

std::uint16_t C_ByteCursor::ReadU16() {
    const std::uint8_t* at = nullptr;
    if (!Take(2, at)) return 0;
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::int16_t C_ByteCursor::ReadS16() { return static_cast<std::int16_t>(ReadU16()); }

std::uint32_t C_ByteCursor::ReadU32() {
    const std::uint8_t* at = nullptr;
    if (!Take(4, at)) return 0;
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

std::int32_t C_ByteCursor::ReadS32() { return static_cast<std::int32_t>(ReadU32()); }

float C_ByteCursor::ReadF32() {
    const std::uint32_t bits = ReadU32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void C_ByteCursor::Skip(std::size_t bytes) {
    const std::uint8_t* at = nullptr;
    Take(bytes, at);
}

String C_ByteCursor::ReadStringField() { return ReadStringAt(ReadS32()); }

String C_ByteCursor::ReadStringAt(std::int32_t offset) {
    // Unlike in Seek, an offset equal to m_size fails: even an empty string needs its NUL byte.
    if (m_failed || offset < 0 || static_cast<std::size_t>(offset) >= m_size) {
        m_failed = true;
        return String();
    }
    const std::uint8_t* begin = m_data + offset;
    const void* nul = std::memchr(begin, 0, m_size - static_cast<std::size_t>(offset));
    if (nul == nullptr) {
        m_failed = true;
        return String();
    }
    const std::size_t length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - begin);
    // The NUL is charged too, so an empty string still costs 1.
    if (!Charge(length + 1, 1)) return String();
    return String(reinterpret_cast<const char*>(begin), length);
}

}  // namespace Orvin::SpriteStudio
