#include <gtest/gtest.h>

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <string>
#include <vector>

#include "SoundFixture.h"
#include "support/HostileOgg.h"
#include "support/RegressionInputs.h"
#include "engine/resource/sound/SoundHandleOggStream.h"
#include "engine/resource/sound/SoundManager.h"
#include "engine/resource/sound/VorbisCodebookCheck.h"
#include "platform/DebugOutput.h"
#include "tools/ogg/OggCodebookWriter.h"
#include "tools/ogg/OggPages.h"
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

// The bytes as the body of a page whose checksum is right but for its last two bytes.
DataKit::Bytes InsideAPageWrongInItsLastChecksumBytes(const DataKit::Bytes& body) {
    DataKit::Bytes page = InsideADamagedPage(body);
    ogg_page view{page.data(), static_cast<long>(27 + page[26]), page.data() + 27 + page[26],
                  static_cast<long>(page.size() - 27 - page[26])};
    ogg_page_checksum_set(&view);
    page[24] ^= 0x5A;
    page[25] ^= 0xA5;
    return page;
}

// The tone with the segment count of every other audio page worn to 255: each
// such page's checksum fails, and each claims the pages after it as far as its
// table, now running on into its body, says.
DataKit::Bytes WithWornSegmentCounts(const DataKit::Bytes& tone) {
    DataKit::Bytes out = tone;
    std::vector<DataKit::S_OggPage> pages = DataKit::SplitOggPages(tone);
    std::size_t at = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i >= 2 && i % 2 == 0) out[at + 26] = 255;
        at += pages[i].m_header.size() + pages[i].m_body.size();
    }
    return out;
}

// The stream's samples in every link, as the decoder counts them.
std::int64_t TotalSamples(const std::string& path) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return 0;
    const std::int64_t total = ov_pcm_total(&file, -1);
    ov_clear(&file);
    return total;
}

C_SoundHandleBase* Base(const C_SharedPtr<IC_SoundHandle>& handle) {
    return static_cast<C_SoundHandleBase*>(handle.Get());
}

