#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/resource/sound/SoundHandleOggStream.h"
#include "fuzz/FuzzTargets.h"
#include "platform/DebugOutput.h"
#include "platform/image/ImageFrame.h"
#include "support/HostileFiles.h"
#include "support/PngTestSupport.h"
#include "support/RegressionInputs.h"
#include "tools/ogg/OggWriter.h"
#include "tools/pack/PackWriter.h"

// Every input that ever made a loader fail goes through that loader again on
// every build, with the same entry the fuzzers use. Each runs in a process of
// its own, started afresh, so that one that aborts or crashes its loader is
// named and the others still run; the leak checker of a sanitizer build looks
// at each as the process ends.
TEST(FuzzRegressions, EveryKeptInputRunsThroughItsLoader) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::size_t replayed = 0;
    for (const Fuzz::S_Target& target : Fuzz::kTargets) {
        for (const S_RegressionInput& input : RegressionInputs(target.m_name)) {
            const std::string kept = std::string(target.m_name) + "/" + input.m_name;
            EXPECT_EXIT(std::exit(target.m_entry(input.m_bytes.data(), input.m_bytes.size())),
                        ::testing::ExitedWithCode(0), "")
                << "the kept input " << kept;
            ++replayed;
        }
    }
    EXPECT_GE(replayed, 9u);
}

// A pack of entries that each span the whole file once took the pack's fuzz
// entry a minute. It reads such entries whole within its budget, and every
// entry of a pack of the usual kind.
TEST(FuzzRegressions, PackEntryReadsWithinItsBudget) {
    using Bytes = std::vector<std::uint8_t>;
    Bytes three;
    ASSERT_TRUE(DataKit::BuildResourcePack({{"data/script/a.lua", {'x', '=', '1'}}, {"data/b.bin", Bytes(13, 7)}, {"c", {}}},
                                           three));
    const Bytes whole_file_entries = Hostile::PackOfWholeFileEntries(15405);
    ASSERT_EQ(whole_file_entries.size(), 4128544u);
    struct S_Case {
        const char* m_what;
        const Bytes& m_pack;
        std::size_t m_indexed;
        std::size_t m_read;
        std::uint64_t m_bytes;
    };
    const std::uint64_t fit = Fuzz::kPackReadBudget / whole_file_entries.size();
    const S_Case cases[] = {
        {"three entries", three, 3, 3, 16},
        {"15405 entries, each the whole file", whole_file_entries, 15405, fit, fit * whole_file_entries.size()},
    };
    for (const S_Case& c : cases) {
        SCOPED_TRACE(c.m_what);
        const Fuzz::S_PackReading reading = Fuzz::ReadPackAsTheEntryDoes(c.m_pack.data(), c.m_pack.size());
        EXPECT_EQ(reading.m_indexed, c.m_indexed);
        EXPECT_EQ(reading.m_read, c.m_read);
        EXPECT_EQ(reading.m_bytes, c.m_bytes);
    }
}

// A folder of kept inputs that names no loader would never be replayed.
TEST(FuzzRegressions, EveryFolderNamesALoader) {
    for (const auto& entry : std::filesystem::directory_iterator(TALVIRA_REGRESSION_INPUTS)) {
        EXPECT_TRUE(entry.is_directory() && Fuzz::FindTarget(entry.path().filename().c_str()) != nullptr)
            << entry.path();
    }
}

// A fuzzer's change to a page leaves its checksum wrong, and a page with a wrong
// checksum never reaches the decoder; the Ogg entry sets the checksums first when
// its first byte asks. The kept streams whose pages carry bad checksums must
// still reach the decoder's fault through it, as their copies with good checksums
// do; taken as they are, they stop where the game's loader stops them.
TEST(FuzzRegressions, OggPagesWithBadChecksumsStillReachTheDecoder) {
    const Fuzz::Entry ogg = Fuzz::FindTarget("ogg");
    ASSERT_NE(ogg, nullptr);
    std::size_t replayed = 0;
    for (const S_RegressionInput& input : RegressionInputs("ogg")) {
        if (input.m_name.rfind("ogg-decoder-", 0) != 0) continue;
        SCOPED_TRACE(input.m_name);
        const std::vector<std::uint8_t> file(input.m_bytes.begin() + 1, input.m_bytes.end());
        const bool checksummed = input.m_name.find("-checksummed") != std::string::npos;
        for (const bool set_checksums : {true, false}) {
            SCOPED_TRACE(set_checksums ? "checksums set right" : "as it is");
            const std::vector<std::uint8_t> entry_input = Fuzz::OggEntryInput(file, set_checksums);
            Platform::StartDebugCapture();
            EXPECT_EQ(ogg(entry_input.data(), entry_input.size()), 0);
            const std::vector<std::string> lines = Platform::StopDebugCapture();
            // As it is, a page with a bad checksum keeps the stream from the decoder, as in the game.
            const bool faults = set_checksums || checksummed;
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "FAILED decoding fuzz.ogg: the stream stops\n") >= 1, faults);
        }
        ++replayed;
    }
    EXPECT_GE(replayed, 6u);
}

// Codebooks too large for the decoder once overflowed its stack or took seconds
// and gigabytes to build; the kept streams that hold them are refused as they
// open, before the decoder sees them.
TEST(FuzzRegressions, OggCodebooksTooLargeAreRefusedAsTheStreamOpens) {
    const Fuzz::Entry ogg = Fuzz::FindTarget("ogg");
    ASSERT_NE(ogg, nullptr);
    std::size_t replayed = 0;
    for (const S_RegressionInput& input : RegressionInputs("ogg")) {
        if (input.m_name.rfind("codebook-", 0) != 0 && input.m_name.rfind("lookup-", 0) != 0) continue;
        SCOPED_TRACE(input.m_name);
        Platform::StartDebugCapture();
        EXPECT_EQ(ogg(input.m_bytes.data(), input.m_bytes.size()), 0);
        const std::vector<std::string> lines = Platform::StopDebugCapture();
        const auto refused = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("FAILED opening fuzz.ogg: ", 0) == 0;
        });
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.rfind("FAILED decoding", 0) == 0; }),
                  0);
        ++replayed;
    }
    EXPECT_GE(replayed, 8u);
}

