/*
 * Converts an image row by row as its source delivers it, with no copy of the whole image made
 * here. ReadRows puts a converting sink between the source and the caller's sink, and CopyPixels
 * is the same path ending in a buffer sink. Initialize must succeed first, since both refuse to
 * run without a source.
 */
#include "platform/image/FormatConverter.h"

#include <memory>
#include <new>

#include "platform/image/PixelRows.h"

namespace Platform::Image {

bool CanConvert(ePixelFormat source, ePixelFormat target) {
    // Any readable format pairs with any writable one, because all rows pass through 16-bit RGBA;
    // only the grey rule below narrows this.
    if (!CanReadRow(source) || !CanWriteRow(target)) return false;
    // A grey target from colour would need a luminance rule no caller wants.
    if ((target == ePixelFormat::Gray8bpp || target == ePixelFormat::Gray16bpp) && !IsGrayFormat(source)) return false;
    return true;
}

ImageResult C_FormatConverter::Initialize(IC_BitmapSource* source, ePixelFormat target) {
    // Cleared before the checks, so after a failed call the converter has no source, even if an
    // earlier call had set one.
    m_source = nullptr;
    m_target = ePixelFormat::Undefined;
    if (source == nullptr) return kImageInvalidArgument;
    if (!CanConvert(source->GetPixelFormat(), target)) return kImageUnsupportedConversion;
    m_source = source;
    m_target = target;
    return kImageOk;
}

namespace {

// Converts each row it takes and hands it on.
class C_ConvertingSink final : public IC_RowSink {
public:
    C_ConvertingSink(IC_RowSink& next, ePixelFormat from, const S_Palette* palette, ePixelFormat to,
                     std::uint32_t width, std::uint16_t* line, std::uint8_t* row)
        : m_next(next), m_from(from), m_palette(palette), m_to(to), m_width(width), m_line(line), m_row(row) {}

    ImageResult TakeRow(std::uint32_t y, const std::uint8_t* row) override {
        ReadRowRgba16(m_from, m_palette, row, m_width, m_line);
        WriteRowRgba16(m_to, m_line, m_width, m_row);
        // The next sink's result goes back to the source, which is how a failure further on stops
        // the reading.
        return m_next.TakeRow(y, m_row);
    }

private:
    IC_RowSink& m_next;
    ePixelFormat m_from;
    const S_Palette* m_palette;
    ePixelFormat m_to;
    std::uint32_t m_width;
    std::uint16_t* m_line;
    std::uint8_t* m_row;
};

}  // namespace

ImageResult C_FormatConverter::CopyPixels(std::uint32_t row_pitch, std::uint64_t buffer_size, std::uint8_t* buffer) {
    if (m_source == nullptr) return kImageBadImage;
    if (buffer == nullptr || !FitsBuffer(*this, row_pitch, buffer_size)) return kImageInvalidArgument;
    // The sink gets the packed row size apart from the pitch, so padding between rows in the
    // caller's buffer stays untouched.
    C_BufferRowSink sink(buffer, row_pitch, GetMinimumRowPitch(GetWidth(), m_target));
    return ReadRows(sink);
}

ImageResult C_FormatConverter::ReadRows(IC_RowSink& sink) {
    if (m_source == nullptr) return kImageBadImage;
    const std::uint32_t width = GetWidth();
    // Four 16-bit channels a pixel. This line and the output row are reused for every row, so a
    // sink that wants to keep a row must copy it.
    std::unique_ptr<std::uint16_t[]> line(new (std::nothrow) std::uint16_t[static_cast<std::size_t>(width) * 4]);
    std::unique_ptr<std::uint8_t[]> row(
        new (std::nothrow) std::uint8_t[static_cast<std::size_t>(GetMinimumRowPitch(width, m_target))]);
    if (!line || !row) return kImageOutOfMemory;
    C_ConvertingSink converting(sink, m_source->GetPixelFormat(), m_source->GetPalette(), m_target, width, line.get(),
                                row.get());
    return m_source->ReadRows(converting);
}

}  // namespace Platform::Image
