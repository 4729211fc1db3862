#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/FileWrite.h"

namespace DataKit {

// PNG colour types, as the file stores them.
enum class ePngColour : int { Gray = 0, Rgb = 2, Palette = 3, GrayAlpha = 4, Rgba = 6 };

// An image to write. Samples are the rows as the file stores them, tightly
// packed: sub-byte pixels from the high bit, 16-bit samples big-endian.
struct S_PngImage {
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    ePngColour m_colour = ePngColour::Rgba;
    int m_bit_depth = 8;
    Bytes m_samples;
    // Palette images: RGBA entries; those with alpha below 255 go to a tRNS chunk.
    std::vector<std::array<std::uint8_t, 4>> m_palette;
    // Grey and RGB images: a transparent colour (tRNS), grey in [0] or r, g, b.
    bool m_has_transparent_colour = false;
    std::array<std::uint16_t, 3> m_transparent{};
    bool m_interlaced = false;
    // Writes an sRGB chunk with this rendering intent.
    bool m_srgb = false;
    std::uint8_t m_srgb_intent = 0;
};

// Bytes of one stored row of the image.
std::size_t PngRowBytes(const S_PngImage& image);

// An 8-bit RGBA image from width × height × 4 bytes.
S_PngImage MakeRgbaPng(std::uint32_t width, std::uint32_t height, const Bytes& rgba);

// The PNG file of image; false when the description is inconsistent.
bool EncodePng(const S_PngImage& image, Bytes& out);
bool WritePngFile(const std::string& path, const S_PngImage& image);

}  // namespace DataKit
