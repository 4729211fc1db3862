#pragma once

// Row conversions between the layer's pixel layouts and straight RGBA with
// 16 bits a channel, the common ground of the converter and the scaler.

#include <cstdint>

#include "platform/image/BitmapSource.h"

namespace Platform::Image {

bool IsGrayFormat(ePixelFormat format);
bool CanReadRow(ePixelFormat format);
bool CanWriteRow(ePixelFormat format);

// width pixels of row into out (4 values a pixel: r, g, b, a). palette is used
// by indexed formats; an index past the palette reads as opaque black.
void ReadRowRgba16(ePixelFormat format, const S_Palette* palette, const std::uint8_t* row, std::uint32_t width,
                   std::uint16_t* out);

// width pixels from in (r, g, b, a) into row. A grey target takes red.
void WriteRowRgba16(ePixelFormat format, const std::uint16_t* in, std::uint32_t width, std::uint8_t* row);

}  // namespace Platform::Image
