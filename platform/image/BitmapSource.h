#pragma once

#include <array>
#include <cstdint>

#include "platform/image/ImageResult.h"
#include "platform/image/PixelFormat.h"

namespace Platform::Image {

// A palette of straight (not premultiplied) RGBA entries, 8 bits a channel.
struct S_Palette {
    std::array<std::array<std::uint8_t, 4>, 256> m_entries{};
    std::uint32_t m_count = 0;
};

// Takes the rows of a source one at a time, top to bottom.
class IC_RowSink {
public:
    // Row y, tightly packed in the source's format; valid only during the call.
    // A failure stops the reading and is its result.
    virtual ImageResult TakeRow(std::uint32_t y, const std::uint8_t* row) = 0;

protected:
    ~IC_RowSink() = default;
};

// Something that yields a whole image in one pixel format: a decoded frame, a
// format converter or a scaler.
class IC_BitmapSource {
public:
    virtual ~IC_BitmapSource() = default;
    virtual std::uint32_t GetWidth() const = 0;
    virtual std::uint32_t GetHeight() const = 0;
    virtual ePixelFormat GetPixelFormat() const = 0;
    // The palette of an indexed source; null for every other one.
    virtual const S_Palette* GetPalette() const { return nullptr; }
    // Writes the whole image, rows row_pitch bytes apart, into buffer_size bytes.
    // Sub-byte pixels are packed from the high bit; 16-bit channels are little-endian.
    virtual ImageResult CopyPixels(std::uint32_t row_pitch, std::uint64_t buffer_size, std::uint8_t* buffer) = 0;
    // Hands every row to sink in order. By default through a copy of the whole
    // image; sources that can make their rows one at a time do, so that what
    // reads them needs no copy of the whole source.
    virtual ImageResult ReadRows(IC_RowSink& sink);
};

// A sink that stores the rows into a caller's buffer, rows row_pitch bytes apart.
class C_BufferRowSink final : public IC_RowSink {
public:
    C_BufferRowSink(std::uint8_t* buffer, std::uint32_t row_pitch, std::uint64_t row_bytes)
        : m_buffer(buffer), m_row_pitch(row_pitch), m_row_bytes(row_bytes) {}
    ImageResult TakeRow(std::uint32_t y, const std::uint8_t* row) override;

private:
    std::uint8_t* m_buffer;
    std::uint32_t m_row_pitch;
    std::uint64_t m_row_bytes;
};

// Whether a whole image of this source fits the caller's buffer with that pitch.
bool FitsBuffer(const IC_BitmapSource& source, std::uint32_t row_pitch, std::uint64_t buffer_size);

}  // namespace Platform::Image
