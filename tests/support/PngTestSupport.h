#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "tools/png/PngWriter.h"

namespace PngTest {

using Bytes = std::vector<std::uint8_t>;

// An image of the given colour type and depth; samples are its rows as the
// file stores them.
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

// The PNG file of image; a failed encoding fails the test.
inline Bytes Encode(const DataKit::S_PngImage& image) {
    Bytes bytes;
    EXPECT_TRUE(DataKit::EncodePng(image, bytes));
    return bytes;
}

}  // namespace PngTest
