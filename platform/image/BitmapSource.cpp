#include "platform/image/BitmapSource.h"

#include <cstring>
#include <memory>

#include "platform/image/PixelRows.h"

namespace Platform::Image {

bool FitsBuffer(const IC_BitmapSource& source, std::uint32_t row_pitch, std::uint64_t buffer_size) {
    const std::uint64_t stride = GetMinimumRowPitch(source.GetWidth(), source.GetPixelFormat());
    if (row_pitch < stride) return false;
    const std::uint32_t height = source.GetHeight();
    if (height == 0) return true;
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
    std::memcpy(m_buffer + static_cast<std::uint64_t>(m_row_pitch) * y, row, static_cast<std::size_t>(m_row_bytes));
    return kImageOk;
}

}  // namespace Platform::Image
