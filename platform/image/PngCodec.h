#pragma once

// The libpng half of the imaging layer. libpng reports errors by longjmp, so
// these functions hold no object with a destructor while libpng runs and
// never let an exception pass through it.

#include <cstddef>
#include <cstdint>

#include "platform/image/BitmapSource.h"
#include "platform/image/ImageResult.h"

namespace Platform::Image::Png {

// PNG colour types as the file stores them.
constexpr int kColourGray = 0;
constexpr int kColourRgb = 2;
constexpr int kColourPalette = 3;
constexpr int kColourGrayAlpha = 4;
constexpr int kColourRgba = 6;

struct S_Header {
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    int m_bit_depth = 0;
    int m_colour_type = 0;
    bool m_interlaced = false;
    bool m_has_transparency = false;  // a tRNS chunk
    S_Palette m_palette;              // palette images only, tRNS alpha applied
    bool m_has_srgb = false;
    std::uint8_t m_srgb_intent = 0;
    std::uint64_t m_image_data_bytes = 0;  // bytes of the IDAT chunks present in the file
};

bool HasSignature(const std::uint8_t* data, std::size_t size);

// Whether the image's rows, as the file stores them before compression, could
// come out of its image data at all. A header claiming a size its data cannot
// hold marks a damaged file, refused before any buffer of that size is made.
bool RowsFitImageData(const S_Header& header);

// A PNG held in memory, read in one pass: Open reads everything up to the image
// data and the first pixel read goes on from there. A later pixel read starts
// again from the signature. Of the chunks before the image data only the
// palette, its transparency and the sRGB mark are read; every other one is
// passed over unread but for its checksum, so that no text or profile, however
// large or however many, costs more than its bytes.
class C_PngReader {
public:
    C_PngReader() = default;
    ~C_PngReader() { Close(); }
    C_PngReader(const C_PngReader&) = delete;
    C_PngReader& operator=(const C_PngReader&) = delete;

    // Reads the header of the PNG in data, which must outlive the reader's use.
    ImageResult Open(const std::uint8_t* data, std::size_t size, S_Header* header);

    // Decodes the image into the given rows in the layer's layout of format, which
    // must be the native format of the header (see C_ImageFrame).
    ImageResult ReadPixels(ePixelFormat format, std::uint8_t** rows, std::uint64_t row_bytes);

    // Decodes a non-interlaced image a row at a time into row (row_bytes long, the
    // layer's layout of format) and hands each to sink; the first failure of the
    // sink ends the decoding and is the result.
    ImageResult ReadRowByRow(ePixelFormat format, std::uint8_t* row, std::uint64_t row_bytes, IC_RowSink& sink);

    // Lets go of the decoder; nothing can be read until the next Open.
    void Close();

    // The most memory libpng held at once for one decoder since Open: what the
    // file costs to read beyond the caller's rows.
    std::uint64_t GetPeakDecoderBytes() const;

private:
    struct S_Decoder;
    // The decoder positioned at the image data: the one Open left, or a new one
    // that has read up to it. The caller destroys it.
    ImageResult TakeDecoder(S_Decoder** taken);
    // Keeps the decoder's peak memory for GetPeakDecoderBytes.
    void Destroy(S_Decoder* decoder);

    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    S_Decoder* m_decoder = nullptr;  // unread since Open, or null
    std::uint64_t m_peak_decoder_bytes = 0;  // of the decoders destroyed since Open
};

// Output of the encoder: a malloc'd block that the caller frees with FreeEncoded.
struct S_Encoded {
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
void FreeEncoded(S_Encoded* encoded);

struct S_EncodeDescription {
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    int m_colour_type = kColourRgba;
    int m_bit_depth = 8;
    const std::uint8_t* const* m_rows = nullptr;  // rows as the file stores them (16-bit big-endian)
    const S_Palette* m_palette = nullptr;          // palette images: entries with alpha below 255 go to tRNS
    bool m_has_transparent_colour = false;         // grey and RGB images: a tRNS colour
    std::uint16_t m_transparent[3] = {0, 0, 0};    // grey in [0]; or red, green, blue
    bool m_interlaced = false;
    bool m_srgb = false;
    std::uint8_t m_srgb_intent = 0;
};

ImageResult Encode(const S_EncodeDescription& description, S_Encoded* out);

}  // namespace Platform::Image::Png