// Loads the bytes as the music file: refused with exactly the line, or, for an
// empty line, loaded without a word and played past every link's end.
void ExpectRefusedOrPlayed(const DataKit::Bytes& bytes, const std::string& line) {
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(DataKit::WriteWholeFile("music.ogg", bytes));
    Platform::StartDebugCapture();
    C_SharedPtr<IC_SoundHandle> music = LoadOggSoundStream("music", 0, 0);
    const std::vector<std::string> lines = Platform::StopDebugCapture();
    if (!line.empty()) {
        EXPECT_FALSE(music);
        EXPECT_EQ(lines, std::vector<std::string>{line});
        EXPECT_EQ(OpenOggStreamDecoderCount(), 0);
        return;
    }
    ASSERT_TRUE(music);
    EXPECT_EQ(lines, std::vector<std::string>{});
    // Past every link's end, each link's codebooks built: the output's frames that
    // take up every sample at the voice's rate, and two blocks more.
    const auto* stream = static_cast<C_SoundHandleOggStream*>(music.Get());
    const double rate = stream->GetFormat().m_samples_per_second;
    constexpr double kOutputRate = 48000;  // the fixture's
    const double frames = (static_cast<double>(TotalSamples("music.ogg")) + 2 * 4096) * kOutputRate / rate;
    Platform::StartDebugCapture();
    PlaySoundHandle(music);
    std::vector<float> mix(800 * 2);
    for (double done = 0; done < frames; done += 800) {
        UpdateSounds();
        g_xaudio2->RenderFrames(mix.data(), 800);
    }
    EXPECT_EQ(Platform::StopDebugCapture(), std::vector<std::string>{});
    EXPECT_FALSE(static_cast<C_SoundHandleOggStream*>(music.Get())->HasDecoderFailed());
    EXPECT_EQ(Base(music)->GetPlayState(), PLAY_STATE_PLAYING);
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
    const std::string later_entries = "FAILED opening music.ogg: a later link's codebooks of more than 32768 entries\n";
    const std::string later_values =
        "FAILED opening music.ogg: a later link's codebook lookups of more than 262144 values\n";
    const std::string residues = "FAILED opening music.ogg: a link's residues of more than 16384 partition values\n";
    const DataKit::Bytes tone = DataKit::MakeOggVorbis(Ramp(6000, 2), 2, kRate);
    // A link in the codebook streams' own format, mono at 44.1 kHz, as an encoder writes it.
    const DataKit::Bytes good = DataKit::MakeOggVorbis(Ramp(6000, 1), 1, 44100);
    // The good link, then one of the codebooks under a serial of its own.
    auto after_good = [&](int count, const Shape& shape) {
        return Concatenated(good, DataKit::WithSerial(DataKit::MakeOggWithCodebooks(count, shape), 0x78));
    };
    auto after_good_residues = [&](std::uint32_t entries, std::uint32_t dimensions, int partitions, int count) {
        return Concatenated(good, DataKit::WithSerial(Hostile::Ogg::ResidueMaps(entries, dimensions, partitions, count), 0x78));
    };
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
        // A later link's decoder is made ready on the audio thread, in the refill
        // that crosses into it: its codebooks are held to far less than the first's.
        {"a good link, then 1 x 131072", after_good(1, Shape{131072}), later_entries},
        {"a good link, then 1 x 32769", after_good(1, Shape{32769}), later_entries},
        {"a good link, then 2 x 16385", after_good(2, Shape{16385}), later_entries},
        {"a good link, then 7 x 131072 of 4 dimensions", after_good(7, Shape{131072, 4, true}), later_entries},
        {"a good link, then 1 x 16385 of 16 dimensions", after_good(1, Shape{16385, 16, true}), later_values},
        {"a good link, then 2 x 8193 of 16 dimensions", after_good(2, Shape{8193, 16, true}), later_values},
        {"a good link, then 1 x 2405 of 109 dimensions", after_good(1, Shape{2405, 109, true}), later_values},  // 262145
        {"a good link, then 1 x 32768, then 1 x 32769",
         Concatenated(after_good(1, Shape{32768}), DataKit::WithSerial(DataKit::MakeOggWithCodebooks(1, Shape{32769}), 0x79)),
         later_entries},
        // Residues are mapped again at every crossing into their link, the first's too.
        {"a good link, then 64 residues of 32768 x 15", after_good_residues(32768, 15, 2, 64), residues},
        {"a good link, then a residue of 16385 x 1", after_good_residues(2, 16385, 1, 1), residues},
        {"a good link, then 2 residues of 8193 x 1", after_good_residues(2, 8193, 1, 2), residues},
        {"3 residues of 4096 x 2", Hostile::Ogg::ResidueMaps(4096, 2, 64, 3), residues},
        {"64 residues of 131072 x 17, then a good link",
         Concatenated(Hostile::Ogg::ResidueMaps(131072, 17, 2, 64), DataKit::WithSerial(good, 0x78)), residues},
        // At the later link's limits; the first link keeps the file's.
        {"a good link, then 1 x 32768", after_good(1, Shape{32768}), ""},
        {"a good link, then 2 x 16384", after_good(2, Shape{16384}), ""},
        {"a good link, then 1 x 32768 of 8 dimensions", after_good(1, Shape{32768, 8, true}), ""},
        {"a good link, then 2 x 8192 of 16 dimensions", after_good(2, Shape{8192, 16, true}), ""},
        {"a good link, then 1 x 32768, then 1 x 32768",
         Concatenated(after_good(1, Shape{32768}), DataKit::WithSerial(DataKit::MakeOggWithCodebooks(1, Shape{32768}), 0x79)),
         ""},
        {"7 x 131072, then a good link",
         Concatenated(DataKit::MakeOggWithCodebooks(7, Shape{131072}), DataKit::WithSerial(good, 0x78)), ""},
        {"a good link, then a residue of 16384 x 1", after_good_residues(2, 16384, 1, 1), ""},
        {"a good link, then 2 residues of 4096 x 2", after_good_residues(4096, 2, 64, 2), ""},
        {"2 residues of 4096 x 2, then a good link",
         Concatenated(Hostile::Ogg::ResidueMaps(4096, 2, 64, 2), DataKit::WithSerial(good, 0x78)), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefusedOrPlayed(c.bytes, c.line);
    }
}

