/*
 * Translates single rows between stored pixel layouts and a common form of four 16-bit values a
 * pixel, so that each layout needs one reader and one writer instead of a routine for every pair.
 * CanReadRow and CanWriteRow tell which layouts the two row functions handle. Callers must ask
 * them first, because the row functions report no error.
 */
#include "platform/image/PixelRows.h"

#include <cstddef>

namespace Platform::Image {

namespace {

// 65535 / 255 is 257, so the ends of the range map exactly: 0 stays 0, 128 becomes 32896 and 255
// becomes 65535.
std::uint16_t Widen(std::uint8_t v) { return static_cast<std::uint16_t>(v * 257u); }
// Rounds to the nearest value, where keeping just the high byte would round down: 1000 gives
// 287767 / 65535 = 4, but its high byte is 3. It undoes Widen exactly, so 8-bit channels pass
// through a conversion unchanged. The product stays within 32 bits.
std::uint8_t Narrow(std::uint16_t v) { return static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u); }
// Built from single bytes, so the result does not depend on the machine's byte order or on the
// alignment of p.
std::uint16_t LoadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void StoreU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// The value of pixel x of a row packed with bits per pixel from the high bit.
std::uint32_t PackedValue(const std::uint8_t* row, std::uint32_t x, std::uint32_t bits) {
    const std::uint32_t per_byte = 8 / bits;
    // With 2 bits, pixel 5 is the second of byte 1: the shift is 8 - 2 * (1 + 1) = 4, which picks
    // bits 5 and 4. With 8 bits the shift is 0 and the mask 255, so whole-byte indices work too.
    // bits must divide 8.
    const std::uint32_t shift = 8 - bits * (x % per_byte + 1);
    return (row[x / per_byte] >> shift) & ((1u << bits) - 1);
}

void SetGray(std::uint16_t* out, std::uint16_t gray) {
    out[0] = out[1] = out[2] = gray;
    out[3] = 65535;
}

}  // namespace

// Covers only the plain integer greys; half, float and fixed-point grey are left out. CanReadRow
// relies on this list, so a format added here also needs a case in ReadRowRgba16.
bool IsGrayFormat(ePixelFormat format) {
    switch (format) {
        case ePixelFormat::BlackWhite:
        case ePixelFormat::Gray2bpp:
        case ePixelFormat::Gray4bpp:
        case ePixelFormat::Gray8bpp:
        case ePixelFormat::Gray16bpp: return true;
        default: return false;
    }
}

// Must agree with the cases of ReadRowRgba16, which turns a format it does not know into opaque
// black without an error.
bool CanReadRow(ePixelFormat format) {
    switch (format) {
        case ePixelFormat::Indexed1bpp:
        case ePixelFormat::Indexed2bpp:
        case ePixelFormat::Indexed4bpp:
        case ePixelFormat::Indexed8bpp:
        case ePixelFormat::BGR24bpp:
        case ePixelFormat::RGB24bpp:
        case ePixelFormat::BGRA32bpp:
        case ePixelFormat::RGBA32bpp:
        case ePixelFormat::RGB48bpp:
        case ePixelFormat::RGBA64bpp: return true;
        default: return IsGrayFormat(format);
    }
}

// Must agree with the cases of WriteRowRgba16, which leaves the row unwritten for any other
// format.
bool CanWriteRow(ePixelFormat format) {
    switch (format) {
        case ePixelFormat::Gray8bpp:
        case ePixelFormat::Gray16bpp:
        case ePixelFormat::BGR24bpp:
        case ePixelFormat::BGRA32bpp:
        case ePixelFormat::RGBA32bpp:
        case ePixelFormat::RGB48bpp:
        case ePixelFormat::RGBA64bpp: return true;
        default: return false;
    }
}

