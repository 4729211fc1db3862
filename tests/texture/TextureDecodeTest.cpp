#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "TextureTestSupport.h"
#include "support/HostileFiles.h"
#include "support/RegressionInputs.h"
#include "engine/resource/texture/TextureHandle.h"
#include "platform/image/ImageResult.h"

// A pixel buffer too large for the machine must come back as a failure, also
// under the address sanitizer.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

using namespace Orvin::Resource::TextureManager;
using namespace Platform::Gpu;
using DataKit::ePngColour;
using TextureTest::Bytes;

namespace {

class TextureDecodeTest : public GpuFixture {
protected:
    // Decodes with the device's own limit unless one is given.
    GpuResult Decode(const Bytes& file, C_GpuShaderResourceView** view, std::uint32_t limit = 0) {
        return limit == 0 ? CreateWicTextureFromMemory(m_device, file.data(), file.size(), view)
                          : CreateWicTextureFromMemory(m_device, file.data(), file.size(), view, limit);
    }
};

struct S_TextureCase {
    const char* m_name;
    ePngColour m_colour;
    int m_depth;
    std::uint32_t m_width;
    Bytes m_samples;
    bool m_srgb;
    eFormat m_format;
    Bytes m_texels;
};

void PrintTo(const S_TextureCase& c, std::ostream* os) { *os << c.m_name; }

const S_TextureCase kTextureCases[] = {
    {"rgba8", ePngColour::Rgba, 8, 1, {1, 2, 3, 4}, false, FORMAT_B8G8R8A8_UNORM, {3, 2, 1, 4}},
    {"rgba8_srgb", ePngColour::Rgba, 8, 1, {1, 2, 3, 4}, true, FORMAT_B8G8R8A8_UNORM_SRGB, {3, 2, 1, 4}},
    {"index8", ePngColour::Palette, 8, 2, {1, 0}, false, FORMAT_R8G8B8A8_UNORM, {40, 50, 60, 128, 10, 20, 30, 255}},
    {"index8_srgb", ePngColour::Palette, 8, 1, {1}, true, FORMAT_R8G8B8A8_UNORM_SRGB, {40, 50, 60, 128}},
    {"rgb8", ePngColour::Rgb, 8, 1, {1, 2, 3}, false, FORMAT_R8G8B8A8_UNORM, {1, 2, 3, 255}},
    {"rgb16", ePngColour::Rgb, 16, 1, {1, 2, 3, 4, 5, 6}, false, FORMAT_R16G16B16A16_UNORM,
     {2, 1, 4, 3, 6, 5, 255, 255}},
    {"rgba16", ePngColour::Rgba, 16, 1, {1, 2, 3, 4, 5, 6, 7, 8}, false, FORMAT_R16G16B16A16_UNORM,
     {2, 1, 4, 3, 6, 5, 8, 7}},
    {"grayalpha8", ePngColour::GrayAlpha, 8, 1, {9, 99}, false, FORMAT_B8G8R8A8_UNORM, {9, 9, 9, 99}},
    // Grey images become RGBA textures so that they sample grey, not red.
    {"gray8", ePngColour::Gray, 8, 2, {7, 200}, false, FORMAT_R8G8B8A8_UNORM, {7, 7, 7, 255, 200, 200, 200, 255}},
    // A grey texture has no sRGB form, and the widened one gains none.
    {"gray8_srgb", ePngColour::Gray, 8, 1, {7}, true, FORMAT_R8G8B8A8_UNORM, {7, 7, 7, 255}},
    {"gray2_srgb", ePngColour::Gray, 2, 1, {0x40}, true, FORMAT_R8G8B8A8_UNORM, {85, 85, 85, 255}},
    {"gray16", ePngColour::Gray, 16, 1, {0x12, 0x34}, false, FORMAT_R16G16B16A16_UNORM,
     {0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 255, 255}},
    {"gray1", ePngColour::Gray, 1, 2, {0x80}, false, FORMAT_R8G8B8A8_UNORM, {255, 255, 255, 255, 0, 0, 0, 255}},
};

class TextureFormats : public TextureDecodeTest, public ::testing::WithParamInterface<S_TextureCase> {};

// The PNG header of a width × height RGBA image with a valid checksum and no data.
Bytes HugeHeader(std::uint32_t width, std::uint32_t height) {
    Bytes file = TextureTest::EncodePng(ePngColour::Rgba, 8, 1, 1, {0, 0, 0, 0});
    for (int i = 0; i < 4; ++i) {
        file[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        file[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    const std::uint32_t crc = Hostile::PngCrc(file.data() + 12, 17);  // over the chunk type and data
    for (int i = 0; i < 4; ++i) file[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return file;
}

}  // namespace

TEST_P(TextureFormats, DecodeToTheExpectedTexture) {
    const S_TextureCase& c = GetParam();
    const Bytes file = TextureTest::EncodePng(c.m_colour, c.m_depth, c.m_width, 1, c.m_samples, c.m_srgb);
    C_GpuShaderResourceView* view = nullptr;
    ASSERT_EQ(Decode(file, &view), GPU_OK);
    ASSERT_NE(view, nullptr);
    S_ShaderResourceViewDesc view_desc;
    view->GetDesc(&view_desc);
    EXPECT_EQ(view_desc.m_format, c.m_format);
    const TextureTest::S_Texels texels = TextureTest::ReadTexels(view);
    EXPECT_EQ(texels.m_desc.m_format, c.m_format);
    EXPECT_EQ(texels.m_desc.m_width, c.m_width);
    EXPECT_EQ(texels.m_desc.m_height, 1u);
    EXPECT_EQ(texels.m_desc.m_mip_levels, 1u);
    EXPECT_EQ(texels.m_data, c.m_texels);
    std::int32_t width = -1, height = -1;
    QueryTextureDimensions(view, width, height);
    EXPECT_EQ(width, static_cast<std::int32_t>(c.m_width));
    EXPECT_EQ(height, 1);
    ReleaseAndClear(view);
}

INSTANTIATE_TEST_SUITE_P(PngColourTypes, TextureFormats, ::testing::ValuesIn(kTextureCases),
                         [](const ::testing::TestParamInfo<S_TextureCase>& info) { return info.param.m_name; });

TEST_F(TextureDecodeTest, LargeImagesAreScaledToTheLimit) {
    // 8 × 4 onto a limit of 4: 4 × 2, each texel the mean of a 2 × 2 block.
    Bytes samples;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c) samples.push_back(static_cast<std::uint8_t>(y < 2 ? 40 : 80 + 8 * (x & 1)));
    C_GpuShaderResourceView* view = nullptr;
    ASSERT_EQ(Decode(TextureTest::EncodePng(ePngColour::Rgba, 8, 8, 4, samples), &view, 4), GPU_OK);
    TextureTest::S_Texels texels = TextureTest::ReadTexels(view);
    EXPECT_EQ(texels.m_desc.m_width, 4u);
    EXPECT_EQ(texels.m_desc.m_height, 2u);
    ASSERT_EQ(texels.m_data.size(), 4u * 2 * 4);
    EXPECT_EQ(texels.m_data[0], 40);
    EXPECT_EQ(texels.m_data[4 * 4], 84);  // row 1: mean of 80 and 88
    ReleaseAndClear(view);

    // A tall palette image: the height becomes the limit, the width keeps the aspect.
    ASSERT_EQ(Decode(TextureTest::EncodePng(ePngColour::Palette, 8, 3, 6, Bytes(18, 1)), &view, 4), GPU_OK);
    texels = TextureTest::ReadTexels(view);
    EXPECT_EQ(texels.m_desc.m_width, 2u);
    EXPECT_EQ(texels.m_desc.m_height, 4u);
    EXPECT_EQ(texels.m_desc.m_format, FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(Bytes(texels.m_data.begin(), texels.m_data.begin() + 4), (Bytes{40, 50, 60, 128}));
    ReleaseAndClear(view);
}

TEST_F(TextureDecodeTest, FailuresLeaveNoView) {
    const Bytes good = TextureTest::EncodePng(ePngColour::Rgba, 8, 4, 4, Bytes(64, 200));
    C_GpuShaderResourceView* sentinel = reinterpret_cast<C_GpuShaderResourceView*>(&sentinel);
    C_GpuShaderResourceView* view = sentinel;
    EXPECT_EQ(CreateWicTextureFromMemory(nullptr, good.data(), good.size(), &view), TEXTURE_E_INVALIDARG);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(CreateWicTextureFromMemory(m_device, nullptr, 10, &view), TEXTURE_E_INVALIDARG);
    EXPECT_EQ(CreateWicTextureFromMemory(m_device, good.data(), good.size(), nullptr), TEXTURE_E_INVALIDARG);
    EXPECT_EQ(CreateWicTextureFromMemory(m_device, good.data(), 0, &view), TEXTURE_E_FAIL);

    const Bytes bad_files[] = {
        Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
        Bytes(good.begin(), good.begin() + 8),    // the signature alone
        Bytes(good.begin(), good.begin() + 24),   // cut in the header
        Bytes(good.begin(), good.end() - 20),     // cut in the image data
    };
    for (const Bytes& bad : bad_files) {
        view = sentinel;
        EXPECT_FALSE(Succeeded(Decode(bad, &view))) << bad.size();
        EXPECT_EQ(view, nullptr);
    }
}

// A header claiming more pixels than its data could hold (here 1,000,000 ×
// 1,000,000 RGBA, 4 TB, with no data at all) is a damaged file: refused before a
// pixel buffer of that size is asked for, as the files once found that did so.
TEST_F(TextureDecodeTest, HeaderClaimingMoreThanItsDataCanHoldIsRefusedBeforeAnyBuffer) {
    std::vector<Bytes> files = {HugeHeader(1000000, 1000000)};
    for (S_RegressionInput& input : RegressionInputs("png")) {
        if (input.m_name.rfind("png-oversized-header", 0) == 0) files.push_back(std::move(input.m_bytes));
    }
    ASSERT_GE(files.size(), 4u);
    for (const Bytes& file : files) {
        for (const std::uint32_t limit : {0xFFFFFFFFu, 16384u}) {
            C_GpuShaderResourceView* view = nullptr;
            EXPECT_EQ(Decode(file, &view, limit), Platform::Image::kImageBadImage) << file.size();
            EXPECT_EQ(view, nullptr);
        }
    }
}

// An image larger than any texture is made from is refused from its header,
// before a pixel is decoded or a buffer of its size exists; such files, a few
// hundred kilobytes each, once took the decoder minutes and 2 GB. The made-up
// ones claim their size with image data just long enough for it, zeros no
// decoder could inflate; the kept one is a real 16384 × 16384 image.
TEST_F(TextureDecodeTest, ImagesLargerThanAnyTextureAreRefusedFromTheirHeader) {
    using Hostile::S_PngShape;
    const std::pair<const char*, S_PngShape> refused[] = {
        {"65535 x 65535 1-bit grey", {65535, 65535, 1, 0, false}},
        {"65535 x 65535 1-bit grey, interlaced", {65535, 65535, 1, 0, true}},
        {"16384 x 16384 1-bit grey", {16384, 16384, 1, 0, false}},
        {"16384 x 16384 16-bit grey", {16384, 16384, 16, 0, false}},
        {"a column wider than any texture", {kMaxImageSide + 1, 1, 8, 6, false}},
        {"a row taller than any texture", {1, kMaxImageSide + 1, 8, 6, false}},
        {"a row past the pixel budget", {4096, 2049, 8, 6, false}},
    };
    std::vector<std::pair<std::string, Bytes>> files;
    for (const auto& [what, shape] : refused) files.emplace_back(what, Hostile::ClaimedSizePng(shape));
    for (S_RegressionInput& input : RegressionInputs("png")) {
        if (input.m_name.rfind("png-too-large", 0) == 0) files.emplace_back(input.m_name, std::move(input.m_bytes));
    }
    ASSERT_GE(files.size(), 8u);
    for (const auto& [what, file] : files) {
        // The device's own limit, the game's, and a small one that would scale.
        for (const std::uint32_t limit : {0u, 16384u, 64u}) {
            C_GpuShaderResourceView* view = nullptr;
            EXPECT_EQ(Decode(file, &view, limit), TEXTURE_E_IMAGE_TOO_LARGE) << what << " at limit " << limit;
            EXPECT_EQ(view, nullptr);
        }
    }

    // At the edges of what is allowed the pixels are read: these made-up images
    // then fail on their data, not on their size.
    const S_PngShape allowed[] = {{kMaxImageSide, 1, 8, 6, false}, {kMaxImageSide, 512, 8, 6, false},
                                  {4096, 2048, 1, 0, false}, {3840, 2160, 16, 6, false}};
    for (const S_PngShape& shape : allowed) {
        EXPECT_TRUE(IsImageSizeAllowed(shape.m_width, shape.m_height));
        C_GpuShaderResourceView* view = nullptr;
        EXPECT_EQ(Decode(Hostile::ClaimedSizePng(shape), &view, 64), Platform::Image::kImageBadImage)
            << shape.m_width << " x " << shape.m_height;
        EXPECT_EQ(view, nullptr);
    }
}

// Files whose cost lay where a texture has nothing to take: 536 compressed text
// chunks before the image data, each inflating to 8 MB from 7.8 KB of file, once
// took the decoder two minutes and 4 GB; the kept ones have 10 such chunks. And the largest image allowed, 16-bit
// RGBA with every row filtered by the Paeth predictor, the costliest to undo.
// Each decodes to its pixels, at the game's limit and scaled.
TEST_F(TextureDecodeTest, FilesCostlyToReadGiveTheirPixels) {
    std::vector<std::pair<std::string, Bytes>> texts = {{"zTXt", Hostile::TextChunkPng("zTXt", 536, 7999000)},
                                                        {"iTXt", Hostile::TextChunkPng("iTXt", 536, 7999000)}};
    for (S_RegressionInput& input : RegressionInputs("png")) {
        if (input.m_name.rfind("png-text", 0) == 0) texts.emplace_back(input.m_name, std::move(input.m_bytes));
    }
    ASSERT_GE(texts.size(), 4u);
    for (const auto& [what, file] : texts) {
        SCOPED_TRACE(what);
        for (const std::uint32_t limit : {16384u, 64u}) {
            C_GpuShaderResourceView* view = nullptr;
            ASSERT_EQ(Decode(file, &view, limit), GPU_OK);
            const TextureTest::S_Texels texels = TextureTest::ReadTexels(view);
            EXPECT_EQ(texels.m_desc.m_format, FORMAT_B8G8R8A8_UNORM);
            EXPECT_EQ(texels.m_data, (Bytes{3, 2, 1, 4}));
            ReleaseAndClear(view);
        }
    }

    const std::uint32_t width = 4096, height = 2048;
    const Bytes paeth = Hostile::PaethPng16(width, height);
    C_GpuShaderResourceView* view = nullptr;
    ASSERT_EQ(Decode(paeth, &view, 16384), GPU_OK);
    const TextureTest::S_Texels texels = TextureTest::ReadTexels(view);
    EXPECT_EQ(texels.m_desc.m_format, FORMAT_R16G16B16A16_UNORM);
    ASSERT_EQ(texels.m_data.size(), std::size_t{width} * height * 8);
    std::size_t wrong = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* texel = texels.m_data.data() + (std::size_t{y} * width + x) * 8;
            for (std::uint32_t c = 0; c < 4; ++c)
                wrong += (texel[2 * c] | texel[2 * c + 1] << 8) != Hostile::PaethSample(x, y, c);
        }
    }
    EXPECT_EQ(wrong, 0u);
    ReleaseAndClear(view);
    // Scaled, each texel is the mean of a 64 × 64 tile of the repeating noise.
    ASSERT_EQ(Decode(paeth, &view, 64), GPU_OK);
    const TextureTest::S_Texels scaled = TextureTest::ReadTexels(view);
    EXPECT_EQ(scaled.m_desc.m_width, 64u);
    EXPECT_EQ(scaled.m_desc.m_height, 32u);
    ASSERT_EQ(scaled.m_data.size(), 64u * 32 * 8);
    EXPECT_TRUE(std::equal(scaled.m_data.begin(), scaled.m_data.begin() + 8, scaled.m_data.end() - 8));
    ReleaseAndClear(view);
}
