#pragma once

#include <cstdint>
#include <vector>

#include "engine/resource/texture/TextureDecoder.h"
#include "platform/gpu/GpuTexture.h"
#include "support/GpuFixture.h"
#include "support/PngTestSupport.h"

namespace TextureTest {

using PngTest::Bytes;

// The PNG file of an image; palette images get two entries, the second half
// transparent.
inline Bytes EncodePng(DataKit::ePngColour colour, int depth, std::uint32_t width, std::uint32_t height,
                       Bytes samples, bool srgb = false) {
    DataKit::S_PngImage image = PngTest::MakePng(colour, depth, width, height, std::move(samples));
    image.m_palette = {{10, 20, 30, 255}, {40, 50, 60, 128}};
    image.m_srgb = srgb;
    return PngTest::Encode(image);
}

// The texture behind a view: its description and its texels.
struct S_Texels {
    Platform::Gpu::S_Texture2DDesc m_desc;
    Bytes m_data;
};

inline S_Texels ReadTexels(Platform::Gpu::C_GpuShaderResourceView* view) {
    S_Texels texels;
    if (view == nullptr) return texels;
    Platform::Gpu::C_GpuResource* resource = nullptr;
    view->GetResource(&resource);
    Platform::Gpu::C_GpuTexture2D* texture = nullptr;
    EXPECT_TRUE(Platform::Gpu::Succeeded(resource->QueryTexture2D(&texture)));
    texture->GetDesc(&texels.m_desc);
    EXPECT_TRUE(Platform::Gpu::Succeeded(Platform::Gpu::ReadTexture2DData(texture, &texels.m_data)));
    Platform::Gpu::ReleaseAndClear(texture);
    Platform::Gpu::ReleaseAndClear(resource);
    return texels;
}

}  // namespace TextureTest
