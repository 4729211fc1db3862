#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/image/BitmapSource.h"
#include "platform/image/PngCodec.h"

namespace Platform::Image {

enum class eContainerFormat : std::uint8_t { Png };

// Types a metadata item can have; only the small unsigned ones occur.
enum class eMetadataType : std::uint8_t { Empty, UnsignedByte, UnsignedShort };

struct S_MetadataValue {
    eMetadataType m_type = eMetadataType::Empty;
    std::uint32_t m_value = 0;
};

// Metadata of a decoded frame, queried by item path.
class C_MetadataQueryReader {
public:
    eContainerFormat GetContainerFormat() const { return eContainerFormat::Png; }
    // False when the frame has no such item. A PNG with an sRGB chunk has
    // "/sRGB/RenderingIntent", one byte.
    bool GetMetadataByName(const char* name, S_MetadataValue* value) const;

private:
    friend class C_ImageFrame;
    bool m_has_srgb = false;
    std::uint8_t m_srgb_intent = 0;
};

// Frame 0 of an image held in memory. Only PNG is recognised (by its signature);
// the frame reports the format the file's own pixels come in and decodes them on
// CopyPixels, going on from where the header's read stopped. It refers to the
// caller's bytes, which must outlive it.
class C_ImageFrame final : public IC_BitmapSource {
public:
    // Reads the header. Anything that is not a PNG is kImageUnknownFormat.
    ImageResult Initialize(const void* bytes, std::size_t count);

    std::uint32_t GetWidth() const override { return m_header.m_width; }
    std::uint32_t GetHeight() const override { return m_header.m_height; }
    ePixelFormat GetPixelFormat() const override { return m_format; }
    const S_Palette* GetPalette() const override;
    ImageResult CopyPixels(std::uint32_t row_pitch, std::uint64_t buffer_size, std::uint8_t* buffer) override;
    // Decodes a row at a time; an interlaced image only comes whole.
    ImageResult ReadRows(IC_RowSink& sink) override;

    const C_MetadataQueryReader* GetMetadataQueryReader() const { return m_format == ePixelFormat::Undefined ? nullptr : &m_metadata; }

private:
    Png::C_PngReader m_reader;
    Png::S_Header m_header;
    ePixelFormat m_format = ePixelFormat::Undefined;
    C_MetadataQueryReader m_metadata;
};

// The format in which a PNG of this colour type and depth is reported.
ePixelFormat NativePngFormat(int colour_type, int bit_depth, bool has_transparency);

}  // namespace Platform::Image
