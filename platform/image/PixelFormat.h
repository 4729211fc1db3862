#pragma once

#include <cstdint>

namespace Platform::Image {

// Pixel-format identities of the imaging layer: one per format that the texture
// loader's tables name, compared by identity. Undefined is no format at all.
enum class ePixelFormat : std::uint8_t {
    Undefined,
    BlackWhite,
    Gray2bpp,
    Gray4bpp,
    Gray8bpp,
    Gray16bpp,
    GrayHalf16bpp,
    GrayFloat32bpp,
    GrayFixedPoint16bpp,
    GrayFixedPoint32bpp,
    Alpha8bpp,
    Indexed1bpp,
    Indexed2bpp,
    Indexed4bpp,
    Indexed8bpp,
    BGR555_16bpp,
    BGR565_16bpp,
    BGRA5551_16bpp,
    BGR24bpp,
    RGB24bpp,
    BGR32bpp,
    BGRA32bpp,
    PBGRA32bpp,
    RGB32bpp,
    RGBA32bpp,
    PRGBA32bpp,
    BGR101010_32bpp,
    RGBA1010102_32bpp,
    RGBA1010102XR_32bpp,
    RGBE32bpp,
    CMYK32bpp,
    CMYKAlpha40bpp,
    RGB48bpp,
    BGR48bpp,
    RGBFixedPoint48bpp,
    BGRFixedPoint48bpp,
    RGBHalf48bpp,
    RGB64bpp,
    RGBA64bpp,
    BGRA64bpp,
    PRGBA64bpp,
    PBGRA64bpp,
    RGBFixedPoint64bpp,
    RGBAFixedPoint64bpp,
    BGRAFixedPoint64bpp,
    RGBHalf64bpp,
    RGBAHalf64bpp,
    PRGBAHalf64bpp,
    CMYK64bpp,
    CMYKAlpha80bpp,
    RGBFixedPoint96bpp,
    RGBFloat96bpp,
    RGBFloat128bpp,
    RGBAFloat128bpp,
    PRGBAFloat128bpp,
    RGBFixedPoint128bpp,
    RGBAFixedPoint128bpp,
};

// Bits per pixel of a format; 0 for Undefined or a value outside the list.
std::uint32_t GetBitsPerPixel(ePixelFormat format);

// Bytes of one tightly packed row of width pixels, in 64 bits so that no width
// and depth can overflow it.
std::uint64_t GetMinimumRowPitch(std::uint32_t width, ePixelFormat format);

}  // namespace Platform::Image
