#pragma once

#include <cstdint>

namespace Platform::Riff {

// A four-character code as stored in the file: the first character in the low byte.
constexpr std::uint32_t MakeFourCC(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24);
}

constexpr std::uint32_t kRiffId = MakeFourCC('R', 'I', 'F', 'F');

// A chunk found by a descent. Sizes are already clamped to the parent and to the
// bytes present, so every byte between m_data_offset and m_data_offset + m_size
// exists.
struct S_Chunk {
    std::uint32_t m_id = 0;
    std::uint32_t m_size = 0;         // bytes of data (for "RIFF": form type included)
    std::uint32_t m_declared_size = 0;  // the size the header states
    std::uint32_t m_form_type = 0;    // "RIFF" chunks only
    std::uint32_t m_data_offset = 0;  // offset of the data from the buffer's start
};

// Reads RIFF chunks from a buffer in memory; the buffer is not copied and must
// outlive the reader. A descent moves into the chunk found (the position is its
// first data byte, after the form type of a "RIFF" chunk); an ascent moves past
// the chunk and its pad byte. Chunks are searched in order from the position.
class C_RiffReader {
public:
    C_RiffReader(const std::uint8_t* data, std::uint32_t size);

    // The next top-level "RIFF" chunk of the form type.
    bool DescendRiff(std::uint32_t form_type, S_Chunk* chunk);
    // The next chunk of the id inside parent, from the position on.
    bool DescendChunk(std::uint32_t id, const S_Chunk& parent, S_Chunk* chunk);
    // To the first byte after the chunk and its pad byte (at most the end of the data).
    void Ascend(const S_Chunk& chunk);
    // Reads up to count bytes of the chunk from the position; the count read.
    std::uint32_t Read(const S_Chunk& chunk, void* destination, std::uint32_t count);

    std::uint32_t GetPosition() const { return m_position; }

private:
    // Reads the chunk header at the position within [.., end); false when no whole
    // header is there.
    bool ReadHeader(std::uint32_t end, S_Chunk* chunk) const;
    std::uint32_t NextAfter(const S_Chunk& chunk, std::uint32_t end) const;

    const std::uint8_t* m_data;
    std::uint32_t m_size;
    std::uint32_t m_position = 0;
};

}  // namespace Platform::Riff
