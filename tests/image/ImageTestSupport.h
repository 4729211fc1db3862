#pragma once

#include <cstdint>
#include <vector>

#include "platform/image/ImageFrame.h"
#include "support/PngTestSupport.h"

namespace ImageTest {

using PngTest::Bytes;
using PngTest::Encode;
using PngTest::MakePng;

// Every pixel of a source, tightly packed; empty when copying fails.
inline Bytes CopyAll(Platform::Image::IC_BitmapSource& source) {
    const std::uint64_t pitch = Platform::Image::GetMinimumRowPitch(source.GetWidth(), source.GetPixelFormat());
    Bytes pixels(pitch * source.GetHeight());
    if (!Platform::Image::Succeeded(
            source.CopyPixels(static_cast<std::uint32_t>(pitch), pixels.size(), pixels.data())))
        return {};
    return pixels;
}

}  // namespace ImageTest
