#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "ImageTestSupport.h"
#include "platform/image/BitmapScaler.h"
#include "platform/image/FormatConverter.h"
#include "support/HostileFiles.h"
#include "support/PngDecoderMemory.h"
#include "support/RegressionInputs.h"

using namespace Platform::Image;
using DataKit::ePngColour;
using ImageTest::Bytes;

namespace {

struct S_DecodeCase {
    const char* m_name;
    ePngColour m_colour;
    int m_depth;
    std::uint32_t m_width;
    Bytes m_samples;                 // one row as the file stores it
    bool m_transparent;              // a tRNS colour
    std::array<std::uint16_t, 3> m_key;
    ePixelFormat m_format;
    Bytes m_pixels;                  // what the frame copies out
};

const S_DecodeCase kDecodeCases[] = {
    {"gray1", ePngColour::Gray, 1, 3, {0xA0}, false, {}, ePixelFormat::BlackWhite, {0xA0}},
    {"gray2", ePngColour::Gray, 2, 3, {0xD8}, false, {}, ePixelFormat::Gray2bpp, {0xD8}},
    {"gray4", ePngColour::Gray, 4, 3, {0xF1, 0x80}, false, {}, ePixelFormat::Gray4bpp, {0xF1, 0x80}},
    {"gray8", ePngColour::Gray, 8, 3, {10, 200, 255}, false, {}, ePixelFormat::Gray8bpp, {10, 200, 255}},
    {"gray16", ePngColour::Gray, 16, 2, {0x12, 0x34, 0xAB, 0xCD}, false, {}, ePixelFormat::Gray16bpp,
     {0x34, 0x12, 0xCD, 0xAB}},
    {"index1", ePngColour::Palette, 1, 3, {0xA0}, false, {}, ePixelFormat::Indexed1bpp, {0xA0}},
    {"index2", ePngColour::Palette, 2, 3, {0xD8}, false, {}, ePixelFormat::Indexed2bpp, {0xD8}},
    {"index4", ePngColour::Palette, 4, 3, {0x31, 0x20}, false, {}, ePixelFormat::Indexed4bpp, {0x31, 0x20}},
    {"index8", ePngColour::Palette, 8, 3, {3, 0, 2}, false, {}, ePixelFormat::Indexed8bpp, {3, 0, 2}},
    {"rgb8", ePngColour::Rgb, 8, 2, {1, 2, 3, 4, 5, 6}, false, {}, ePixelFormat::BGR24bpp, {3, 2, 1, 6, 5, 4}},
    {"rgb16", ePngColour::Rgb, 16, 1, {1, 2, 3, 4, 5, 6}, false, {}, ePixelFormat::RGB48bpp, {2, 1, 4, 3, 6, 5}},
    {"rgba8", ePngColour::Rgba, 8, 1, {1, 2, 3, 4}, false, {}, ePixelFormat::BGRA32bpp, {3, 2, 1, 4}},
    {"rgba16", ePngColour::Rgba, 16, 1, {1, 2, 3, 4, 5, 6, 7, 8}, false, {}, ePixelFormat::RGBA64bpp,
     {2, 1, 4, 3, 6, 5, 8, 7}},
    {"grayalpha8", ePngColour::GrayAlpha, 8, 1, {50, 60}, false, {}, ePixelFormat::BGRA32bpp, {50, 50, 50, 60}},
    {"grayalpha16", ePngColour::GrayAlpha, 16, 1, {0x11, 0x22, 0x33, 0x44}, false, {}, ePixelFormat::RGBA64bpp,
     {0x22, 0x11, 0x22, 0x11, 0x22, 0x11, 0x44, 0x33}},
    {"gray8key", ePngColour::Gray, 8, 2, {10, 200}, true, {200, 0, 0}, ePixelFormat::BGRA32bpp,
     {10, 10, 10, 255, 200, 200, 200, 0}},
    {"gray2key", ePngColour::Gray, 2, 2, {0xD0}, true, {1, 0, 0}, ePixelFormat::BGRA32bpp,
     {255, 255, 255, 255, 85, 85, 85, 0}},
    {"gray16key", ePngColour::Gray, 16, 1, {0x01, 0x02}, true, {0x0102, 0, 0}, ePixelFormat::RGBA64bpp,
     {2, 1, 2, 1, 2, 1, 0, 0}},
    {"rgb8key", ePngColour::Rgb, 8, 2, {1, 2, 3, 4, 5, 6}, true, {4, 5, 6}, ePixelFormat::BGRA32bpp,
     {3, 2, 1, 255, 6, 5, 4, 0}},
    {"rgb16key", ePngColour::Rgb, 16, 1, {1, 2, 3, 4, 5, 6}, true, {0x0102, 0x0304, 0x0506}, ePixelFormat::RGBA64bpp,
     {2, 1, 4, 3, 6, 5, 0, 0}},
};

void PrintTo(const S_DecodeCase& c, std::ostream* os) { *os << c.m_name; }

class ImageDecode : public ::testing::TestWithParam<S_DecodeCase> {};

}  // namespace