// A stream in a format no voice plays is opened and never read, so a decoder it
// forgot to clear would hold only blocks the leak checker passes over; the Ogg
// entry fails such an input itself, played or not. An input the decoder does not
// open at all must leave the tally as it was, or the entry would fail on the
// first one a fuzzer makes.
TEST(FuzzRegressions, OggEntryLeavesNoDecoderOpenWhetherOrNotAVoicePlaysIt) {
    namespace S = Orvin::Resource::SoundManager;
    using Bytes = std::vector<std::uint8_t>;
    const Fuzz::Entry ogg = Fuzz::FindTarget("ogg");
    ASSERT_NE(ogg, nullptr);
    const auto stream = [](int channels, long rate) {
        std::vector<std::int16_t> samples(static_cast<std::size_t>(2000 * channels));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(static_cast<int>(i * 37 % 20000) - 10000);
        return DataKit::MakeOggVorbis(samples, channels, rate);
    };
    const Bytes mono = stream(1, 22050);
    ASSERT_GT(mono.size(), 27u);
    const std::size_t first_page_header = 27 + std::size_t{mono[26]};
    std::size_t first_page = first_page_header;
    for (std::size_t i = 27; i < first_page_header; ++i) first_page += mono[i];
    ASSERT_LT(first_page, mono.size());
    // The identification packet's "vorbis" spoilt; the entry sets the page's
    // checksum right again, so the decoder reads the page and refuses it.
    Bytes not_vorbis = mono;
    not_vorbis[first_page_header + 1] = 'w';
    const std::string text = "RIFF, not Ogg";

    struct S_Case {
        const char* m_name;
        Bytes m_bytes;
        bool m_opens;
    };
    const S_Case cases[] = {
        // Two that play, and two that no voice takes: three channels, a rate below 1000.
        {"1 channel at 22050", mono, true},
        {"2 channels at 44100", stream(2, 44100), true},
        {"3 channels at 44100", stream(3, 44100), true},
        {"1 channel at 800", stream(1, 800), true},
        // Three the decoder does not open.
        {"not Ogg at all", Bytes(text.begin(), text.end()), false},
        {"Ogg pages of another codec", not_vorbis, false},
        {"the headers cut after the first page", Bytes(mono.begin(), mono.begin() + first_page), false},
    };
    for (const S_Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        ASSERT_FALSE(c.m_bytes.empty());
        const Bytes input = Fuzz::OggEntryInput(c.m_bytes, true);
        EXPECT_EQ(ogg(input.data(), input.size()), 0);
        EXPECT_EQ(S::OpenOggStreamDecoderCount(), 0);
        // The entry left the input in its working folder as "fuzz.ogg".
        if (!c.m_opens) {
            EXPECT_FALSE(S::LoadOggSoundStream("fuzz", 0, 0));
        }
    }
}

// The same for PNG: a chunk whose checksum is wrong stops the decoder, so the
// PNG entry sets every whole chunk's checksum first. It walks the chunks by their
// own lengths and stops at the first one the bytes cannot hold, however large its
// length, changing nothing from there on.
TEST(FuzzRegressions, PngChunksWithBadChecksumsStillReachTheDecoder) {
    using Bytes = std::vector<std::uint8_t>;
    const Bytes good = PngTest::Encode(PngTest::MakePng(DataKit::ePngColour::Rgba, 8, 3, 2, Bytes(3 * 2 * 4, 77)));
    ASSERT_GT(good.size(), 57u);
    // IHDR's checksum ends at byte 33; the file ends with IDAT's checksum and
    // the 12 bytes of IEND.
    Bytes bad = good;
    bad[32] ^= 1;
    bad[bad.size() - 13] ^= 2;
    bad[bad.size() - 1] ^= 4;
    Platform::Image::C_ImageFrame refused;
    EXPECT_NE(refused.Initialize(bad.data(), bad.size()), Platform::Image::kImageOk);

    const Bytes mended = Fuzz::WithPngChunkChecksums(bad.data(), bad.size());
    EXPECT_EQ(mended, good);
    Platform::Image::C_ImageFrame decoded;
    EXPECT_EQ(decoded.Initialize(mended.data(), mended.size()), Platform::Image::kImageOk);

    // Cut inside IDAT's checksum: IHDR is mended, the rest stays as it was.
    const auto with_header_mended = [&good](Bytes bytes) {
        std::copy(good.begin(), good.begin() + 33, bytes.begin());
        return bytes;
    };
    const Bytes cut(bad.begin(), bad.end() - 14);
    EXPECT_EQ(Fuzz::WithPngChunkChecksums(cut.data(), cut.size()), with_header_mended(cut));

    // IDAT claiming 4 GiB.
    Bytes huge = bad;
    for (int i = 33; i < 37; ++i) huge[i] = 0xFF;
    EXPECT_EQ(Fuzz::WithPngChunkChecksums(huge.data(), huge.size()), with_header_mended(huge));

    for (std::size_t size = 0; size <= 8; ++size)
        EXPECT_EQ(Fuzz::WithPngChunkChecksums(bad.data(), size), Bytes(bad.begin(), bad.begin() + size));
}
