#include <gtest/gtest.h>

#include <algorithm>

#include "ImageTestSupport.h"
#include "platform/image/BitmapScaler.h"
#include "platform/image/FormatConverter.h"

using namespace Platform::Image;
using DataKit::ePngColour;
using ImageTest::Bytes;

namespace {

struct S_ConvertCase {
    const char* m_name;
    ePngColour m_colour;
    int m_depth;
    std::uint32_t m_width;
    Bytes m_samples;
    ePixelFormat m_target;
    Bytes m_pixels;
};

// Palette used by the indexed cases: the second entry is half transparent.
const std::vector<std::array<std::uint8_t, 4>> kPalette = {{10, 20, 30, 255}, {40, 50, 60, 128}, {70, 80, 90, 0}};

const S_ConvertCase kConvertCases[] = {
    {"index8", ePngColour::Palette, 8, 3, {1, 0, 2}, ePixelFormat::RGBA32bpp,
     {40, 50, 60, 128, 10, 20, 30, 255, 70, 80, 90, 0}},
    {"index4", ePngColour::Palette, 4, 3, {0x21, 0x00}, ePixelFormat::RGBA32bpp,
     {70, 80, 90, 0, 40, 50, 60, 128, 10, 20, 30, 255}},
    {"index1", ePngColour::Palette, 1, 2, {0x40}, ePixelFormat::RGBA32bpp, {10, 20, 30, 255, 40, 50, 60, 128}},
    {"bgr24", ePngColour::Rgb, 8, 2, {1, 2, 3, 4, 5, 6}, ePixelFormat::RGBA32bpp, {1, 2, 3, 255, 4, 5, 6, 255}},
    {"rgb48", ePngColour::Rgb, 16, 1, {1, 2, 3, 4, 5, 6}, ePixelFormat::RGBA64bpp, {2, 1, 4, 3, 6, 5, 255, 255}},
    {"blackwhite", ePngColour::Gray, 1, 3, {0xA0}, ePixelFormat::Gray8bpp, {255, 0, 255}},
    {"gray2", ePngColour::Gray, 2, 4, {0x1B}, ePixelFormat::Gray8bpp, {0, 85, 170, 255}},
    {"gray4", ePngColour::Gray, 4, 2, {0x1F}, ePixelFormat::Gray8bpp, {17, 255}},
    {"gray8", ePngColour::Gray, 8, 2, {7, 250}, ePixelFormat::RGBA32bpp, {7, 7, 7, 255, 250, 250, 250, 255}},
    {"gray16", ePngColour::Gray, 16, 2, {0x80, 0x00, 0xFF, 0xFF}, ePixelFormat::RGBA32bpp,
     {128, 128, 128, 255, 255, 255, 255, 255}},
    {"bgra", ePngColour::Rgba, 8, 1, {1, 2, 3, 4}, ePixelFormat::RGBA32bpp, {1, 2, 3, 4}},
    {"rgba64", ePngColour::Rgba, 16, 1, {0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00, 0x01, 0x01}, ePixelFormat::RGBA32bpp,
     {255, 0, 128, 1}},
};

void PrintTo(const S_ConvertCase& c, std::ostream* os) { *os << c.m_name; }

class ImageConvert : public ::testing::TestWithParam<S_ConvertCase> {};

}  // namespace

TEST_P(ImageConvert, ReachesTheTargetFormat) {
    const S_ConvertCase& c = GetParam();
    DataKit::S_PngImage image = ImageTest::MakePng(c.m_colour, c.m_depth, c.m_width, 1, c.m_samples);
    image.m_palette = kPalette;
    image.m_palette.resize(std::min<std::size_t>(kPalette.size(), std::size_t{1} << c.m_depth));
    const Bytes file = ImageTest::Encode(image);
    C_ImageFrame frame;
    ASSERT_EQ(frame.Initialize(file.data(), file.size()), kImageOk);
    C_FormatConverter converter;
    ASSERT_EQ(converter.Initialize(&frame, c.m_target), kImageOk);
    EXPECT_EQ(converter.GetPixelFormat(), c.m_target);
    EXPECT_EQ(ImageTest::CopyAll(converter), c.m_pixels);
}

INSTANTIATE_TEST_SUITE_P(PngFormats, ImageConvert, ::testing::ValuesIn(kConvertCases),
                         [](const ::testing::TestParamInfo<S_ConvertCase>& info) { return info.param.m_name; });

TEST(FormatConverter, RefusesWhatItCannotReach) {
    EXPECT_FALSE(CanConvert(ePixelFormat::BGR24bpp, ePixelFormat::Gray8bpp));
    EXPECT_FALSE(CanConvert(ePixelFormat::Indexed8bpp, ePixelFormat::Indexed8bpp));
    EXPECT_FALSE(CanConvert(ePixelFormat::CMYK32bpp, ePixelFormat::RGBA32bpp));
    C_FormatConverter converter;
    EXPECT_EQ(converter.Initialize(nullptr, ePixelFormat::RGBA32bpp), kImageInvalidArgument);
}