TEST_P(ImageDecode, GivesNativeFormatAndPixels) {
    const S_DecodeCase& c = GetParam();
    DataKit::S_PngImage image = ImageTest::MakePng(c.m_colour, c.m_depth, c.m_width, 1, c.m_samples);
    image.m_palette = {{10, 20, 30, 255}, {40, 50, 60, 128}, {70, 80, 90, 0}, {1, 2, 3, 255}};
    const std::size_t palette_size = std::min<std::size_t>(4, std::size_t{1} << c.m_depth);
    image.m_palette.resize(palette_size);
    image.m_has_transparent_colour = c.m_transparent;
    image.m_transparent = c.m_key;
    const Bytes file = ImageTest::Encode(image);

    C_ImageFrame frame;
    ASSERT_EQ(frame.Initialize(file.data(), file.size()), kImageOk);
    EXPECT_EQ(frame.GetWidth(), c.m_width);
    EXPECT_EQ(frame.GetHeight(), 1u);
    EXPECT_EQ(frame.GetPixelFormat(), c.m_format);
    EXPECT_EQ(ImageTest::CopyAll(frame), c.m_pixels);
    if (c.m_colour == ePngColour::Palette) {
        ASSERT_NE(frame.GetPalette(), nullptr);
        EXPECT_EQ(frame.GetPalette()->m_count, palette_size);
        EXPECT_EQ(frame.GetPalette()->m_entries[1], (std::array<std::uint8_t, 4>{40, 50, 60, 128}));
    } else {
        EXPECT_EQ(frame.GetPalette(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryColourType, ImageDecode, ::testing::ValuesIn(kDecodeCases),
                         [](const ::testing::TestParamInfo<S_DecodeCase>& info) { return info.param.m_name; });

TEST(ImageFrame, InterlacedImageDecodesLikeAPlainOne) {
    Bytes samples;
    for (int i = 0; i < 7 * 5 * 4; ++i) samples.push_back(static_cast<std::uint8_t>(i * 7 + 3));
    DataKit::S_PngImage image = ImageTest::MakePng(ePngColour::Rgba, 8, 7, 5, samples);
    const Bytes plain = ImageTest::Encode(image);
    image.m_interlaced = true;
    const Bytes interlaced = ImageTest::Encode(image);
    ASSERT_NE(plain, interlaced);

    C_ImageFrame a, b;
    ASSERT_EQ(a.Initialize(plain.data(), plain.size()), kImageOk);
    ASSERT_EQ(b.Initialize(interlaced.data(), interlaced.size()), kImageOk);
    const Bytes pixels = ImageTest::CopyAll(a);
    ASSERT_EQ(pixels.size(), 7u * 5 * 4);
    EXPECT_EQ(ImageTest::CopyAll(b), pixels);
    EXPECT_EQ(pixels[0], samples[2]);  // BGRA: blue first
}

TEST(ImageFrame, SrgbChunkGivesTheRenderingIntentItem) {
    DataKit::S_PngImage image = ImageTest::MakePng(ePngColour::Rgba, 8, 1, 1, {1, 2, 3, 4});
    const Bytes plain = ImageTest::Encode(image);
    image.m_srgb = true;
    image.m_srgb_intent = 2;
    const Bytes tagged = ImageTest::Encode(image);

    C_ImageFrame frame;
    ASSERT_EQ(frame.Initialize(tagged.data(), tagged.size()), kImageOk);
    ASSERT_NE(frame.GetMetadataQueryReader(), nullptr);
    EXPECT_EQ(frame.GetMetadataQueryReader()->GetContainerFormat(), eContainerFormat::Png);
    S_MetadataValue value;
    ASSERT_TRUE(frame.GetMetadataQueryReader()->GetMetadataByName("/sRGB/RenderingIntent", &value));
    EXPECT_EQ(value.m_type, eMetadataType::UnsignedByte);
    EXPECT_EQ(value.m_value, 2u);
    EXPECT_FALSE(frame.GetMetadataQueryReader()->GetMetadataByName("System.Image.ColorSpace", &value));

    ASSERT_EQ(frame.Initialize(plain.data(), plain.size()), kImageOk);
    EXPECT_FALSE(frame.GetMetadataQueryReader()->GetMetadataByName("/sRGB/RenderingIntent", &value));
}

TEST(ImageFrame, BadBytesFailWithoutCrashing) {
    Bytes samples(16 * 16 * 4);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 31);
    const Bytes file = ImageTest::Encode(ImageTest::MakePng(ePngColour::Rgba, 8, 16, 16, samples));

    const Bytes not_png = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0};
    C_ImageFrame frame;
    EXPECT_EQ(frame.Initialize(not_png.data(), not_png.size()), kImageUnknownFormat);
    EXPECT_EQ(frame.Initialize(file.data(), 0), kImageUnknownFormat);
    EXPECT_EQ(frame.Initialize(nullptr, 10), kImageInvalidArgument);
    EXPECT_EQ(frame.Initialize(file.data(), 20), kImageBadImage);  // cut inside the header

    // Cut inside the image data, or with a damaged data chunk: the header reads,
    // the pixels do not.
    Bytes damaged = file;
    damaged[damaged.size() - 20] ^= 0xFF;
    for (const Bytes& bad : {Bytes(file.begin(), file.end() - 30), damaged}) {
        ASSERT_EQ(frame.Initialize(bad.data(), bad.size()), kImageOk);
        Bytes pixels(16 * 16 * 4);
        EXPECT_FALSE(Succeeded(frame.CopyPixels(64, pixels.size(), pixels.data())));
    }

    // A buffer too small for the image is refused rather than overrun.
    ASSERT_EQ(frame.Initialize(file.data(), file.size()), kImageOk);
    Bytes small(16 * 16 * 4 - 1);
    EXPECT_EQ(frame.CopyPixels(64, small.size(), small.data()), kImageInvalidArgument);
    EXPECT_EQ(frame.CopyPixels(63, 4096, small.data()), kImageInvalidArgument);
}

TEST(ImageFrame, PaletteEntriesPastTheTransparencyValuesAreOpaque) {
    // Six entries, three of them with alpha in the tRNS chunk.
    DataKit::S_PngImage image = ImageTest::MakePng(ePngColour::Palette, 8, 6, 1, {0, 1, 2, 3, 4, 5});
    image.m_palette = {{10, 11, 12, 0}, {20, 21, 22, 77}, {30, 31, 32, 254},
                       {40, 41, 42, 255}, {50, 51, 52, 255}, {60, 61, 62, 255}};
    const Bytes file = ImageTest::Encode(image);
    C_ImageFrame frame;
    ASSERT_EQ(frame.Initialize(file.data(), file.size()), kImageOk);
    const S_Palette* palette = frame.GetPalette();
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->m_count, 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(palette->m_entries[i], image.m_palette[i]) << "entry " << i;
}

// Headers that claim far more pixels than their compressed data could ever
// hold are damaged files: refused when the header is read, before anything of
// the claimed size exists.
TEST(ImageFrame, HeaderClaimingMoreThanItsDataCanHoldIsRefused) {
    std::vector<S_RegressionInput> inputs = RegressionInputs("png");
    // The others are images their data does hold, too large for a texture.
    inputs.erase(std::remove_if(inputs.begin(), inputs.end(),
                                [](const S_RegressionInput& input) {
                                    return input.m_name.rfind("png-oversized-header", 0) != 0;
                                }),
                 inputs.end());
    ASSERT_GE(inputs.size(), 3u);
    for (const S_RegressionInput& input : inputs) {
        C_ImageFrame frame;
        EXPECT_EQ(frame.Initialize(input.m_bytes.data(), input.m_bytes.size()), kImageBadImage) << input.m_name;
        EXPECT_EQ(frame.GetMetadataQueryReader(), nullptr) << input.m_name;
    }

    // A valid image that compresses about as well as deflate allows still reads,
    // plain and interlaced.
    for (const bool interlaced : {false, true}) {
        DataKit::S_PngImage image = ImageTest::MakePng(ePngColour::Rgba, 8, 2048, 1024, Bytes(2048u * 1024 * 4, 0));
        image.m_interlaced = interlaced;
        const Bytes file = ImageTest::Encode(image);
        ASSERT_LT(file.size(), 2048u * 1024 * 4 / 500) << "the fixture should compress near deflate's limit";
        C_ImageFrame frame;
        ASSERT_EQ(frame.Initialize(file.data(), file.size()), kImageOk) << interlaced;
        EXPECT_EQ(ImageTest::CopyAll(frame), Bytes(2048u * 1024 * 4, 0)) << interlaced;
    }
}

namespace {

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Concatenated(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// What a frame makes of a file: all a texture is built from.
struct S_Decoded {
    ePixelFormat m_format = ePixelFormat::Undefined;
    Bytes m_pixels;
    std::vector<std::array<std::uint8_t, 4>> m_palette;
    bool m_srgb = false;
    std::uint32_t m_intent = 0;

    bool operator==(const S_Decoded& o) const {
        return m_format == o.m_format && m_pixels == o.m_pixels && m_palette == o.m_palette && m_srgb == o.m_srgb &&
               m_intent == o.m_intent;
    }
};

S_Decoded DecodeFrame(const Bytes& file) {
    S_Decoded decoded;
    C_ImageFrame frame;
    if (frame.Initialize(file.data(), file.size()) != kImageOk) return decoded;
    decoded.m_format = frame.GetPixelFormat();
    decoded.m_pixels = ImageTest::CopyAll(frame);
    if (const S_Palette* palette = frame.GetPalette())
        decoded.m_palette.assign(palette->m_entries.begin(), palette->m_entries.begin() + palette->m_count);
    S_MetadataValue value;
    decoded.m_srgb = frame.GetMetadataQueryReader()->GetMetadataByName("/sRGB/RenderingIntent", &value);
    decoded.m_intent = value.m_value;
    return decoded;
}

}  // namespace

// A texture is made of the pixels, the palette with its transparency and the
// sRGB mark. Every other chunk before the image data, text of any kind, colour
// profiles and the rest, is passed over unread and changes nothing; the sRGB
// mark comes from the sRGB chunk alone, as its metadata item names it.
TEST(ImageFrame, ChunksATextureDoesNotUseChangeNothing) {
    const Bytes megabyte(1 << 20, 'a');
    struct S_Chunk {
        const char* m_name;
        const char* m_type;
        Bytes m_data;
        int m_count;
        bool m_after_header;  // where colour chunks belong; the others go before the image data
    };
    const S_Chunk chunks[] = {
        {"tEXt", "tEXt", Concatenated({Text("Comment"), {0}, Bytes(1000, 'a')}), 3, false},
        {"zTXt", "zTXt", Concatenated({Text("Comment"), {0, 0}, Hostile::Deflated(megabyte)}), 4, false},
        {"zTXt that does not inflate", "zTXt", Concatenated({Text("Comment"), {0, 0}, {1, 2, 3, 4, 5}}), 1, false},
        {"iTXt", "iTXt", Concatenated({Text("XML:com.adobe.xmp"), {0, 1, 0, 0, 0}, Hostile::Deflated(megabyte)}), 4,
         false},
        {"iTXt uncompressed", "iTXt", Concatenated({Text("Title"), {0, 0, 0}, Text("en"), {0, 0}, Text("x")}), 1,
         false},
        {"iCCP", "iCCP", Concatenated({Text("profile"), {0, 0}, Hostile::Deflated(Bytes(3000, 7))}), 1, true},
        {"gAMA of 1.0", "gAMA", {0, 1, 0x86, 0xA0}, 1, true},
        // The primaries and white of sRGB.
        {"cHRM of sRGB", "cHRM",
         {0, 0, 0x7A, 0x26, 0, 0, 0x80, 0x84, 0, 0, 0xFA, 0, 0, 0, 0x80, 0xE8, 0, 0, 0x75, 0x30, 0, 0, 0xEA, 0x60,
          0, 0, 0x3A, 0x98, 0, 0, 0x17, 0x70},
         1, true},
        {"sBIT", "sBIT", {5, 5, 5}, 1, true},
        {"bKGD", "bKGD", {0}, 1, false},
        {"hIST", "hIST", {0, 1, 0, 2, 0, 3}, 1, false},
        {"pHYs", "pHYs", {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1}, 1, false},
        {"sPLT", "sPLT", Concatenated({Text("colours"), {0, 8}, {1, 2, 3, 4, 0, 1}}), 2, false},
        {"tIME", "tIME", {0x07, 0xEA, 12, 19, 15, 0, 0}, 1, false},
        {"eXIf", "eXIf", {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0}, 1, false},
        {"a private chunk", "prVt", Bytes(5000, 9), 2, false},
    };

    // A palette image with transparency and an sRGB chunk, and an RGBA one without.
    DataKit::S_PngImage palette = ImageTest::MakePng(ePngColour::Palette, 8, 3, 1, {0, 1, 2});
    palette.m_palette = {{10, 20, 30, 255}, {40, 50, 60, 128}, {70, 80, 90, 0}};
    palette.m_srgb = true;
    palette.m_srgb_intent = 1;
    const Bytes images[] = {ImageTest::Encode(palette),
                            ImageTest::Encode(ImageTest::MakePng(ePngColour::Rgba, 8, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}))};
    const S_Decoded expected[] = {
        {ePixelFormat::Indexed8bpp, {0, 1, 2}, palette.m_palette, true, 1},
        {ePixelFormat::BGRA32bpp, {3, 2, 1, 4, 7, 6, 5, 8}, {}, false, 0},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const Bytes& image = images[i];
        const S_Decoded plain = DecodeFrame(image);
        ASSERT_TRUE(plain == expected[i]) << i;
        for (const S_Chunk& chunk : chunks) {
            const Bytes file = Hostile::WithChunk(image, chunk.m_type, chunk.m_data, chunk.m_count, chunk.m_after_header);
            EXPECT_TRUE(DecodeFrame(file) == plain) << chunk.m_name << (plain.m_srgb ? " in the palette image" : "");
        }
    }
}

// Text a texture does not use is passed over, neither inflated nor kept: ten
// compressed texts of 8 MB each, or a plain one, cost libpng no more memory than
// the same pixels without them.
TEST(PngReader, TextPassedOverCostsNoMemory) {
    const std::uint64_t plain = PngMemory::PeakDecoderBytes(Hostile::TextChunkPng("tEXt", 0, 0));
    ASSERT_GT(plain, 0u);
    std::vector<S_RegressionInput> inputs = RegressionInputs("png");
    inputs.erase(std::remove_if(inputs.begin(), inputs.end(),
                                [](const S_RegressionInput& input) { return input.m_name.rfind("png-text-", 0) != 0; }),
                 inputs.end());
    ASSERT_GE(inputs.size(), 2u);
    inputs.push_back({"a tEXt of 8 MB", Hostile::TextChunkPng("tEXt", 1, 7999000)});
    // Far below one text's size, which a decoder that inflates or keeps them pays at once.
    constexpr std::uint64_t kSlack = 64 * 1024;
    for (const S_RegressionInput& input : inputs) {
        const std::uint64_t peak = PngMemory::PeakDecoderBytes(input.m_bytes);
        EXPECT_GT(peak, 0u) << input.m_name;
        EXPECT_LE(peak, plain + kSlack) << input.m_name << ": " << peak << " bytes at most, " << plain << " without the text";
    }
}

// Opens file on reader and reads its pixels in the file's own format.
bool OpenAndRead(Png::C_PngReader& reader, const Bytes& file) {
    Png::S_Header header;
    if (reader.Open(file.data(), file.size(), &header) != kImageOk) return false;
    const ePixelFormat format = NativePngFormat(header.m_colour_type, header.m_bit_depth, header.m_has_transparency);
    const std::uint64_t row_bytes = GetMinimumRowPitch(header.m_width, format);
    Bytes pixels(row_bytes * header.m_height);
    std::vector<std::uint8_t*> rows;
    for (std::uint32_t y = 0; y < header.m_height; ++y) rows.push_back(pixels.data() + row_bytes * y);
    return reader.ReadPixels(format, rows.data(), row_bytes) == kImageOk;
}

// The peak is the file's own: of the decoders since the last Open, the one Open
// leaves open counted while it is open, what a reader read before forgotten.
TEST(PngReader, PeakIsTheOpenFilesOwn) {
    // Rows of 32 KB cost libpng far more than a single pixel does.
    const Bytes wide =
        ImageTest::Encode(ImageTest::MakePng(ePngColour::Rgba, 16, 4096, 2, Bytes(std::size_t{4096} * 8 * 2, 7)));
    const Bytes small = ImageTest::Encode(ImageTest::MakePng(ePngColour::Rgba, 8, 1, 1, {1, 2, 3, 4}));
    const std::uint64_t wide_peak = PngMemory::PeakDecoderBytes(wide);
    const std::uint64_t small_peak = PngMemory::PeakDecoderBytes(small);
    ASSERT_GT(small_peak, 0u);
    ASSERT_GT(wide_peak, small_peak + 32 * 1024);

    for (const Bytes* file : {&small, &wide}) {
        const std::uint64_t read_peak = file == &small ? small_peak : wide_peak;
        // Only opened: what reading the header took, in the decoder still open.
        Png::C_PngReader reader;
        Png::S_Header header;
        ASSERT_EQ(reader.Open(file->data(), file->size(), &header), kImageOk);
        const std::uint64_t open_peak = reader.GetPeakDecoderBytes();
        EXPECT_GT(open_peak, 0u);
        EXPECT_LE(open_peak, read_peak);
        // Read on a reader that read another file first: the same as on a new one.
        for (const Bytes* before : {&small, &wide}) {
            Png::C_PngReader used;
            ASSERT_TRUE(OpenAndRead(used, *before));
            ASSERT_EQ(used.Open(file->data(), file->size(), &header), kImageOk);
            EXPECT_EQ(used.GetPeakDecoderBytes(), open_peak) << "opened after another file";
            ASSERT_TRUE(OpenAndRead(used, *file));
            EXPECT_EQ(used.GetPeakDecoderBytes(), read_peak) << "read after another file";
        }
    }
}

// The pixels are read on from where the header's read stopped; the bytes before
// the image data are parsed once. A second read of the same frame starts again.
TEST(ImageFrame, PixelsAreReadOnFromTheHeader) {
    Bytes samples(7 * 5 * 4);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 13 + 1);
    DataKit::S_PngImage image = ImageTest::MakePng(ePngColour::Rgba, 8, 7, 5, samples);
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        image.m_interlaced = interlaced;
        Bytes file = ImageTest::Encode(image);
        const Bytes whole = file;
        C_ImageFrame frame;
        ASSERT_EQ(frame.Initialize(file.data(), file.size()), kImageOk);
        const Bytes pixels = ImageTest::CopyAll(frame);
        ASSERT_EQ(pixels.size(), samples.size());
        EXPECT_EQ(ImageTest::CopyAll(frame), pixels);

        // The signature and header spoilt once they are read: the first read of
        // the pixels does not look at them, the next does.
        for (const bool row_by_row : {false, true}) {
            ASSERT_EQ(frame.Initialize(file.data(), file.size()), kImageOk);
            std::fill(file.begin(), file.begin() + 33, 0);
            Bytes read(pixels.size());
            C_BufferRowSink sink(read.data(), 7 * 4, 7 * 4);
            EXPECT_EQ(row_by_row ? frame.ReadRows(sink) : frame.CopyPixels(7 * 4, read.size(), read.data()), kImageOk);
            EXPECT_EQ(read, pixels) << row_by_row;
            EXPECT_EQ(frame.CopyPixels(7 * 4, read.size(), read.data()), kImageUnknownFormat) << row_by_row;
            file = whole;
        }
    }
}

