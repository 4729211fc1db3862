/*
 * Maps the pixel formats of images to texture formats, by two tables searched from the top. A
 * caller asks WicToDxgiFormat first; on FORMAT_UNKNOWN it looks in WicConversionTable for a format
 * to convert to and asks again with that. This works in one step because every target of the
 * second table is a row of the first.
 */
#include "engine/resource/texture/TextureFormat.h"

namespace Orvin::Resource::TextureManager {

using P = Platform::Image::ePixelFormat;
namespace G = Platform::Gpu;

// No image format is listed twice, so the order of the rows does not affect the result. A format
// added here is no longer converted, even if the table below has a row for it. The row count is
// part of the declaration in the header, so both change together.
const S_WicToDxgiFormat WicToDxgiFormatTable[15] = {
    {P::RGBAFloat128bpp, G::FORMAT_R32G32B32A32_FLOAT},
    {P::RGBAHalf64bpp, G::FORMAT_R16G16B16A16_FLOAT},
    {P::RGBA64bpp, G::FORMAT_R16G16B16A16_UNORM},
    {P::RGBA32bpp, G::FORMAT_R8G8B8A8_UNORM},
    {P::BGRA32bpp, G::FORMAT_B8G8R8A8_UNORM},
    {P::BGR32bpp, G::FORMAT_B8G8R8X8_UNORM},
    {P::RGBA1010102XR_32bpp, G::FORMAT_R10G10B10_XR_BIAS_A2_UNORM},
    {P::RGBA1010102_32bpp, G::FORMAT_R10G10B10A2_UNORM},
    {P::BGRA5551_16bpp, G::FORMAT_B5G5R5A1_UNORM},
    {P::BGR565_16bpp, G::FORMAT_B5G6R5_UNORM},
    {P::GrayFloat32bpp, G::FORMAT_R32_FLOAT},
    {P::GrayHalf16bpp, G::FORMAT_R16_FLOAT},
    {P::Gray16bpp, G::FORMAT_R16_UNORM},
    {P::Gray8bpp, G::FORMAT_R8_UNORM},
    {P::Alpha8bpp, G::FORMAT_A8_UNORM},
};

// Targets are chosen to hold the source's range and precision: 8-bit colour goes to RGBA32bpp,
// 16-bit to RGBA64bpp, 16-bit fixed point to half floats and 32-bit to full floats. Premultiplied
// sources such as PBGRA32bpp go to straight alpha. A new target needs a row in the table above, or
// its images are refused as unsupported.
const S_WicConversion WicConversionTable[39] = {
    {P::BlackWhite, P::Gray8bpp},
    {P::Indexed1bpp, P::RGBA32bpp},
    {P::Indexed2bpp, P::RGBA32bpp},
    {P::Indexed4bpp, P::RGBA32bpp},
    {P::Indexed8bpp, P::RGBA32bpp},
    {P::Gray2bpp, P::Gray8bpp},
    {P::Gray4bpp, P::Gray8bpp},
    {P::GrayFixedPoint16bpp, P::GrayHalf16bpp},
    {P::GrayFixedPoint32bpp, P::GrayFloat32bpp},
    {P::BGR555_16bpp, P::BGRA5551_16bpp},
    {P::BGR101010_32bpp, P::RGBA1010102_32bpp},
    {P::BGR24bpp, P::RGBA32bpp},
    {P::RGB24bpp, P::RGBA32bpp},
    {P::PBGRA32bpp, P::RGBA32bpp},
    {P::PRGBA32bpp, P::RGBA32bpp},
    {P::RGB48bpp, P::RGBA64bpp},
    {P::BGR48bpp, P::RGBA64bpp},
    {P::BGRA64bpp, P::RGBA64bpp},
    {P::PRGBA64bpp, P::RGBA64bpp},
    {P::PBGRA64bpp, P::RGBA64bpp},
    {P::RGBFixedPoint48bpp, P::RGBAHalf64bpp},
    {P::BGRFixedPoint48bpp, P::RGBAHalf64bpp},
    {P::RGBAFixedPoint64bpp, P::RGBAHalf64bpp},
    {P::BGRAFixedPoint64bpp, P::RGBAHalf64bpp},
    {P::RGBFixedPoint64bpp, P::RGBAHalf64bpp},
    {P::RGBHalf64bpp, P::RGBAHalf64bpp},
    {P::RGBHalf48bpp, P::RGBAHalf64bpp},
    {P::PRGBAFloat128bpp, P::RGBAFloat128bpp},
    {P::RGBFloat128bpp, P::RGBAFloat128bpp},
    {P::RGBAFixedPoint128bpp, P::RGBAFloat128bpp},
    {P::RGBFixedPoint128bpp, P::RGBAFloat128bpp},
    {P::RGBE32bpp, P::RGBAFloat128bpp},
    {P::CMYK32bpp, P::RGBA32bpp},
    {P::CMYK64bpp, P::RGBA64bpp},
    {P::CMYKAlpha40bpp, P::RGBA64bpp},
    {P::CMYKAlpha80bpp, P::RGBA64bpp},
    {P::RGB32bpp, P::RGBA32bpp},
    {P::RGB64bpp, P::RGBA64bpp},
    {P::PRGBAHalf64bpp, P::RGBAHalf64bpp},
};

DxgiFormat WicToDxgiFormat(WicPixelFormat format) {
    for (const S_WicToDxgiFormat& row : WicToDxgiFormatTable)
        if (row.m_wic == format) return row.m_dxgi;
    // Has no row in the table. A device that cannot make a texture of it is caught by the format
    // support check in the decoder, which then falls back to 8-bit RGBA.
    if (format == P::RGBFloat96bpp) return G::FORMAT_R32G32B32_FLOAT;
    return G::FORMAT_UNKNOWN;
}

std::uint32_t GetWicBitsPerPixel(WicPixelFormat format) { return Platform::Image::GetBitsPerPixel(format); }

// Only the way the stored values are read changes, not their layout, so pitch and pixels stay
// valid. Formats without a counterpart here pass through: a 16-bit RGBA image marked sRGB keeps
// R16G16B16A16_UNORM. So does a format that is already sRGB, which makes a second call harmless.
DxgiFormat MakeSrgb(DxgiFormat format) {
    switch (format) {
        case G::FORMAT_R8G8B8A8_UNORM: return G::FORMAT_R8G8B8A8_UNORM_SRGB;
        case G::FORMAT_BC1_UNORM: return G::FORMAT_BC1_UNORM_SRGB;
        case G::FORMAT_BC2_UNORM: return G::FORMAT_BC2_UNORM_SRGB;
        case G::FORMAT_BC3_UNORM: return G::FORMAT_BC3_UNORM_SRGB;
        case G::FORMAT_B8G8R8A8_UNORM: return G::FORMAT_B8G8R8A8_UNORM_SRGB;
        case G::FORMAT_B8G8R8X8_UNORM: return G::FORMAT_B8G8R8X8_UNORM_SRGB;
        case G::FORMAT_BC7_UNORM: return G::FORMAT_BC7_UNORM_SRGB;
        default: return format;
    }
}

}  // namespace Orvin::Resource::TextureManager
