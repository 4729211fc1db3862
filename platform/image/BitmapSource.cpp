/*
 * Gives image sources a default way to deliver rows, a sink that stores rows in a buffer, and the
 * size check for caller buffers. The default ReadRows is built on the source's CopyPixels, so a
 * source whose CopyPixels calls ReadRows must override ReadRows, or the two would call each other
 * without end.
 */
#include "platform/image/BitmapSource.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace Platform::Image {

namespace {

// A whole image of source in a tightly packed buffer (new[] with nothrow);
// null with the failure in result.
std::uint8_t* CopyWholeImage(IC_BitmapSource& source, std::uint64_t* row_pitch, ImageResult* result) {
    const std::uint64_t pitch = GetMinimumRowPitch(source.GetWidth(), source.GetPixelFormat());
    const std::uint64_t height = source.GetHeight();
    // CopyPixels takes a 32-bit pitch, and the division keeps pitch * height within size_t; height
    // is tested first because zero cannot divide.
    if (pitch > std::numeric_limits<std::uint32_t>::max() ||
        (height != 0 && pitch > std::numeric_limits<std::size_t>::max() / height)) {
        *result = kImageOutOfMemory;
        return nullptr;
    }
    const std::uint64_t size = pitch * height;
    std::uint8_t* buffer = new (std::nothrow) std::uint8_t[size == 0 ? 1 : static_cast<std::size_t>(size)];
    if (buffer == nullptr) {
        *result = kImageOutOfMemory;
        return nullptr;
    }
    *result = source.CopyPixels(static_cast<std::uint32_t>(pitch), size, buffer);
    if (!Succeeded(*result)) {
        delete[] buffer;
        return nullptr;
    }
    *row_pitch = pitch;
    return buffer;
}

}  // namespace

bool FitsBuffer(const IC_BitmapSource& source, std::uint32_t row_pitch, std::uint64_t buffer_size) {
    const std::uint64_t stride = GetMinimumRowPitch(source.GetWidth(), source.GetPixelFormat());
    if (row_pitch < stride) return false;
    const std::uint32_t height = source.GetHeight();
    if (height == 0) return true;
    // The last row needs only its pixels, not the padding after them: width 10 at 24 bits, pitch
    // 32 and height 3 need 2 * 32 + 30 = 94 bytes.
    return static_cast<std::uint64_t>(row_pitch) * (height - 1) + stride <= buffer_size;
}

ImageResult IC_BitmapSource::ReadRows(IC_RowSink& sink) {
    ImageResult result = kImageOk;
    std::uint64_t pitch = 0;
    std::unique_ptr<std::uint8_t[]> pixels(CopyWholeImage(*this, &pitch, &result));
    if (!pixels) return result;
    for (std::uint32_t y = 0, height = GetHeight(); y < height; ++y) {
        result = sink.TakeRow(y, pixels.get() + pitch * y);
        if (!Succeeded(result)) return result;
    }
    return kImageOk;
}

ImageResult C_BufferRowSink::TakeRow(std::uint32_t y, const std::uint8_t* row) {
    // The pitch is widened before the multiplication, so the offset of a late row does not wrap at
    // 32 bits.
    std::memcpy(m_buffer + static_cast<std::uint64_t>(m_row_pitch) * y, row, static_cast<std::size_t>(m_row_bytes));
    return kImageOk;
}

}  // namespace Platform::Image