void ReadRowRgba16(ePixelFormat format, const S_Palette* palette, const std::uint8_t* row, std::uint32_t width,
                   std::uint16_t* out) {
    for (std::uint32_t x = 0; x < width; ++x, out += 4) {
        switch (format) {
            case ePixelFormat::BlackWhite: SetGray(out, PackedValue(row, x, 1) ? 65535 : 0); break;
            // Spreads 0 to 3 over the full range, as 65535 / 3 = 21845; the 4-bit case below does
            // the same with 65535 / 15 = 4369.
            case ePixelFormat::Gray2bpp: SetGray(out, static_cast<std::uint16_t>(PackedValue(row, x, 2) * 21845u)); break;
            case ePixelFormat::Gray4bpp: SetGray(out, static_cast<std::uint16_t>(PackedValue(row, x, 4) * 4369u)); break;
            case ePixelFormat::Gray8bpp: SetGray(out, Widen(row[x])); break;
            case ePixelFormat::Gray16bpp: SetGray(out, LoadU16(row + 2 * x)); break;
            case ePixelFormat::Indexed1bpp:
            case ePixelFormat::Indexed2bpp:
            case ePixelFormat::Indexed4bpp:
            case ePixelFormat::Indexed8bpp: {
                const std::uint32_t index = PackedValue(row, x, GetBitsPerPixel(format));
                // A stored index can exceed a short palette, for example 12 in a 4-bit row with 10
                // entries. This test keeps the lookup inside the filled entries.
                if (palette != nullptr && index < palette->m_count) {
                    for (int c = 0; c < 4; ++c) out[c] = Widen(palette->m_entries[index][static_cast<std::size_t>(c)]);
                } else {
                    SetGray(out, 0);
                }
                break;
            }
            case ePixelFormat::BGR24bpp:
                // Blue is stored first, so red comes from the third byte of the pixel.
                out[0] = Widen(row[3 * x + 2]);
                out[1] = Widen(row[3 * x + 1]);
                out[2] = Widen(row[3 * x]);
                out[3] = 65535;
                break;
            case ePixelFormat::RGB24bpp:
                for (int c = 0; c < 3; ++c) out[c] = Widen(row[3 * x + c]);
                out[3] = 65535;
                break;
            case ePixelFormat::BGRA32bpp:
                out[0] = Widen(row[4 * x + 2]);
                out[1] = Widen(row[4 * x + 1]);
                out[2] = Widen(row[4 * x]);
                out[3] = Widen(row[4 * x + 3]);
                break;
            case ePixelFormat::RGBA32bpp:
                for (int c = 0; c < 4; ++c) out[c] = Widen(row[4 * x + c]);
                break;
            case ePixelFormat::RGB48bpp:
                for (int c = 0; c < 3; ++c) out[c] = LoadU16(row + 6 * x + 2 * c);
                out[3] = 65535;
                break;
            case ePixelFormat::RGBA64bpp:
                for (int c = 0; c < 4; ++c) out[c] = LoadU16(row + 8 * x + 2 * c);
                break;
            default: SetGray(out, 0); break;
        }
    }
}

void WriteRowRgba16(ePixelFormat format, const std::uint16_t* in, std::uint32_t width, std::uint8_t* row) {
    for (std::uint32_t x = 0; x < width; ++x, in += 4) {
        switch (format) {
            // Red alone is enough, because grey rows are read with all three colours equal and
            // CanConvert admits no other source for a grey target.
            case ePixelFormat::Gray8bpp: row[x] = Narrow(in[0]); break;
            case ePixelFormat::Gray16bpp: StoreU16(row + 2 * x, in[0]); break;
            // Alpha is dropped, not blended, so a fully transparent pixel keeps its stored colour.
            case ePixelFormat::BGR24bpp:
                row[3 * x] = Narrow(in[2]);
                row[3 * x + 1] = Narrow(in[1]);
                row[3 * x + 2] = Narrow(in[0]);
                break;
            case ePixelFormat::BGRA32bpp:
                row[4 * x] = Narrow(in[2]);
                row[4 * x + 1] = Narrow(in[1]);
                row[4 * x + 2] = Narrow(in[0]);
                row[4 * x + 3] = Narrow(in[3]);
                break;
            case ePixelFormat::RGBA32bpp:
                for (int c = 0; c < 4; ++c) row[4 * x + c] = Narrow(in[c]);
                break;
            case ePixelFormat::RGB48bpp:
                for (int c = 0; c < 3; ++c) StoreU16(row + 6 * x + 2 * c, in[c]);
                break;
            case ePixelFormat::RGBA64bpp:
                for (int c = 0; c < 4; ++c) StoreU16(row + 8 * x + 2 * c, in[c]);
                break;
            default: break;
        }
    }
}

}  // namespace Platform::Image
