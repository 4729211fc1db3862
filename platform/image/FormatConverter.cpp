#include "platform/image/FormatConverter.h"

#include <memory>
#include <new>

#include "platform/image/PixelRows.h"

namespace Platform::Image {

bool CanConvert(ePixelFormat source, ePixelFormat target) {
    if (!CanReadRow(source) || !CanWriteRow(target)) return false;
    // A grey target from colour would need a luminance rule no caller wants.
    if ((target == ePixelFormat::Gray8bpp || target == ePixelFormat::Gray16bpp) && !IsGrayFormat(source)) return false;
    return true;
}

ImageResult C_FormatConverter::Initialize(IC_BitmapSource* source, ePixelFormat target) {
    m_source = nullptr;
    m_target = ePixelFormat::Undefined;
    if (source == nullptr) return kImageInvalidArgument;
    if (!CanConvert(source->GetPixelFormat(), target)) return kImageUnsupportedConversion;
    m_source = source;
    m_target = target;
    return kImageOk;
}

ImageResult C_FormatConverter::CopyPixels(std::uint32_t row_pitch, std::uint64_t buffer_size, std::uint8_t* buffer) {
    if (m_source == nullptr) return kImageBadImage;
    if (buffer == nullptr || !FitsBuffer(*this, row_pitch, buffer_size)) return kImageInvalidArgument;
    ImageResult result = kImageOk;
    std::uint64_t source_pitch = 0;
    std::unique_ptr<std::uint8_t[]> pixels(CopyWholeImage(*m_source, &source_pitch, &result));
    if (!pixels) return result;
    const std::uint32_t width = GetWidth();
    std::unique_ptr<std::uint16_t[]> line(new (std::nothrow) std::uint16_t[static_cast<std::size_t>(width) * 4]);
    if (!line) return kImageOutOfMemory;
    const ePixelFormat from = m_source->GetPixelFormat();
    const S_Palette* palette = m_source->GetPalette();
    for (std::uint32_t y = 0, height = GetHeight(); y < height; ++y) {
        ReadRowRgba16(from, palette, pixels.get() + source_pitch * y, width, line.get());
        WriteRowRgba16(m_target, line.get(), width, buffer + static_cast<std::uint64_t>(row_pitch) * y);
    }
    return kImageOk;
}

}  // namespace Platform::Image
