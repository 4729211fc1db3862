#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gpu/GpuTypes.h"
#include "platform/image/PixelFormat.h"

namespace Orvin::Resource::TextureManager {

using WicPixelFormat = Platform::Image::ePixelFormat;
using DxgiFormat = Platform::Gpu::eFormat;

struct S_WicToDxgiFormat {
    WicPixelFormat m_wic;
    DxgiFormat m_dxgi;
};

struct S_WicConversion {
    WicPixelFormat m_source;
    WicPixelFormat m_target;
};

// Image formats a texture takes directly, searched in order.
extern const S_WicToDxgiFormat WicToDxgiFormatTable[15];
// Image formats that are first converted to one the first table knows, searched in order.
extern const S_WicConversion WicConversionTable[39];

// The texture format of an image format; FORMAT_UNKNOWN when none. The imaging
// layer reads 96bppRGBFloat itself, so that format maps to R32G32B32_FLOAT too.
DxgiFormat WicToDxgiFormat(WicPixelFormat format);

// Bits per pixel of an image format; 0 when the format is unknown.
std::uint32_t GetWicBitsPerPixel(WicPixelFormat format);

// The sRGB counterpart of a texture format; every other format unchanged.
DxgiFormat MakeSrgb(DxgiFormat format);

}  // namespace Orvin::Resource::TextureManager