namespace {

// Takes rows in order and refuses row m_refused.
class C_RefusingSink final : public IC_RowSink {
public:
    explicit C_RefusingSink(std::uint32_t refused) : m_refused(refused) {}
    ImageResult TakeRow(std::uint32_t y, const std::uint8_t*) override {
        m_taken.push_back(y);
        return y == m_refused ? kImageOutOfMemory : kImageOk;
    }
    std::vector<std::uint32_t> m_taken;

private:
    std::uint32_t m_refused;
};

}  // namespace

// A sink's failure ends the reading and is its result, whether the frame gives
// its rows one at a time or whole, directly or through a converter or scaler:
// part of an image is never reported as all of it.
TEST(ImageFrame, SinkFailureEndsTheReadingAndIsItsResult) {
    constexpr std::uint32_t kWidth = 4, kHeight = 5;
    DataKit::S_PngImage image = ImageTest::MakePng(ePngColour::Rgba, 8, kWidth, kHeight, Bytes(kWidth * kHeight * 4, 9));
    for (const bool interlaced : {false, true}) {
        image.m_interlaced = interlaced;
        const Bytes file = ImageTest::Encode(image);
        C_ImageFrame frame;
        ASSERT_EQ(frame.Initialize(file.data(), file.size()), kImageOk);
        C_FormatConverter converter;
        ASSERT_EQ(converter.Initialize(&frame, ePixelFormat::RGBA32bpp), kImageOk);
        C_BitmapScaler scaler;
        ASSERT_EQ(scaler.Initialize(&frame, kWidth / 2, kHeight), kImageOk);
        const std::pair<const char*, IC_BitmapSource*> sources[] = {
            {"frame", &frame}, {"converter", &converter}, {"scaler", &scaler}};
        for (const auto& [through, source] : sources) {
            for (const std::uint32_t refused : {0u, 2u, kHeight - 1}) {
                SCOPED_TRACE(std::string(through) + (interlaced ? ", interlaced" : "") + ", row " +
                             std::to_string(refused) + " refused");
                C_RefusingSink sink(refused);
                EXPECT_EQ(source->ReadRows(sink), kImageOutOfMemory);
                std::vector<std::uint32_t> taken(refused + 1);
                for (std::uint32_t y = 0; y <= refused; ++y) taken[y] = y;
                EXPECT_EQ(sink.m_taken, taken);
            }
        }
    }
}
