#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <string>
#include <vector>

#include "SoundFixture.h"
#include "engine/resource/sound/SoundHandleOggStream.h"
#include "engine/resource/sound/SoundManager.h"
#include "engine/resource/sound/VorbisCodebookCheck.h"
#include "platform/DebugOutput.h"
#include "tools/ogg/OggCodebookWriter.h"
#include "tools/ogg/OggWriter.h"

using namespace Orvin::Resource::SoundManager;
using Orvin::Utility::C_SharedPtr;

namespace {

std::vector<std::int16_t> Ramp(int frames, int channels) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames * channels));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(static_cast<int>(i * 61 % 30000) - 15000);
    return out;
}

DataKit::Bytes Concatenated(DataKit::Bytes first, const DataKit::Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The file with `count` streams more begun after its first page, each a copy of
// that page (an identification header and nothing after it) under a serial of its own.
DataKit::Bytes WithStreamsBegunAfterTheFirstPage(const DataKit::Bytes& file, int count) {
    const std::size_t header = 27 + std::size_t{file[26]};
    std::size_t size = header;
    for (std::size_t i = 27; i < header; ++i) size += file[i];
    DataKit::Bytes out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    for (int serial = 1; serial <= count; ++serial) {
        DataKit::Bytes page(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        for (int i = 0; i < 4; ++i) page[14 + i] = static_cast<std::uint8_t>((0x7000 + serial) >> (8 * i));
        ogg_page view{page.data(), static_cast<long>(header), page.data() + header, static_cast<long>(size - header)};
        ogg_page_checksum_set(&view);
        out.insert(out.end(), page.begin(), page.end());
    }
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(size), file.end());
    return out;
}

// The bytes as the body of a page whose checksum is wrong. Finding the page
// damaged, the library looks for the next page inside it.
DataKit::Bytes InsideADamagedPage(const DataKit::Bytes& body) {
    DataKit::Bytes page = {'O', 'g', 'g', 'S', 0, 0};
    page.resize(26, 0);
    page[14] = 0x60;      // a serial of its own
    page[22] = 0xA5;      // no page sums to this
    std::vector<std::uint8_t> lacing(body.size() / 255, 255);
    lacing.push_back(static_cast<std::uint8_t>(body.size() % 255));
    page.push_back(static_cast<std::uint8_t>(lacing.size()));
    page.insert(page.end(), lacing.begin(), lacing.end());
    page.insert(page.end(), body.begin(), body.end());
    return page;
}

C_SoundHandleBase* Base(const C_SharedPtr<IC_SoundHandle>& handle) {
    return static_cast<C_SoundHandleBase*>(handle.Get());
}

}  // namespace

using OggStreamTest = SoundFixture;