TEST(BitmapScaler, AveragesTheCoveredArea) {
    // Three grey pixels onto two: each target covers one and a half sources.
    const Bytes file = ImageTest::Encode(ImageTest::MakePng(ePngColour::Gray, 8, 3, 1, {0, 90, 180}));
    C_ImageFrame frame;
    ASSERT_EQ(frame.Initialize(file.data(), file.size()), kImageOk);
    C_BitmapScaler scaler;
    ASSERT_EQ(scaler.Initialize(&frame, 2, 1), kImageOk);
    EXPECT_EQ(scaler.GetPixelFormat(), ePixelFormat::Gray8bpp);
    EXPECT_EQ(ImageTest::CopyAll(scaler), (Bytes{30, 150}));

    // 4 × 2 RGBA onto 2 × 1: every target is the mean of a 2 × 2 block, alpha too.
    const Bytes rgba = ImageTest::Encode(ImageTest::MakePng(
        ePngColour::Rgba, 8, 4, 2,
        {0, 0, 0, 0, 100, 100, 100, 100, 10, 20, 30, 40, 10, 20, 30, 40,
         200, 200, 200, 200, 100, 100, 100, 100, 10, 20, 30, 40, 50, 60, 70, 80}));
    ASSERT_EQ(frame.Initialize(rgba.data(), rgba.size()), kImageOk);
    ASSERT_EQ(scaler.Initialize(&frame, 2, 1), kImageOk);
    EXPECT_EQ(scaler.GetPixelFormat(), ePixelFormat::BGRA32bpp);
    EXPECT_EQ(ImageTest::CopyAll(scaler), (Bytes{100, 100, 100, 100, 40, 30, 20, 50}));
}

TEST(BitmapScaler, ExpandsIndexedAndPackedGrey) {
    DataKit::S_PngImage image = ImageTest::MakePng(ePngColour::Palette, 2, 2, 1, {0x10});
    image.m_palette = kPalette;
    const Bytes indexed = ImageTest::Encode(image);
    C_ImageFrame frame;
    ASSERT_EQ(frame.Initialize(indexed.data(), indexed.size()), kImageOk);
    C_BitmapScaler scaler;
    ASSERT_EQ(scaler.Initialize(&frame, 1, 1), kImageOk);
    EXPECT_EQ(scaler.GetPixelFormat(), ePixelFormat::RGBA32bpp);
    EXPECT_EQ(ImageTest::CopyAll(scaler), (Bytes{25, 35, 45, 192}));

    const Bytes bw = ImageTest::Encode(ImageTest::MakePng(ePngColour::Gray, 1, 4, 1, {0xC0}));
    ASSERT_EQ(frame.Initialize(bw.data(), bw.size()), kImageOk);
    ASSERT_EQ(scaler.Initialize(&frame, 2, 1), kImageOk);
    EXPECT_EQ(scaler.GetPixelFormat(), ePixelFormat::Gray8bpp);
    EXPECT_EQ(ImageTest::CopyAll(scaler), (Bytes{255, 0}));
    EXPECT_EQ(scaler.Initialize(&frame, 0, 1), kImageInvalidArgument);
}

TEST(PixelFormat, BitsPerPixelFollowTheFormat) {
    const std::pair<ePixelFormat, std::uint32_t> cases[] = {
        {ePixelFormat::Undefined, 0},          {ePixelFormat::BlackWhite, 1},      {ePixelFormat::Indexed2bpp, 2},
        {ePixelFormat::Gray4bpp, 4},           {ePixelFormat::Alpha8bpp, 8},       {ePixelFormat::BGR565_16bpp, 16},
        {ePixelFormat::BGR24bpp, 24},          {ePixelFormat::RGBE32bpp, 32},      {ePixelFormat::CMYKAlpha40bpp, 40},
        {ePixelFormat::RGBHalf48bpp, 48},      {ePixelFormat::PRGBAHalf64bpp, 64}, {ePixelFormat::CMYKAlpha80bpp, 80},
        {ePixelFormat::RGBFixedPoint96bpp, 96}, {ePixelFormat::RGBAFloat128bpp, 128},
    };
    for (const auto& [format, bits] : cases) EXPECT_EQ(GetBitsPerPixel(format), bits) << static_cast<int>(format);
    EXPECT_EQ(GetMinimumRowPitch(3, ePixelFormat::BlackWhite), 1u);
    EXPECT_EQ(GetMinimumRowPitch(0xFFFFFFFFu, ePixelFormat::RGBAFloat128bpp), 0xFFFFFFFFull * 16);
}
