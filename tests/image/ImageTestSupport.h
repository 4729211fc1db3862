#pragma once

#include <cstdint>
#include <vector>

#include "platform/image/ImageFrame.h"
#include "tools/png/PngWriter.h"

namespace ImageTest {

using Bytes = std::vector<std::uint8_t>;

inline DataKit::S_PngImage MakePng(DataKit::ePngColour colour, int depth, std::uint32_t width, std::uint32_t height,
                                   Bytes samples) {
    DataKit::S_PngImage image;
    image.m_colour = colour;
    image.m_bit_depth = depth;
    image.m_width = width;
    image.m_height = height;
    image.m_samples = std::move(samples);
    return image;
}

inline Bytes Encode(const DataKit::S_PngImage& image) {
    Bytes bytes;
    EXPECT_TRUE(DataKit::EncodePng(image, bytes));
    return bytes;
}

// Every pixel of a source, tightly packed; empty when copying fails.
inline Bytes CopyAll(Platform::Image::IC_BitmapSource& source) {
    const std::uint64_t pitch = Platform::Image::GetMinimumRowPitch(source.GetWidth(), source.GetPixelFormat());
    Bytes pixels(pitch * source.GetHeight());
    if (!Platform::Image::Succeeded(
            source.CopyPixels(static_cast<std::uint32_t>(pitch), pixels.size(), pixels.data())))
        return {};
    return pixels;
}

}  // namespace ImageTest
