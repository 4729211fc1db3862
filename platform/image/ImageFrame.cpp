/*
 * Presents an in-memory PNG as a bitmap source in the format closest to its stored pixels.
 * Initialize opens the reader, picks the format and checks the header, and only then fills the
 * members the other methods use. An m_format of Undefined marks a frame without an image, and the
 * reading methods test it first. Pixels are decoded on each request, either whole into the
 * caller's rows or one row at a time into a sink.
 */
#include "platform/image/ImageFrame.h"

#include <cstring>
#include <memory>
#include <new>

namespace Platform::Image {

// The name must match exactly, case included. A null value only asks whether the item exists, and
// a false result leaves value unchanged.
bool C_MetadataQueryReader::GetMetadataByName(const char* name, S_MetadataValue* value) const {
    if (name == nullptr || std::strcmp(name, "/sRGB/RenderingIntent") != 0 || !m_has_srgb) return false;
    if (value != nullptr) {
        value->m_type = eMetadataType::UnsignedByte;
        value->m_value = m_srgb_intent;
    }
    return true;
}

ePixelFormat NativePngFormat(int colour_type, int bit_depth, bool has_transparency) {
    switch (colour_type) {
        case Png::kColourGray:
            // A transparent colour needs an alpha channel, so even 1-bit grey is reported as 32
            // bits; 16-bit samples keep their depth in the 64-bit format.
            if (has_transparency) return bit_depth == 16 ? ePixelFormat::RGBA64bpp : ePixelFormat::BGRA32bpp;
            switch (bit_depth) {
                case 1: return ePixelFormat::BlackWhite;
                case 2: return ePixelFormat::Gray2bpp;
                case 4: return ePixelFormat::Gray4bpp;
                case 8: return ePixelFormat::Gray8bpp;
                case 16: return ePixelFormat::Gray16bpp;
            }
            break;
        // Transparency does not change the format here, because the alpha of a palette image is
        // kept in its palette entries.
        case Png::kColourPalette:
            switch (bit_depth) {
                case 1: return ePixelFormat::Indexed1bpp;
                case 2: return ePixelFormat::Indexed2bpp;
                case 4: return ePixelFormat::Indexed4bpp;
                case 8: return ePixelFormat::Indexed8bpp;
            }
            break;
        case Png::kColourRgb:
            if (has_transparency) return bit_depth == 16 ? ePixelFormat::RGBA64bpp : ePixelFormat::BGRA32bpp;
            return bit_depth == 16 ? ePixelFormat::RGB48bpp : ePixelFormat::BGR24bpp;
        case Png::kColourGrayAlpha:
        case Png::kColourRgba: return bit_depth == 16 ? ePixelFormat::RGBA64bpp : ePixelFormat::BGRA32bpp;
    }
    // Reached by an unknown colour type, or by a grey or palette depth not listed above, such as a
    // 16-bit palette; Initialize turns it into kImageBadImage.
    return ePixelFormat::Undefined;
}

ImageResult C_ImageFrame::Initialize(const void* bytes, std::size_t count) {
    m_format = ePixelFormat::Undefined;
    m_reader.Close();
    if (bytes == nullptr) return kImageInvalidArgument;
    Png::S_Header header;
    const ImageResult result = m_reader.Open(static_cast<const std::uint8_t*>(bytes), count, &header);
    if (!Succeeded(result)) return result;
    const ePixelFormat format = NativePngFormat(header.m_colour_type, header.m_bit_depth, header.m_has_transparency);
    // The last test refuses a header that claims more pixels than its compressed data could expand
    // to, before a caller allocates for that size: 100 bytes of image data can give at most 100 *
    // 1032 = 103200 bytes of rows.
    if (format == ePixelFormat::Undefined || header.m_width == 0 || header.m_height == 0 ||
        !Png::RowsFitImageData(header)) {
        m_reader.Close();
        return kImageBadImage;
    }
    m_header = header;
    m_format = format;
    m_metadata.m_has_srgb = header.m_has_srgb;
    m_metadata.m_srgb_intent = header.m_srgb_intent;
    return kImageOk;
}

const S_Palette* C_ImageFrame::GetPalette() const {
    return m_header.m_colour_type == Png::kColourPalette && m_format != ePixelFormat::Undefined ? &m_header.m_palette
                                                                                                 : nullptr;
}

ImageResult C_ImageFrame::CopyPixels(std::uint32_t row_pitch, std::uint64_t buffer_size, std::uint8_t* buffer) {
    if (m_format == ePixelFormat::Undefined) return kImageBadImage;
    if (buffer == nullptr || !FitsBuffer(*this, row_pitch, buffer_size)) return kImageInvalidArgument;
    const std::uint32_t height = m_header.m_height;
    // One pointer for each row lets the decoder write straight into the caller's buffer, whatever
    // its pitch.
    std::unique_ptr<std::uint8_t*[]> rows(new (std::nothrow) std::uint8_t*[height]);
    if (!rows) return kImageOutOfMemory;
    for (std::uint32_t y = 0; y < height; ++y) rows[y] = buffer + static_cast<std::uint64_t>(row_pitch) * y;
    // This passes the packed row size, not row_pitch, because ReadPixels fails unless it equals
    // the row size libpng reports.
    return m_reader.ReadPixels(m_format, rows.get(), GetMinimumRowPitch(m_header.m_width, m_format));
}

ImageResult C_ImageFrame::ReadRows(IC_RowSink& sink) {
    if (m_format == ePixelFormat::Undefined) return kImageBadImage;
    // Interlacing spreads the pixels of a row over several passes, so rows are not finished in
    // order. The base version decodes the whole image through CopyPixels and then hands out the
    // rows.
    if (m_header.m_interlaced) return IC_BitmapSource::ReadRows(sink);
    const std::uint64_t row_bytes = GetMinimumRowPitch(m_header.m_width, m_format);
    std::unique_ptr<std::uint8_t[]> row(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(row_bytes)]);
    if (!row) return kImageOutOfMemory;
    return m_reader.ReadRowByRow(m_format, row.get(), row_bytes, sink);
}

}  // namespace Platform::Image
