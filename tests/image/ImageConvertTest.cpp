/*
 * Encodes tiny PNG files in memory, opens them as frames and compares the bytes that the format
 * converter and the area-averaging scaler make of them. Both are given another bitmap source in
 * Initialize, and ImageTest::CopyAll then pulls the pixels through the chain. A frame goes back to
 * the file's bytes when its pixels are read, so the file buffer and the frame must outlive the
 * copy. A hand-made source stands in for the frame where the scaler has to work from single rows,
 * and the last test checks the size arithmetic of the pixel formats.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ImageTestSupport.h"
#include "platform/image/BitmapScaler.h"
#include "platform/image/FormatConverter.h"

using namespace Platform::Image;
using DataKit::ePngColour;
using ImageTest::Bytes;

namespace {

// One image of a single row: m_samples is the row as PNG stores it, with packed pixels from the
// high bits down and 16-bit samples high byte first, and m_pixels is the same row in m_target.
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

// Packed samples are widened to the full range: 0x1B is 0, 1, 2, 3 in two bits and gives 0, 85,
// 170, 255, while 0x1F is 1 and 15 in four bits and gives 17 and 255. Samples of 16 bits come out
// low byte first, so 1, 2 becomes 2, 1, and a missing alpha is filled as opaque. An 8-bit RGB file
// is BGR in the frame, so its case also checks that red and blue are swapped back.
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

// googletest finds this by the argument's namespace and prints the case's name on a failure
// instead of its raw bytes.
void PrintTo(const S_ConvertCase& c, std::ostream* os) { *os << c.m_name; }

class ImageConvert : public ::testing::TestWithParam<S_ConvertCase> {};

}  // namespace

TEST_P(ImageConvert, ReachesTheTargetFormat) {
    const S_ConvertCase& c = GetParam();
    DataKit::S_PngImage image = ImageTest::MakePng(c.m_colour, c.m_depth, c.m_width, 1, c.m_samples);
    image.m_palette = kPalette;
    // A PNG palette may hold no more entries than its depth can index: at depth 1 the three are
    // cut to 2, at depth 4 or 8 all three stay.
    image.m_palette.resize(std::min<std::size_t>(kPalette.size(), std::size_t{1} << c.m_depth));
    const Bytes file = ImageTest::Encode(image);
    C_ImageFrame frame;
    ASSERT_EQ(frame.Initialize(file.data(), file.size()), kImageOk);
    C_FormatConverter converter;
    ASSERT_EQ(converter.Initialize(&frame, c.m_target), kImageOk);
    EXPECT_EQ(converter.GetPixelFormat(), c.m_target);
    EXPECT_EQ(ImageTest::CopyAll(converter), c.m_pixels);
}

// googletest builds the test names from m_name, so a new case needs a name of its own made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(PngFormats, ImageConvert, ::testing::ValuesIn(kConvertCases),
                         [](const ::testing::TestParamInfo<S_ConvertCase>& info) { return info.param.m_name; });

// Colour to grey, anything onto an indexed target as tried here, and CMYK as a source are refused,
// and a null source is an invalid argument rather than a crash.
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
    // The middle pixel is shared by halves: (0 + 45) / 1.5 = 30 and (45 + 180) / 1.5 = 150.
    EXPECT_EQ(ImageTest::CopyAll(scaler), (Bytes{30, 150}));

    // 4 × 2 RGBA onto 2 × 1: every target is the mean of a 2 × 2 block, alpha too.
    const Bytes rgba = ImageTest::Encode(ImageTest::MakePng(
        ePngColour::Rgba, 8, 4, 2,
        {0, 0, 0, 0, 100, 100, 100, 100, 10, 20, 30, 40, 10, 20, 30, 40,
         200, 200, 200, 200, 100, 100, 100, 100, 10, 20, 30, 40, 50, 60, 70, 80}));
    ASSERT_EQ(frame.Initialize(rgba.data(), rgba.size()), kImageOk);
    ASSERT_EQ(scaler.Initialize(&frame, 2, 1), kImageOk);
    EXPECT_EQ(scaler.GetPixelFormat(), ePixelFormat::BGRA32bpp);
    // Each channel is averaged by itself, with no weighting by alpha: the left block gives (0 +
    // 100 + 200 + 100) / 4 = 100, where weighting would give 150. On the right red is 20, green
    // 30, blue 40 and alpha 50, stored blue first.
    EXPECT_EQ(ImageTest::CopyAll(scaler), (Bytes{100, 100, 100, 100, 40, 30, 20, 50}));
}

TEST(BitmapScaler, ExpandsIndexedAndPackedGrey) {
    // 0x10 holds the two-bit indices 0 and 1. Averaging has to work on their colours, as a mean of
    // indices means nothing: red is (10 + 40) / 2 = 25, and alpha (255 + 128) / 2 = 191.5 rounds
    // up to 192.
    DataKit::S_PngImage image = ImageTest::MakePng(ePngColour::Palette, 2, 2, 1, {0x10});
    image.m_palette = kPalette;
    const Bytes indexed = ImageTest::Encode(image);
    C_ImageFrame frame;
    ASSERT_EQ(frame.Initialize(indexed.data(), indexed.size()), kImageOk);
    C_BitmapScaler scaler;
    ASSERT_EQ(scaler.Initialize(&frame, 1, 1), kImageOk);
    EXPECT_EQ(scaler.GetPixelFormat(), ePixelFormat::RGBA32bpp);
    EXPECT_EQ(ImageTest::CopyAll(scaler), (Bytes{25, 35, 45, 192}));

    // 0xC0 is two white pixels and then two black ones, so each target covers a pair of one value.
    const Bytes bw = ImageTest::Encode(ImageTest::MakePng(ePngColour::Gray, 1, 4, 1, {0xC0}));
    ASSERT_EQ(frame.Initialize(bw.data(), bw.size()), kImageOk);
    ASSERT_EQ(scaler.Initialize(&frame, 2, 1), kImageOk);
    EXPECT_EQ(scaler.GetPixelFormat(), ePixelFormat::Gray8bpp);
    EXPECT_EQ(ImageTest::CopyAll(scaler), (Bytes{255, 0}));
    EXPECT_EQ(scaler.Initialize(&frame, 0, 1), kImageInvalidArgument);
}

TEST(BitmapScaler, AveragesDownAndAcrossAndRepeatsUp) {
    // 3 × 3 grey onto 2 × 2: each target covers 1.5 × 1.5 sources.
    const Bytes square = ImageTest::Encode(
        ImageTest::MakePng(ePngColour::Gray, 8, 3, 3, {0, 90, 180, 30, 120, 210, 60, 150, 240}));
    // 1 × 2 onto 1 × 4: each source row covers two target rows.
    const Bytes column = ImageTest::Encode(ImageTest::MakePng(ePngColour::Gray, 8, 1, 2, {0, 100}));
    struct S_Case {
        const Bytes* m_file;
        std::uint32_t m_width, m_height;
        Bytes m_expected;
    };
    // Weights multiply across and down, 1 or 0.5 each way, and sum to 2.25. The first target is (0
    // + 90 * 0.5 + 30 * 0.5 + 120 * 0.25) / 2.25 = 90 / 2.25 = 40.
    const S_Case cases[] = {{&square, 2, 2, {40, 160, 80, 200}}, {&column, 1, 4, {0, 0, 100, 100}}};
    for (const S_Case& c : cases) {
        C_ImageFrame frame;
        ASSERT_EQ(frame.Initialize(c.m_file->data(), c.m_file->size()), kImageOk);
        C_BitmapScaler scaler;
        ASSERT_EQ(scaler.Initialize(&frame, c.m_width, c.m_height), kImageOk);
        EXPECT_EQ(ImageTest::CopyAll(scaler), c.m_expected) << c.m_width << " x " << c.m_height;
    }
}

namespace {

// A large indexed image that gives its rows one at a time and cannot be had whole.
class C_RowsOnlySource final : public IC_BitmapSource {
public:
    C_RowsOnlySource() {
        m_palette.m_count = 2;
        m_palette.m_entries[0] = {0, 0, 0, 255};
        m_palette.m_entries[1] = {200, 100, 50, 255};
    }
    std::uint32_t GetWidth() const override { return kSize; }
    std::uint32_t GetHeight() const override { return kSize; }
    ePixelFormat GetPixelFormat() const override { return ePixelFormat::Indexed8bpp; }
    const S_Palette* GetPalette() const override { return &m_palette; }
    // Fails whatever is asked, so a scaler that tried to fetch the whole image could not pass.
    ImageResult CopyPixels(std::uint32_t, std::uint64_t, std::uint8_t*) override { return kImageOutOfMemory; }
    // Gives rows from the top down and stops at the first one the sink refuses, returning the
    // sink's result. One buffer serves all rows, so a sink must copy what it wants to keep before
    // TakeRow returns.
    ImageResult ReadRows(IC_RowSink& sink) override {
        std::vector<std::uint8_t> row(kSize);
        for (std::uint32_t y = 0; y < kSize; ++y) {
            // Row 0 runs 0, 0, 1, 1 and row 1 runs 1, 1, 0, 0.
            for (std::uint32_t x = 0; x < kSize; ++x) row[x] = (x / 2 + y) % 2;  // halves of colour 1 in every 4
            const ImageResult result = sink.TakeRow(y, row.data());
            if (!Succeeded(result)) return result;
        }
        return kImageOk;
    }
    static constexpr std::uint32_t kSize = 2048;

private:
    S_Palette m_palette;
};

}  // namespace

TEST(BitmapScaler, ReadsItsSourceARowAtATime) {
    // Scaled by 128 through the conversion from indexed: half of every area is colour 1.
    C_RowsOnlySource source;
    C_BitmapScaler scaler;
    // Each target covers 2048 / 16 = 128 sources each way, 16384 in all, and half of 200, 100, 50
    // is 100, 50, 25. Both colours are opaque, so alpha stays 255.
    ASSERT_EQ(scaler.Initialize(&source, 16, 16), kImageOk);
    const Bytes pixels = ImageTest::CopyAll(scaler);
    ASSERT_EQ(pixels.size(), 16u * 16 * 4);
    // ASSERT stops at the first wrong pixel, so a failure does not print up to 256 of them.
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_EQ(Bytes(pixels.begin() + i, pixels.begin() + i + 4), (Bytes{100, 50, 25, 255})) << i / 4;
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
    // Three pixels of one bit take 3 bits, rounded up to a whole byte.
    EXPECT_EQ(GetMinimumRowPitch(3, ePixelFormat::BlackWhite), 1u);
    // The widest row takes 4294967295 * 16 = 68719476720 bytes, far past 32 bits, so the pitch
    // must be worked out and returned in 64.
    EXPECT_EQ(GetMinimumRowPitch(0xFFFFFFFFu, ePixelFormat::RGBAFloat128bpp), 0xFFFFFFFFull * 16);
}