// The check reads every codebook bit for bit as the decoder does, whatever way its
// lengths and lookup are stored; a single bit read amiss loses the next codebook's
// sync, and a real stream would be refused. So too the floors, residues and
// mappings after them: a bit amiss there gives the wrong modes, and audio packets
// read as none. Every quality, rate and channel count
// the encoder takes passes and opens, and so does a chained file of three.
TEST_F(OggStreamTest, StreamsAsEncodersWriteThemPassTheCodebookCheck) {
    std::vector<DataKit::Bytes> chain;
    DataKit::Bytes largest_chain;  // six channels at quality 1: among the largest setups the encoder writes
    for (const float quality : {-0.1f, 0.0f, 0.5f, 1.0f}) {
        for (const long rate : {8000L, 22050L, 44100L, 96000L, 192000L}) {
            for (const int channels : {1, 2, 6}) {
                SCOPED_TRACE(std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz, quality " +
                             std::to_string(quality));
                const DataKit::Bytes bytes = DataKit::MakeOggVorbis(Ramp(3000, channels), channels, rate, quality);
                ASSERT_FALSE(bytes.empty());
                const S_CodebookVerdict verdict = CheckVorbisCodebooks(bytes.data(), bytes.size());
                EXPECT_EQ(verdict.m_verdict, eCodebookVerdict::BOUNDED);
                // Every audio packet read as the decoder reads it, through the setup's modes.
                EXPECT_EQ(verdict.m_packets_without_audio, 0u);
                Write("music.ogg", bytes);
                EXPECT_TRUE(MakeSoundHandleOggStream()->Open("music.ogg", 0, 0));
                // The same setup as a chained file's later link.
                const DataKit::Bytes twice = Concatenated(bytes, DataKit::WithSerial(bytes, 0x200));
                EXPECT_EQ(CheckVorbisCodebooks(twice.data(), twice.size()).m_verdict, eCodebookVerdict::BOUNDED);
                if (channels == 6 && rate == 44100L && quality == 1.0f) largest_chain = twice;
                if (chain.size() < 3 && channels == 2 && rate == 44100L) chain.push_back(DataKit::WithSerial(bytes, 0x100 + static_cast<int>(chain.size())));
            }
        }
    }
    const DataKit::Bytes chained = Concatenated(Concatenated(chain[0], chain[1]), chain[2]);
    EXPECT_EQ(CheckVorbisCodebooks(chained.data(), chained.size()).m_verdict, eCodebookVerdict::BOUNDED);
    ExpectRefusedOrPlayed(chained, "");
    ExpectRefusedOrPlayed(largest_chain, "");
    EXPECT_EQ(OpenOggStreamDecoderCount(), 0);
}

