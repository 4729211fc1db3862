#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/memory/Allocator.h"

namespace Orvin::SpriteStudio {

// The one reader of an animation file's bytes. Every offset, count and string
// goes through it: a seek or read outside the data fails, the failure sticks,
// and every later read gives zero, so the loader checks once per record and
// refuses the whole file.
//
// It also bounds what the file may make. Records may share tables, part lists
// and strings, so a few bytes can ask for millions of records: every record and
// every copied string byte is charged against a budget before it is made, and
// a file that asks for more fails like one that reads outside itself.
class C_ByteCursor {
public:
    C_ByteCursor(const std::uint8_t* data, std::size_t size, std::uint64_t budget)
        : m_data(data), m_size(size), m_budget(budget) {}

    // Moves to an offset from the first byte; a negative offset or one past the
    // end fails.
    bool Seek(std::int64_t offset);
    // True when count records of record_size bytes fit from offset on.
    bool Fits(std::int64_t offset, std::int64_t count, std::size_t record_size) const;

    std::int16_t ReadS16();
    std::uint16_t ReadU16();
    std::int32_t ReadS32();
    std::uint32_t ReadU32();
    float ReadF32();
    void Skip(std::size_t bytes);

    // Takes count x size bytes from the budget; false, and failed, when they are
    // not left.
    bool Charge(std::uint64_t count, std::uint64_t size);

    // Reads the s32 offset at the cursor and copies the NUL-terminated string it
    // points to; the cursor itself moves only past the offset.
    String ReadStringField();
    // The NUL-terminated string at an offset, charged to the budget; one that runs
    // to the end fails.
    String ReadStringAt(std::int32_t offset);

    std::size_t Position() const { return m_position; }
    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }

private:
    // Marks the read as failed when it would pass the end.
    bool Take(std::size_t bytes, const std::uint8_t*& at);

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
    std::uint64_t m_budget;
    bool m_failed = false;
};

}  // namespace Orvin::SpriteStudio
