/*
 * Encodes images as PNG by describing them to the platform's codec. EncodePng checks the sample
 * size, sets up the row pointers and palette that the description points to, and copies the
 * codec's result into the caller's bytes.
 */
#include "tools/png/PngWriter.h"

#include "platform/image/PngCodec.h"

namespace DataKit {

namespace {

// Samples stored per pixel; a palette pixel is a single index.
int ChannelCount(ePngColour colour) {
    switch (colour) {
        case ePngColour::Gray:
        case ePngColour::Palette: return 1;
        case ePngColour::GrayAlpha: return 2;
        case ePngColour::Rgb: return 3;
        case ePngColour::Rgba: return 4;
    }
    return 0;
}

}  // namespace

std::size_t PngRowBytes(const S_PngImage& image) {
    // Rounded up to whole bytes: 10 grey pixels of 1 bit take 2 bytes, 3 RGB pixels of 16 bits
    // take 18.
    const std::size_t bits = static_cast<std::size_t>(image.m_width) * ChannelCount(image.m_colour) *
                             static_cast<std::size_t>(image.m_bit_depth);
    return (bits + 7) / 8;
}

// Colour type and bit depth keep their defaults, RGBA and 8. The size of rgba isn't checked until
// EncodePng.
S_PngImage MakeRgbaPng(std::uint32_t width, std::uint32_t height, const Bytes& rgba) {
    S_PngImage image;
    image.m_width = width;
    image.m_height = height;
    image.m_samples = rgba;
    return image;
}

bool EncodePng(const S_PngImage& image, Bytes& out) {
    const std::size_t row_bytes = PngRowBytes(image);
    // The row pointers made below stay inside m_samples only because the size matches exactly.
    if (image.m_width == 0 || image.m_height == 0 || image.m_samples.size() != row_bytes * image.m_height) return false;
    std::vector<const std::uint8_t*> rows(image.m_height);
    for (std::uint32_t y = 0; y < image.m_height; ++y) rows[y] = image.m_samples.data() + row_bytes * y;

    Platform::Image::S_Palette palette;
    // Entries beyond the codec palette's capacity are dropped, and m_count ends up as the number
    // copied.
    for (std::size_t i = 0; i < image.m_palette.size() && i < palette.m_entries.size(); ++i) {
        palette.m_entries[i] = image.m_palette[i];
        palette.m_count = static_cast<std::uint32_t>(i + 1);
    }
    Platform::Image::Png::S_EncodeDescription description;
    description.m_width = image.m_width;
    description.m_height = image.m_height;
    description.m_colour_type = static_cast<int>(image.m_colour);
    description.m_bit_depth = image.m_bit_depth;
    // The description holds bare pointers, so rows and palette have to outlive the Encode call.
    description.m_rows = rows.data();
    description.m_palette = image.m_colour == ePngColour::Palette ? &palette : nullptr;
    description.m_has_transparent_colour = image.m_has_transparent_colour;
    for (int i = 0; i < 3; ++i) description.m_transparent[i] = image.m_transparent[static_cast<std::size_t>(i)];
    description.m_interlaced = image.m_interlaced;
    description.m_srgb = image.m_srgb;
    description.m_srgb_intent = image.m_srgb_intent;

    Platform::Image::Png::S_Encoded encoded;
    if (!Platform::Image::Succeeded(Platform::Image::Png::Encode(description, &encoded))) return false;
    // Copied before FreeEncoded gives the codec's buffer back.
    out.assign(encoded.m_data, encoded.m_data + encoded.m_size);
    Platform::Image::Png::FreeEncoded(&encoded);
    return true;
}

bool WritePngFile(const std::string& path, const S_PngImage& image) {
    Bytes bytes;
    // Nothing is written to path when encoding fails.
    return EncodePng(image, bytes) && WriteWholeFile(path, bytes);
}

}  // namespace DataKit