// Files framed so that the decoder would find pages, headers or links that a
// check reading the pages its own way passes by, or that cost a framing seconds.
// Each is refused in one line before the decoder sees it, or plays.
TEST_F(OggStreamTest, HostileFramingsAreRefusedBeforeTheDecoderSeesThem) {
    namespace H = Hostile::Ogg;
    const std::string damaged = "FAILED opening music.ogg: damaged pages claim more than ";
    const std::string hidden = "FAILED opening music.ogg: a page inside the body of another, at byte ";
    const std::string other_pages = "FAILED opening music.ogg: more than 256 pages of streams that are not Vorbis\n";
    const DataKit::Bytes tone = H::Tone(1000);
    // Where the hidden stream's first page lies: inside the page that holds it.
    const std::string inside_the_tone = hidden + std::to_string(tone.size() + H::kFullPageHeaderBytes) + "\n";
    using Shape = DataKit::S_CodebookShape;
    const std::string too_large = "FAILED opening music.ogg: a codebook of ";
    const std::string no_packet = "FAILED opening music.ogg: more than 1024 pages of Vorbis streams end no packet\n";
    const std::string no_audio = "FAILED opening music.ogg: more than 1024 packets after the headers give no audio\n";
    const std::string ends = "FAILED opening music.ogg: more than 256 pages end a Vorbis stream\n";
    const DataKit::Bytes two_setups =
        Concatenated(DataKit::WithSerial(H::SetupOfBytes(600000), 0x71), DataKit::WithSerial(H::SetupOfBytes(600000), 0x72));
    const DataKit::Bytes two_half_setups =
        Concatenated(DataKit::WithSerial(H::SetupOfBytes(524288), 0x71), DataKit::WithSerial(H::SetupOfBytes(524288), 0x72));
    const DataKit::Bytes worn = WithWornSegmentCounts(H::Tone(5 * 44100));
    const DataKit::Bytes capture_every_11 = H::CaptureEvery11Bytes(4 << 20);
    const DataKit::Bytes full_bodies = H::PagesClaimingFullBodies(4 << 20);
    struct Case {
        const char* what;
        DataKit::Bytes bytes;
        std::string line;  // empty: the stream loads and plays
    };
    const Case cases[] = {
        {"first page numbered 1, 1 x 8388607", H::FirstPageNumberedOne(1, 8388607),
         too_large + "8388607 entries, more than the 131072 a codebook may have\n"},
        {"first page numbered 1, 100 x 8388607", H::FirstPageNumberedOne(100, 8388607),
         too_large + "8388607 entries, more than the 131072 a codebook may have\n"},
        {"a link inside the body of a page", H::LinkInsideAPage(false), inside_the_tone},
        {"the same with its last page after it", H::LinkInsideAPage(true), inside_the_tone},
        {"a tone around a hidden stream", H::ToneAroundAHiddenStream(),
         hidden + std::to_string(H::Tone(20000).size() + H::kFullPageHeaderBytes) + "\n"},
        {"155,000 pages of another stream", H::OtherStreamPages(155000), other_pages},
        {"256 pages of another stream", H::OtherStreamPages(256), other_pages},
        {"2,170 chained links of 64 floors each", H::ChainedLinks(2170),
         "FAILED opening music.ogg: more than 32 Vorbis streams begin\n"},
        {"33 chained links", H::ChainedLinks(33, 1), "FAILED opening music.ogg: more than 32 Vorbis streams begin\n"},
        {"a capture pattern every 11 bytes", capture_every_11,
         damaged + std::to_string(capture_every_11.size() + kDamagedBytesAllowance) + " bytes\n"},
        {"pages claiming 255 x 255 bytes", full_bodies,
         damaged + std::to_string(full_bodies.size() + kDamagedBytesAllowance) + " bytes\n"},
        {"a setup header of 1 MB and a byte", H::SetupOfBytes(1048577),
         "FAILED opening music.ogg: setup headers of more than 1048576 bytes in all\n"},
        {"a link cut after its first header, then one of the same serial with 1 x 1048577",
         H::CutLinkThenSameSerial(1048577), too_large + "1048577 entries, more than the 131072 a codebook may have\n"},
        {"the setup on a page that begins the stream again", H::WithHeaderPageFlags(1048577, 2, 2),
         too_large + "1048577 entries, more than the 131072 a codebook may have\n"},
        {"the comment on a page that begins the stream again", H::WithHeaderPageFlags(1048577, 1, 2),
         too_large + "1048577 entries, more than the 131072 a codebook may have\n"},
        {"the stream ended on its comment's page, its setup after", H::WithHeaderPageFlags(1048577, 1, 4),
         too_large + "1048577 entries, more than the 131072 a codebook may have\n"},
        // What the decoder reads as audio is not a setup, whatever it looks like.
        {"a fourth packet like a setup of 1 x 1048577", H::FourthPacketLikeASetup(1048577), ""},
        {"two links of setups of 600,000 bytes", two_setups,
         "FAILED opening music.ogg: setup headers of more than 1048576 bytes in all\n"},
        {"a link of 1 x 1048577 inside a page whose checksum is wrong in its last two bytes",
         Concatenated(tone, InsideAPageWrongInItsLastChecksumBytes(DataKit::MakeOggWithCodebooks(1, Shape{1048577}))),
         too_large + "1048577 entries, more than the 131072 a codebook may have\n"},
        // The file is judged by the first setup over a limit, whatever follows.
        {"1 x 1048577, then a link of 1 x 131073",
         Concatenated(DataKit::MakeOggWithCodebooks(1, Shape{1048577}),
                      DataKit::WithSerial(DataKit::MakeOggWithCodebooks(1, Shape{131073}), 0x77)),
         too_large + "1048577 entries, more than the 131072 a codebook may have\n"},
        // A sample of audio among pages or packets that give none.
        {"1 sample, 150,000 empty pages", H::OneSampleThenEmptyPages(150000), no_packet},
        {"1 sample, 1,025 empty pages", H::OneSampleThenEmptyPages(1025), no_packet},
        {"1 sample, 100,000 packets of no audio", H::OneSampleThenPacketsWithoutAudio(100000), no_audio},
        {"1 sample, 1,025 packets of no audio", H::OneSampleThenPacketsWithoutAudio(1025), no_audio},
        {"1 sample, 1,025 packets of a mode the setup has not", H::OneSampleThenPacketsWithoutAudio(1025, 0x06),
         no_audio},
        {"1 sample, 100,000 pages ending it again", H::OneSampleThenEndedPages(100000), ends},
        {"1 sample, 257 pages ending it again", H::OneSampleThenEndedPages(257), ends},
        // Damage as a worn file has it: pages whose claims overlap the pages after them,
        // more than the file in all.
        {"a tone with every other audio page's segment count worn", worn, ""},
        // At the limits.
        {"first page numbered 1, 1 x 131072", H::FirstPageNumberedOne(1, 131072), ""},
        {"255 pages of another stream", H::OtherStreamPages(255), ""},
        {"32 chained links of 64 floors each", H::ChainedLinks(32), ""},
        {"a setup header of 1 MB", H::SetupOfBytes(1048576), ""},
        {"two links of setups of 524,288 bytes", two_half_setups, ""},
        {"1 sample, 1,024 empty pages", H::OneSampleThenEmptyPages(1024), ""},
        {"1 sample, 1,024 packets of no audio", H::OneSampleThenPacketsWithoutAudio(1024), ""},
        {"1 sample, 1,024 packets of a mode the setup has not", H::OneSampleThenPacketsWithoutAudio(1024, 0x06), ""},
        {"1 sample, 256 pages ending it again", H::OneSampleThenEndedPages(256), ""},
        // What encoders write: a comment holding a picture spans pages that end no packet.
        {"a comment of 1 MB", H::CommentOfBytes(1 << 20), ""},
        {"a comment of 8 MB", H::CommentOfBytes(8 << 20), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefusedOrPlayed(c.bytes, c.line);
    }
}

// The kept streams of codebooks too large, each page numbered one higher: a check
// that took a first page numbered other than 0 for a hole read no setup at all.
TEST_F(OggStreamTest, KeptCodebookStreamsAreRefusedWhateverTheirFirstPageNumber) {
    std::size_t refused = 0;
    for (const S_RegressionInput& input : RegressionInputs("ogg")) {
        if (input.m_name.rfind("codebook-", 0) != 0 && input.m_name.rfind("lookup-", 0) != 0) continue;
        SCOPED_TRACE(input.m_name);
        const DataKit::Bytes file(input.m_bytes.begin() + 1, input.m_bytes.end());  // past the fuzz entry's mode byte
        for (const std::uint32_t by : {0u, 1u, 1000u}) {
            const DataKit::Bytes renumbered = DataKit::WithPagesRenumbered(file, by);
            EXPECT_NE(CheckVorbisCodebooks(renumbered.data(), renumbered.size()).m_verdict, eCodebookVerdict::BOUNDED)
                << "pages numbered " << by << " higher";
        }
        ++refused;
    }
    EXPECT_GE(refused, 8u);
}

// A refusal tells what went over its limit: the count that went over it, or the
// limit a stream or link more than it allows.
TEST(OggCodebookCheck, EachVerdictTellsWhatWentOverItsLimit) {
    namespace H = Hostile::Ogg;
    using Shape = DataKit::S_CodebookShape;
    auto later = [](int count, const Shape& shape) {
        return Concatenated(H::Tone(1000, 1), DataKit::WithSerial(DataKit::MakeOggWithCodebooks(count, shape), 0x78));
    };
    struct Case {
        const char* what;
        DataKit::Bytes bytes;
        eCodebookVerdict verdict;
        std::uint64_t amount;
    };
    const Case cases[] = {
        {"1 x 131073", DataKit::MakeOggWithCodebooks(1, Shape{131073}), eCodebookVerdict::CODEBOOK_TOO_LARGE, 131073},
        {"9 x 131072", DataKit::MakeOggWithCodebooks(9, Shape{131072}), eCodebookVerdict::TOO_MANY_ENTRIES, 9 * 131072},
        {"17 streams begun at once", WithStreamsBegunAfterTheFirstPage(H::Tone(1000), 16),
         eCodebookVerdict::TOO_MANY_STREAMS, 16},
        {"33 chained links", H::ChainedLinks(33, 1), eCodebookVerdict::TOO_MANY_LINKS, 33},
        {"a setup header of 1 MB and a byte", H::SetupOfBytes(1048577), eCodebookVerdict::SETUP_TOO_LARGE, 1048577},
        {"256 pages of another stream, and its first", H::OtherStreamPages(256), eCodebookVerdict::TOO_MANY_OTHER_PAGES,
         257},
        {"1,025 empty pages", H::OneSampleThenEmptyPages(1025), eCodebookVerdict::TOO_MANY_PAGES_ENDING_NO_PACKET, 1025},
        {"1,025 packets of no audio", H::OneSampleThenPacketsWithoutAudio(1025),
         eCodebookVerdict::TOO_MANY_PACKETS_WITHOUT_AUDIO, 1025},
        {"257 pages ending the stream", H::OneSampleThenEndedPages(257), eCodebookVerdict::TOO_MANY_STREAM_ENDS, 257},
        {"a good link, then 2 x 16385", later(2, Shape{16385}), eCodebookVerdict::LATER_LINK_TOO_MANY_ENTRIES, 32770},
        {"a good link, then 1 x 16385 of 16 dimensions", later(1, Shape{16385, 16, true}),
         eCodebookVerdict::LATER_LINK_TOO_MANY_VALUES, 16385 * 16},
        {"3 residues of 4096 x 2", H::ResidueMaps(4096, 2, 64, 3), eCodebookVerdict::RESIDUE_MAPS_TOO_LARGE, 3 * 4096 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const S_CodebookVerdict verdict = CheckVorbisCodebooks(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(verdict.m_verdict, c.verdict);
        EXPECT_EQ(verdict.m_amount, c.amount);
    }
}

// What the decoder reads past for no audio is counted whatever it is, and
// encoder output has no more of it than each link's last page.
TEST(OggCodebookCheck, CountsWhatTheDecoderReadsPastForNoAudio) {
    namespace H = Hostile::Ogg;
    const DataKit::Bytes stereo = DataKit::MakeOggVorbis(Ramp(30000, 2), 2, 44100);
    const DataKit::Bytes six = DataKit::MakeOggVorbis(Ramp(30000, 6), 6, 48000);
    struct Case {
        const char* what;
        DataKit::Bytes bytes;
        std::uint64_t at_least, at_most;
    };
    const auto last_page = [](const DataKit::Bytes& file) {
        const DataKit::S_OggPage page = DataKit::SplitOggPages(file).back();
        return static_cast<std::uint64_t>(page.m_header.size() + page.m_body.size());
    };
    const Case cases[] = {
        {"stereo", stereo, 0, last_page(stereo)},
        {"six channels", six, 0, last_page(six)},
        {"a chain of two", Concatenated(stereo, DataKit::WithSerial(stereo, 0x77)), 0, 2 * last_page(stereo)},
        {"1 MB of damaged pages", H::OneSampleThenDamagedPages(1 << 20, 17), 1 << 20, 1 << 21},
        {"1,024 empty pages", H::OneSampleThenEmptyPages(1024), 1024 * 27, 1024 * 28 + 4096},
        {"256 pages ending the stream", H::OneSampleThenEndedPages(256), 256 * 28, 256 * 29 + 4096},
        {"1,024 packets of no audio", H::OneSampleThenPacketsWithoutAudio(1024), 1024, 1024 + 4096},
        {"255 pages of another stream", H::OtherStreamPages(255), 255 * 27, 256 * 27 + 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const S_CodebookVerdict verdict = CheckVorbisCodebooks(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(verdict.m_verdict, eCodebookVerdict::BOUNDED);
        EXPECT_GE(verdict.m_bytes_without_audio, c.at_least);
        EXPECT_LE(verdict.m_bytes_without_audio, c.at_most);
    }
}

// The stream's headers, then a packet of every one-byte value and a few of none
// or two bytes: the packets the check finds without audio are exactly those the
// decoder takes for none, by the setup's modes, with the window flags of a long
// block where it needs them.
TEST(OggCodebookCheck, PacketsAreTakenForAudioAsTheDecoderTakesThem) {
    using Shape = DataKit::S_CodebookShape;
    struct Case {
        const char* what;
        DataKit::Bytes stream;
    };
    const Case cases[] = {
        {"mono at 44100 Hz", DataKit::MakeOggVorbis(Ramp(3000, 1), 1, 44100)},
        {"stereo at 8000 Hz, quality -0.1", DataKit::MakeOggVorbis(Ramp(3000, 2), 2, 8000, -0.1f)},
        {"six channels at 48000 Hz, quality 1", DataKit::MakeOggVorbis(Ramp(3000, 6), 6, 48000, 1.0f)},
        {"one mode of short blocks", DataKit::MakeOggWithCodebooks(1, Shape{2})},
        {"three modes", DataKit::MakeOggWithCodebooks(1, Shape{2}, 3)},
        {"64 modes", DataKit::MakeOggWithCodebooks(1, Shape{2}, 64)},
        {"three modes of long blocks", DataKit::MakeOggWithCodebooks(1, Shape{2}, 3, true)},
        {"33 modes of long blocks", DataKit::MakeOggWithCodebooks(1, Shape{2}, 33, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DataKit::S_OggPacket> packets = DataKit::OggPackets(c.stream);
        ASSERT_GE(packets.size(), 3u);
        packets.resize(3);
        std::vector<DataKit::Bytes> probes = {{}, {0, 0}, {0x80, 0x7F}};
        for (int b = 0; b < 256; ++b) probes.push_back({static_cast<std::uint8_t>(b)});

        vorbis_info info;
        vorbis_comment comment;
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
        for (DataKit::S_OggPacket& header : packets) {
            ogg_packet packet{header.m_bytes.data(), static_cast<long>(header.m_bytes.size()), &header == &packets[0], 0, 0, 0};
            ASSERT_EQ(vorbis_synthesis_headerin(&info, &comment, &packet), 0);
        }
        vorbis_dsp_state dsp;
        vorbis_block block;
        ASSERT_EQ(vorbis_synthesis_init(&dsp, &info), 0);
        vorbis_block_init(&dsp, &block);
        std::uint32_t refused = 0;
        for (DataKit::Bytes& probe : probes) {
            ogg_packet packet{probe.data(), static_cast<long>(probe.size()), 0, 0, 0, 3};
            if (vorbis_synthesis_trackonly(&block, &packet) != 0) ++refused;
            packets.push_back({probe, -1});
        }
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);

        const DataKit::Bytes file = DataKit::MakeOggStream(0x33, packets);
        const S_CodebookVerdict verdict = CheckVorbisCodebooks(file.data(), file.size());
        EXPECT_EQ(verdict.m_verdict, eCodebookVerdict::BOUNDED);
        EXPECT_EQ(verdict.m_packets_without_audio, refused);
        EXPECT_GE(refused, 129u);  // every first bit set, and the packet of nothing
    }
}
