/*
 * Gives the storage size of each pixel format and, from it, the length of a packed row. Buffers
 * are sized and pitches checked with these numbers, so a wrong entry would lead to overruns or
 * refused copies. Formats are grouped by total bits alone; channel order, premultiplication and
 * number type play no part.
 */
#include "platform/image/PixelFormat.h"

namespace Platform::Image {

std::uint32_t GetBitsPerPixel(ePixelFormat format) {
    // With no default label, a compiler that warns about unhandled enumerators can point out a
    // format added to the enum but not here.
    switch (format) {
        case ePixelFormat::Undefined: return 0;
        case ePixelFormat::BlackWhite:
        case ePixelFormat::Indexed1bpp: return 1;
        case ePixelFormat::Gray2bpp:
        case ePixelFormat::Indexed2bpp: return 2;
        case ePixelFormat::Gray4bpp:
        case ePixelFormat::Indexed4bpp: return 4;
        case ePixelFormat::Gray8bpp:
        case ePixelFormat::Alpha8bpp:
        case ePixelFormat::Indexed8bpp: return 8;
        case ePixelFormat::Gray16bpp:
        case ePixelFormat::GrayHalf16bpp:
        case ePixelFormat::GrayFixedPoint16bpp:
        case ePixelFormat::BGR555_16bpp:
        case ePixelFormat::BGR565_16bpp:
        case ePixelFormat::BGRA5551_16bpp: return 16;
        case ePixelFormat::BGR24bpp:
        case ePixelFormat::RGB24bpp: return 24;
        case ePixelFormat::GrayFloat32bpp:
        case ePixelFormat::GrayFixedPoint32bpp:
        // The count is of stored bits, whether or not they carry a channel, so BGR32bpp takes 4
        // bytes a pixel where BGR24bpp takes 3.
        case ePixelFormat::BGR32bpp:
        case ePixelFormat::BGRA32bpp:
        case ePixelFormat::PBGRA32bpp:
        case ePixelFormat::RGB32bpp:
        case ePixelFormat::RGBA32bpp:
        case ePixelFormat::PRGBA32bpp:
        case ePixelFormat::BGR101010_32bpp:
        case ePixelFormat::RGBA1010102_32bpp:
        case ePixelFormat::RGBA1010102XR_32bpp:
        case ePixelFormat::RGBE32bpp:
        case ePixelFormat::CMYK32bpp: return 32;
        case ePixelFormat::CMYKAlpha40bpp: return 40;
        case ePixelFormat::RGB48bpp:
        case ePixelFormat::BGR48bpp:
        case ePixelFormat::RGBFixedPoint48bpp:
        case ePixelFormat::BGRFixedPoint48bpp:
        case ePixelFormat::RGBHalf48bpp: return 48;
        case ePixelFormat::RGB64bpp:
        case ePixelFormat::RGBA64bpp:
        case ePixelFormat::BGRA64bpp:
        case ePixelFormat::PRGBA64bpp:
        case ePixelFormat::PBGRA64bpp:
        case ePixelFormat::RGBFixedPoint64bpp:
        case ePixelFormat::RGBAFixedPoint64bpp:
        case ePixelFormat::BGRAFixedPoint64bpp:
        case ePixelFormat::RGBHalf64bpp:
        case ePixelFormat::RGBAHalf64bpp:
        case ePixelFormat::PRGBAHalf64bpp:
        case ePixelFormat::CMYK64bpp: return 64;
        case ePixelFormat::CMYKAlpha80bpp: return 80;
        case ePixelFormat::RGBFixedPoint96bpp:
        case ePixelFormat::RGBFloat96bpp: return 96;
        case ePixelFormat::RGBFloat128bpp:
        case ePixelFormat::RGBAFloat128bpp:
        case ePixelFormat::PRGBAFloat128bpp:
        case ePixelFormat::RGBFixedPoint128bpp:
        case ePixelFormat::RGBAFixedPoint128bpp: return 128;
    }
    // Reached only by a value outside the enum's list. The row pitch of such a format is 0 for any
    // width, as for Undefined.
    return 0;
}

std::uint64_t GetMinimumRowPitch(std::uint32_t width, ePixelFormat format) {
    // Adding 7 rounds up to whole bytes: 10 pixels at 1 bit give 17 / 8 = 2 bytes, and at 24 bits
    // 247 / 8 = 30. The largest case, a 32-bit width times 128 bits, stays below 2^39.
    return (static_cast<std::uint64_t>(width) * GetBitsPerPixel(format) + 7) / 8;
}

}  // namespace Platform::Image
