#include "platform/image/BitmapSource.h"

namespace Platform::Image {

bool FitsBuffer(const IC_BitmapSource& source, std::uint32_t row_pitch, std::uint64_t buffer_size) {
    const std::uint64_t stride = GetMinimumRowPitch(source.GetWidth(), source.GetPixelFormat());
    if (row_pitch < stride) return false;
    const std::uint32_t height = source.GetHeight();
    if (height == 0) return true;
    return static_cast<std::uint64_t>(row_pitch) * (height - 1) + stride <= buffer_size;
}

}  // namespace Platform::Image