// A setup header can declare codebooks of millions of entries in a few bytes; the
// decoder builds them at its first read and overflows its stack or takes seconds
// and gigabytes. Such a stream is refused when it loads, with a line saying why;
// one at the limits loads and plays.
TEST_F(OggStreamTest, CodebooksBeyondTheDecodersLimitsAreRefusedWhenTheStreamLoads) {
    using Shape = DataKit::S_CodebookShape;
    const std::string too_large = "FAILED opening music.ogg: a codebook of ";
    const std::string entries = "FAILED opening music.ogg: codebooks of more than 1048576 entries in all\n";
    const std::string values = "FAILED opening music.ogg: codebook lookups of more than 4194304 values in all\n";
    const DataKit::Bytes tone = DataKit::MakeOggVorbis(Ramp(6000, 2), 2, kRate);
    struct Case {
        const char* what;
        DataKit::Bytes bytes;
        std::string line;  // empty: the stream loads and plays
    };
    const Case cases[] = {
        {"1 x 1048577", DataKit::MakeOggWithCodebooks(1, Shape{1048577}),
         too_large + "1048577 entries, more than the 131072 a codebook may have\n"},
        {"1 x 4194304", DataKit::MakeOggWithCodebooks(1, Shape{4194304}),
         too_large + "4194304 entries, more than the 131072 a codebook may have\n"},
        {"256 x 524288", DataKit::MakeOggWithCodebooks(256, Shape{524288}),
         too_large + "524288 entries, more than the 131072 a codebook may have\n"},
        {"64 x 524288", DataKit::MakeOggWithCodebooks(64, Shape{524288}),
         too_large + "524288 entries, more than the 131072 a codebook may have\n"},
        {"1 x 131073", DataKit::MakeOggWithCodebooks(1, Shape{131073}),
         too_large + "131073 entries, more than the 131072 a codebook may have\n"},
        {"256 x 131072", DataKit::MakeOggWithCodebooks(256, Shape{131072}), entries},
        {"9 x 131072", DataKit::MakeOggWithCodebooks(9, Shape{131072}), entries},
        {"16 x 2047 of 8191 dimensions", DataKit::MakeOggWithCodebooks(16, Shape{2047, 8191, true}), values},
        {"2 x 2048 of 1025 dimensions", DataKit::MakeOggWithCodebooks(2, Shape{2048, 1025, true}), values},
        // A chained file: the second link's setup is read as well.
        {"a good link, then 1 x 1048577", Concatenated(tone, DataKit::MakeOggWithCodebooks(1, Shape{1048577})),
         too_large + "1048577 entries, more than the 131072 a codebook may have\n"},
        {"a good link, then 1 x 1048577 inside a damaged page",
         Concatenated(tone, InsideADamagedPage(DataKit::MakeOggWithCodebooks(1, Shape{1048577}))),
         too_large + "1048577 entries, more than the 131072 a codebook may have\n"},
        {"17 streams begun at once", WithStreamsBegunAfterTheFirstPage(tone, 16),
         "FAILED opening music.ogg: more than 16 streams begin at once\n"},
        // At the limits.
        {"8 x 131072", DataKit::MakeOggWithCodebooks(8, Shape{131072}), ""},
        {"2 x 2048 of 1024 dimensions", DataKit::MakeOggWithCodebooks(2, Shape{2048, 1024, true}), ""},
        {"16 streams begun at once", WithStreamsBegunAfterTheFirstPage(tone, 15), ""},
        {"a good link, then 1 x 131072", Concatenated(tone, DataKit::MakeOggWithCodebooks(1, Shape{131072})), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        Write("music.ogg", c.bytes);
        Platform::StartDebugCapture();
        C_SharedPtr<IC_SoundHandle> music = LoadOggSoundStream("music", 0, 0);
        std::vector<std::string> lines = Platform::StopDebugCapture();
        if (!c.line.empty()) {
            EXPECT_FALSE(music);
            EXPECT_EQ(lines, std::vector<std::string>{c.line});
            EXPECT_EQ(OpenOggStreamDecoderCount(), 0);
            continue;
        }
        ASSERT_TRUE(music);
        EXPECT_EQ(lines, std::vector<std::string>{});
        Platform::StartDebugCapture();
        PlaySoundHandle(music);
        for (int frame = 0; frame < 8; ++frame) {  // past every link's end: each link's codebooks are built
            UpdateSounds();
            Render(800);
        }
        EXPECT_EQ(Platform::StopDebugCapture(), std::vector<std::string>{});
        EXPECT_FALSE(static_cast<C_SoundHandleOggStream*>(music.Get())->HasDecoderFailed());
        EXPECT_EQ(Base(music)->GetPlayState(), PLAY_STATE_PLAYING);
    }
}

// The check reads every codebook bit for bit as the decoder does, whatever way its
// lengths and lookup are stored; a single bit read amiss loses the next codebook's
// sync, and a real stream would be refused.
TEST_F(OggStreamTest, StreamsAsEncodersWriteThemPassTheCodebookCheck) {
    struct Case {
        int channels;
        long rate;
        float quality;
    };
    const Case cases[] = {{1, 8000, -0.1f}, {1, 22050, 0.4f}, {2, 44100, 0.4f}, {2, 48000, 1.0f}, {2, 96000, 0.7f}};
    for (const Case& c : cases) {
        const DataKit::Bytes bytes = DataKit::MakeOggVorbis(Ramp(3000, c.channels), c.channels, c.rate, c.quality);
        ASSERT_FALSE(bytes.empty());
        const S_CodebookVerdict verdict = CheckVorbisCodebooks(bytes.data(), bytes.size());
        EXPECT_EQ(verdict.m_verdict, eCodebookVerdict::BOUNDED)
            << c.channels << " channels at " << c.rate << " Hz, quality " << c.quality;
    }
}
