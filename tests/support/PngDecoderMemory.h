#pragma once

// What libpng holds to read a file, for the image tests and the loader benchmark.

#include <cstdint>
#include <vector>

#include "platform/image/ImageFrame.h"
#include "platform/image/PngCodec.h"

namespace PngMemory {

// The most memory libpng held at once to read a file's header and pixels in the
// file's own format; 0 when either fails.
inline std::uint64_t PeakDecoderBytes(const std::vector<std::uint8_t>& file) {
    namespace I = Platform::Image;
    I::Png::C_PngReader reader;
    I::Png::S_Header header;
    if (reader.Open(file.data(), file.size(), &header) != I::kImageOk) return 0;
    const I::ePixelFormat format =
        I::NativePngFormat(header.m_colour_type, header.m_bit_depth, header.m_has_transparency);
    const std::uint64_t row_bytes = I::GetMinimumRowPitch(header.m_width, format);
    std::vector<std::uint8_t> pixels(row_bytes * header.m_height);
    std::vector<std::uint8_t*> rows;
    for (std::uint32_t y = 0; y < header.m_height; ++y) rows.push_back(pixels.data() + row_bytes * y);
    if (reader.ReadPixels(format, rows.data(), row_bytes) != I::kImageOk) return 0;
    return reader.GetPeakDecoderBytes();
}

}  // namespace PngMemory
