#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "SoundFixture.h"
#include "engine/resource/sound/OggMemoryFile.h"
#include "engine/resource/sound/SoundHandleOggStream.h"
#include "engine/resource/sound/SoundManager.h"
#include "platform/DebugOutput.h"
#include "platform/audio/ChannelMix.h"
#include "support/HostileOgg.h"
#include "support/RegressionInputs.h"
#include "tools/ogg/OggPages.h"
#include "tools/ogg/OggWriter.h"
#include "tools/wav/WavWriter.h"

using namespace Orvin::Resource::SoundManager;
using Orvin::Utility::C_SharedPtr;

namespace {

// A tone that differs from frame to frame, so any misplaced sample shows.
std::vector<std::int16_t> Tone(int frames, int channels) {
    std::vector<std::int16_t> out;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out.push_back(static_cast<std::int16_t>(9000 * std::sin(f * (0.01 + 0.004 * c)) + 3000 * std::sin(f * 0.137)));
    return out;
}

// What the decoder gives for the whole file, 16-bit interleaved.
std::vector<std::int16_t> Decode(const std::string& path) {
    OggVorbis_File file;
    std::vector<std::int16_t> out;
    if (ov_fopen(path.c_str(), &file) != 0) return out;
    // The library may come out of opening a short chain in its second link; the
    // stream seeks to the start before it plays, and so does this.
    ov_raw_seek(&file, 0);
    char buffer[4096];
    int section = 0;
    long n;
    int holes = 0;
    while ((n = ov_read(&file, buffer, sizeof(buffer), 0, 2, 1, &section)) != 0) {
        if (n == OV_HOLE && ++holes < 100) continue;  // a gap in the data: what follows it still plays
        if (n < 0) break;
        const auto* s = reinterpret_cast<const std::int16_t*>(buffer);
        out.insert(out.end(), s, s + n / 2);
    }
    ov_clear(&file);
    return out;
}

// Frames [from, to) of the decoded samples as the mix renders them in stereo.
std::vector<float> Span(const std::vector<std::int16_t>& pcm, int channels, int from, int to) {
    std::vector<float> out;
    for (int f = from; f < to; ++f) {
        const float left = pcm[static_cast<std::size_t>(f * channels)] / 32768.0f;
        out.push_back(left);
        out.push_back(channels == 2 ? pcm[static_cast<std::size_t>(f * channels + 1)] / 32768.0f : left);
    }
    return out;
}

// The same for more than two channels, folded onto the pair by the weights of
// their layout in Vorbis's order.
std::vector<float> FoldedSpan(const std::vector<std::int16_t>& pcm, int channels, int from, int to) {
    return FoldToStereo(pcm, channels, Platform::Audio::eChannelOrder::VORBIS, from, to);
}

std::vector<float> AnySpan(const std::vector<std::int16_t>& pcm, int channels, int from, int to) {
    return channels <= 2 ? Span(pcm, channels, from, to) : FoldedSpan(pcm, channels, from, to);
}

void Append(std::vector<float>& to, const std::vector<float>& more) { to.insert(to.end(), more.begin(), more.end()); }

// The frames the stream plays from its start, as the mix renders them: the data
// up to the loop end, then the loop again and again, `frames` in all.
std::vector<float> Looped(const std::vector<std::int16_t>& pcm, int channels, int loop_start, int loop_end,
                          std::size_t frames) {
    std::vector<float> out = AnySpan(pcm, channels, 0, loop_end);
    while (out.size() < frames * 2) Append(out, AnySpan(pcm, channels, loop_start, loop_end));
    out.resize(frames * 2);
    return out;
}

// The mix of the next frames, rendered a game frame (800 frames) at a time
// with the game's sound update after each, as the game plays it.
std::vector<float> PlayGameFrames(std::size_t frames) {
    std::vector<float> out;
    while (out.size() < frames * 2) {
        const std::size_t done = out.size();
        out.resize(done + 800 * 2);
        g_xaudio2->RenderFrames(out.data() + done, 800);
        UpdateSounds();
    }
    out.resize(frames * 2);
    return out;
}

// The output frame where the mix first strays from what was expected; the size
// when it never does.
std::size_t FirstDifferentFrame(const std::vector<float>& out, const std::vector<float>& expected) {
    std::size_t i = 0;
    while (i < out.size() && i < expected.size() && std::fabs(out[i] - expected[i]) <= 1e-6f) ++i;
    return i / 2;
}

// The links one after another, each under a serial of its own, as joining the
// files of an encoder gives them.
DataKit::Bytes Chain(const std::vector<DataKit::Bytes>& links) {
    DataKit::Bytes out;
    for (std::size_t i = 0; i < links.size(); ++i) {
        const DataKit::Bytes link = DataKit::WithSerial(links[i], 0x200 + static_cast<int>(i));
        out.insert(out.end(), link.begin(), link.end());
    }
    return out;
}

C_SoundHandleBase* Base(const C_SharedPtr<IC_SoundHandle>& handle) {
    return static_cast<C_SoundHandleBase*>(handle.Get());
}

}  // namespace

using OggStreamTest = SoundFixture;

TEST_F(OggStreamTest, LoopsSampleExactlyBetweenLoopStartAndLoopEnd) {
    struct Case {
        int channels;
        int loop_start, loop_end;  // in frames; a loop end of 0 is the end of the data
        int length = 12000;        // frames of the file
    };
    const Case cases[] = {
        {2, 3000, 10123},     // loop end in the middle of a block
        {1, 2500, 7777},      // mono: positions count 2 bytes a frame
        {2, 0, 0},            // to the end of the data, then from sample 0
        {2, 1000, 4096},      // loop end exactly at the end of a block
        {2, 1500, 0, 8192},   // the data ends exactly at the end of a block
        {1, 700, 0, 10240},   // the same for mono
    };
    for (const Case& c : cases) {
        Write("music.ogg", DataKit::MakeOggVorbis(Tone(c.length, c.channels), c.channels, kRate));
        const std::vector<std::int16_t> pcm = Decode("music.ogg");
        ASSERT_FALSE(pcm.empty());
        const int frames = static_cast<int>(pcm.size()) / c.channels;
        const int end = c.loop_end > 0 ? c.loop_end : frames;
        ASSERT_LT(end, frames + 1);
        if (c.loop_end <= 0) {
            ASSERT_EQ(frames, c.length);  // the decoder gives back every frame written
        }

        C_SharedPtr<IC_SoundHandle> music = LoadOggSoundStream("music", c.loop_start, c.loop_end);
        ASSERT_TRUE(music);
        PlaySoundHandle(music);
        UpdateSounds();

        std::vector<float> expected = Span(pcm, c.channels, 0, end);
        for (int pass = 0; pass < 3; ++pass) Append(expected, Span(pcm, c.channels, c.loop_start, end));
        std::vector<float> out;
        while (out.size() < expected.size()) {
            Append(out, Render(800));  // one game frame of mix at a time
            UpdateSounds();
            EXPECT_EQ(Base(music)->GetPlayState(), PLAY_STATE_PLAYING);
        }
        out.resize(expected.size());
        std::size_t first_difference = 0;
        while (first_difference < out.size() && out[first_difference] == expected[first_difference]) ++first_difference;
        EXPECT_EQ(first_difference, out.size()) << c.channels << " channels, loop " << c.loop_start << ".."
                                                << c.loop_end << ": frame " << first_difference / 2;
    }
}

// Music of 3 to 8 channels plays on the pair, each channel where its place in
// Vorbis's order puts it, and loops as exactly as stereo does: a block of them is
// whole frames, though 4096 bytes are not.
TEST_F(OggStreamTest, MusicOfMoreChannelsFoldsDownAndLoopsSampleExactly) {
    struct Case {
        int channels;
        int loop_start, loop_end;  // in frames; a loop end of 0 is the end of the data
    };
    const Case cases[] = {
        {3, 1000, 4321}, {4, 0, 0}, {5, 2500, 0}, {6, 1000, 4321}, {6, 0, 0}, {7, 333, 5000}, {8, 1200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, loop " + std::to_string(c.loop_start) + ".." +
                     std::to_string(c.loop_end));
        Write("music.ogg", DataKit::MakeOggVorbis(Tone(6000, c.channels), c.channels, kRate));
        const std::vector<std::int16_t> pcm = Decode("music.ogg");
        ASSERT_EQ(pcm.size(), 6000u * c.channels);
        const int end = c.loop_end > 0 ? c.loop_end : 6000;

        C_SharedPtr<IC_SoundHandle> music = LoadOggSoundStream("music", c.loop_start, c.loop_end);
        ASSERT_TRUE(music);
        EXPECT_EQ(static_cast<C_SoundHandleOggStream*>(music.Get())->GetFormat().m_channels, c.channels);
        PlaySoundHandle(music);
        UpdateSounds();
        const auto frames = static_cast<std::size_t>(end + 3 * (end - c.loop_start));  // three times round
        EXPECT_EQ(FirstDifferentFrame(PlayGameFrames(frames), Looped(pcm, c.channels, c.loop_start, end, frames)), frames);
    }
}

// Each link of a chain is decoded in its own rate and channels, and the voice
// plays one format: a chain whose links differ is refused in one line that names
// the file and the first link that differs.
TEST_F(OggStreamTest, ChainsWhoseLinksDifferInRateOrChannelsAreRefused) {
    const auto link = [](int channels, long rate) {
        return DataKit::MakeOggVorbis(Tone(static_cast<int>(rate) * 2 / 10, channels), channels, rate);
    };
    struct Case {
        const char* what;
        DataKit::Bytes bytes;
        const char* line;
    };
    const Case cases[] = {
        {"rate and channels", Chain({link(2, 44100), link(1, 22050), link(2, 48000)}),
         "FAILED opening chain.ogg: its links differ in rate or channels (link 1: 44100 Hz, 2 channels; link 2: "
         "22050 Hz, 1 channel)\n"},
        {"the rate of the last", Chain({link(2, 48000), link(2, 48000), link(2, 44100)}),
         "FAILED opening chain.ogg: its links differ in rate or channels (link 1: 48000 Hz, 2 channels; link 3: "
         "44100 Hz, 2 channels)\n"},
        {"the channels only", Chain({link(1, 48000), link(6, 48000)}),
         "FAILED opening chain.ogg: its links differ in rate or channels (link 1: 48000 Hz, 1 channel; link 2: "
         "48000 Hz, 6 channels)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("chain.ogg", c.bytes);
        Platform::StartDebugCapture();
        EXPECT_FALSE(LoadOggSoundStream("chain", 0, 0));
        EXPECT_EQ(Platform::StopDebugCapture(), std::vector<std::string>{c.line});
        EXPECT_EQ(OpenOggStreamDecoderCount(), 0);
    }
}

// A chain of one format plays as one stream: its length is the sum of its links',
// and loop points in different links are met sample for sample.
TEST_F(OggStreamTest, ChainsOfOneFormatLoopAcrossTheirLinksSampleExactly) {
    struct Case {
        int channels;
        int loop_start, loop_end;  // frames of the whole chain
    };
    const Case cases[] = {
        {2, 3000, 10500},  // from the first link into the third
        {1, 5200, 0},      // from the second link to the end of the third
        {6, 4999, 10001},  // around both joins, one frame either side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, loop " + std::to_string(c.loop_start) + ".." +
                     std::to_string(c.loop_end));
        std::vector<DataKit::Bytes> links;
        for (int i = 0; i < 3; ++i) {
            std::vector<std::int16_t> samples = Tone(5000, c.channels);
            for (std::int16_t& s : samples) s = static_cast<std::int16_t>(s / (i + 1));  // each link its own level
            links.push_back(DataKit::MakeOggVorbis(samples, c.channels, kRate));
        }
        Write("chain.ogg", Chain(links));
        const std::vector<std::int16_t> pcm = Decode("chain.ogg");
        ASSERT_EQ(pcm.size(), 15000u * c.channels);
        const int end = c.loop_end > 0 ? c.loop_end : 15000;

        Platform::StartDebugCapture();
        C_SharedPtr<IC_SoundHandle> music = LoadOggSoundStream("chain", c.loop_start, c.loop_end);
        EXPECT_EQ(Platform::StopDebugCapture(), std::vector<std::string>{});
        ASSERT_TRUE(music);
        PlaySoundHandle(music);
        UpdateSounds();
        const auto frames = static_cast<std::size_t>(end + 2 * (end - c.loop_start));  // twice round
        EXPECT_EQ(FirstDifferentFrame(PlayGameFrames(frames), Looped(pcm, c.channels, c.loop_start, end, frames)), frames);
    }
    // A loop end past the chain's end is told in frames of the whole chain.
    Platform::StartDebugCapture();
    EXPECT_TRUE(LoadOggSoundStream("chain", 0, 15001));
    EXPECT_EQ(Platform::StopDebugCapture(),
              std::vector<std::string>{"chain.ogg ends at sample 15000, before its loop end 15001\n"});
}

TEST_F(OggStreamTest, PlayWhilePlayingRestartsFromSampleZeroAndStopSilences) {
    Write("music.ogg", DataKit::MakeOggVorbis(Tone(12000, 2), 2, kRate));
    const std::vector<std::int16_t> pcm = Decode("music.ogg");
    C_SharedPtr<IC_SoundHandle> music = LoadOggSoundStream("music", 5000, 9000);
    ASSERT_TRUE(music);
    PlaySoundHandle(music);
    UpdateSounds();
    for (int i = 0; i < 15; ++i) {  // well into the loop
        Render(800);
        UpdateSounds();
    }
    PlaySoundHandle(music);
    const ePlayState restart[] = {PLAY_STATE_RESTART_REQUESTED, PLAY_STATE_START_REQUESTED};
    for (ePlayState expected : restart) {
        EXPECT_EQ(Base(music)->GetPlayState(), expected);
        Render(10);
        UpdateSounds();
    }
    EXPECT_EQ(Base(music)->GetPlayState(), PLAY_STATE_STARTED);
    EXPECT_EQ(Render(3000), Span(pcm, 2, 0, 3000));

    Base(music)->RequestStop();
    UpdateSounds();
    EXPECT_EQ(Base(music)->GetPlayState(), PLAY_STATE_STOPPED);
    EXPECT_EQ(ActiveCount(), 0u);
    EXPECT_EQ(Render(100), std::vector<float>(200, 0.0f));
}

TEST_F(OggStreamTest, UnreachableLoopStartLoopsFromTheBeginning) {
    Write("music.ogg", DataKit::MakeOggVorbis(Tone(6000, 2), 2, kRate));
    const std::vector<std::int16_t> pcm = Decode("music.ogg");
    const int frames = static_cast<int>(pcm.size()) / 2;
    C_SharedPtr<IC_SoundHandle> music = LoadOggSoundStream("music", 1000000, 0);
    ASSERT_TRUE(music);
    PlaySoundHandle(music);
    UpdateSounds();
    std::vector<float> expected = Span(pcm, 2, 0, frames);
    Append(expected, Span(pcm, 2, 0, 2000));
    EXPECT_EQ(Render(static_cast<std::uint32_t>(frames + 2000)), expected);
}

TEST_F(OggStreamTest, DamagedPageIsSkippedAndTheLoopGoesOn) {
    std::vector<std::int16_t> noise(40000 * 2);
    std::uint32_t seed = 1;
    for (auto& sample : noise) sample = static_cast<std::int16_t>((seed = seed * 1664525u + 1013904223u) >> 18);
    DataKit::Bytes bytes = DataKit::MakeOggVorbis(noise, 2, kRate);
    std::vector<std::size_t> pages;
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::equal(bytes.begin() + i, bytes.begin() + i + 4, "OggS")) pages.push_back(i);
    ASSERT_GE(pages.size(), 6u);
    bytes[pages[pages.size() / 2] + 100] ^= 0x5A;  // breaks the checksum of a page in the middle of the audio
    Write("music.ogg", bytes);
    const std::vector<std::int16_t> pcm = Decode("music.ogg");
    const int frames = static_cast<int>(pcm.size()) / 2;
    ASSERT_GT(frames, 10000);
    ASSERT_LT(frames, 40000);  // the damaged page's samples are missing
    C_SharedPtr<IC_SoundHandle> music = LoadOggSoundStream("music", 0, 0);
    ASSERT_TRUE(music);
    PlaySoundHandle(music);
    UpdateSounds();
    std::vector<float> expected = Span(pcm, 2, 0, frames);
    Append(expected, Span(pcm, 2, 0, 1000));
    EXPECT_EQ(Render(static_cast<std::uint32_t>(frames + 1000)), expected);
}

TEST_F(OggStreamTest, FilesThatAreNotOggVorbisGiveEmptyHandles) {
    Write("noise.ogg", DataKit::MakeWav16({1, 2, 3, 4}, 2, kRate));
    DataKit::Bytes cut = DataKit::MakeOggVorbis(Tone(4000, 2), 2, kRate);
    cut.resize(cut.size() / 8);
    Write("cut.ogg", cut);
    Write("nine.ogg", DataKit::MakeOggVorbis(Tone(2000, 9), 9, kRate));
    for (const char* name : {"noise", "cut", "missing"}) EXPECT_FALSE(LoadOggSoundStream(name, 0, 0)) << name;

    Platform::StartDebugCapture();
    EXPECT_FALSE(LoadOggSoundStream("nine", 0, 0));  // nine channels: no layout, no voice plays it
    EXPECT_EQ(Platform::StopDebugCapture(), std::vector<std::string>{"FAILED CreateSourceVoice\n"});
    EXPECT_FALSE(LoadOggSoundStream(std::string(252, 'a').c_str(), 0, 0));
}

// Streams whose headers open but whose audio makes the decoder library divide by
// zero. As first found their setup pages carry bad checksums, which this library
// refuses at open; the "-checksummed" copies carry good ones and reach the fault.
TEST_F(OggStreamTest, StreamsThatMakeTheDecoderFaultStopSilentlyAndTheGameGoesOn) {
    const std::vector<S_RegressionInput> inputs = RegressionInputs("ogg");
    ASSERT_GE(inputs.size(), 6u);
    Write("good.ogg", DataKit::MakeOggVorbis(Tone(6000, 2), 2, kRate));
    for (const S_RegressionInput& input : inputs) {
        const bool reaches_the_decoder = input.m_name.find("-checksummed") != std::string::npos;
        for (const std::int32_t loop_start : {0, 300}) {  // the loop start takes the seek through the decoder
            SCOPED_TRACE(input.m_name + " from " + std::to_string(loop_start));
            Write("music.ogg", DataKit::Bytes(input.m_bytes.begin() + 1, input.m_bytes.end()));  // past the fuzz entry's mode byte
            C_SharedPtr<IC_SoundHandle> music = LoadOggSoundStream("music", loop_start, 0);
            C_SharedPtr<IC_SoundHandle> good = LoadOggSoundStream("good", 0, 0);
            ASSERT_TRUE(good);
            EXPECT_EQ(static_cast<bool>(music), reaches_the_decoder);
            if (!music) continue;

            Platform::StartDebugCapture();
            PlaySoundHandle(music);
            PlaySoundHandle(good);
            for (int frame = 0; frame < 8; ++frame) {
                Render(800);
                UpdateSounds();
            }
            const std::vector<std::string> lines = Platform::StopDebugCapture();
            auto* stream = static_cast<C_SoundHandleOggStream*>(music.Get());
            EXPECT_TRUE(stream->HasDecoderFailed());
            EXPECT_EQ(Base(music)->GetPlayState(), PLAY_STATE_STOPPED);
            EXPECT_EQ(lines, std::vector<std::string>{"FAILED decoding music.ogg: the stream stops\n"});
            EXPECT_EQ(Base(good)->GetPlayState(), PLAY_STATE_PLAYING);  // the other music plays on
            EXPECT_EQ(ActiveCount(), 1u);

            // Played again it stays silent and stops again.
            Base(good)->RequestStop();
            PlaySoundHandle(music);
            for (int frame = 0; frame < 4; ++frame) {
                UpdateSounds();
                EXPECT_EQ(Render(800), std::vector<float>(1600, 0.0f));
            }
            EXPECT_EQ(Base(music)->GetPlayState(), PLAY_STATE_STOPPED);
            EXPECT_EQ(ActiveCount(), 0u);
        }
    }
}

TEST(OggMemoryFile, SeekStaysInsideTheDataAndReadsStopAtItsEnd) {
    std::uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    C_OggMemoryFile file(Orvin::File::S_FileData{bytes, 10, {}});
    struct Case {
        ogg_int64_t offset;
        int origin;
        int result;
        std::int64_t position;
    };
    const Case cases[] = {
        {4, SEEK_SET, 0, 4},   {3, SEEK_CUR, 0, 7},  {-2, SEEK_END, 0, 8},   {0, SEEK_END, 0, 10},
        {1, SEEK_END, -1, 10}, {-11, SEEK_CUR, -1, 10}, {2, 99, -1, 10},     {-1, SEEK_SET, -1, 10},
        {INT64_MAX, SEEK_CUR, -1, 10}, {2, SEEK_SET, 0, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OggMemorySeek(&file, c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
        EXPECT_EQ(OggMemoryTell(&file), c.position) << c.offset << " from " << c.origin;
    }
    std::uint8_t out[16] = {};
    EXPECT_EQ(OggMemoryRead(out, 3, 5, &file), 2u);  // 8 bytes left: two whole elements of 3
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[5], 7);
    EXPECT_EQ(OggMemoryTell(&file), 8);
    EXPECT_EQ(OggMemoryRead(out, 0, 5, &file), 0u);
    EXPECT_EQ(OggMemoryClose(&file), 0);
}

// ---- Loops costly to decode each time round -------------------------------------
// A loop no longer than a block, or one whose pass reads far more than it gives,
// is played from memory; what is heard is the same, sample for sample, as seeking
// and decoding it again after each loop end.

namespace {

// The file with its last page claiming the stream holds `samples`.
DataKit::Bytes ClaimingLength(const DataKit::Bytes& file, std::int64_t samples) {
    std::vector<DataKit::S_OggPage> pages = DataKit::SplitOggPages(file);
    for (int i = 0; i < 8; ++i) pages.back().m_header[6 + i] = static_cast<std::uint8_t>(samples >> (8 * i));
    pages.back().SetChecksum();
    return DataKit::JoinOggPages(pages);
}

}  // namespace

TEST_F(OggStreamTest, LoopsShorterThanABlockPlaySampleExactly) {
    struct Case {
        int channels;
        int loop_start, loop_end;  // in frames; a loop end of 0 is the end of the data
        int length;                // frames of the file
    };
    const Case cases[] = {
        {2, 5000, 5300, 12000},   // a few hundred samples in the middle
        {2, 0, 1, 12000},         // one sample
        {2, 7000, 8023, 12000},   // a frame short of a block
        {2, 7000, 8024, 12000},   // exactly a block: decoded each time
        {1, 3000, 3450, 12000},   // mono: a block holds 2048 frames
        {1, 3000, 5047, 12000},   // a frame short of a mono block
        {2, 11700, 0, 12000},     // to the end of the data
        {2, 0, 0, 300},           // a file of 300 samples, looping whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, loop " + std::to_string(c.loop_start) + ".." +
                     std::to_string(c.loop_end) + " of " + std::to_string(c.length));
        Write("music.ogg", DataKit::MakeOggVorbis(Tone(c.length, c.channels), c.channels, kRate));
        const std::vector<std::int16_t> pcm = Decode("music.ogg");
        ASSERT_EQ(static_cast<int>(pcm.size()) / c.channels, c.length);
        const int end = c.loop_end > 0 ? c.loop_end : c.length;
        C_SharedPtr<IC_SoundHandle> music = LoadOggSoundStream("music", c.loop_start, c.loop_end);
        ASSERT_TRUE(music);
        for (int start = 0; start < 2; ++start) {  // played again, it starts from sample 0 again
            PlaySoundHandle(music);
            if (start == 1) {
                UpdateSounds();
                Render(10);
            }
            UpdateSounds();
            const std::size_t frames = static_cast<std::size_t>(end) + 20 * static_cast<std::size_t>(end - c.loop_start) + 5000;
            std::vector<float> out;
            while (out.size() < frames * 2) {
                Append(out, Render(800));
                UpdateSounds();
            }
            out.resize(frames * 2);
            const std::vector<float> expected = Looped(pcm, c.channels, c.loop_start, end, frames);
            EXPECT_EQ(FirstDifferentFrame(out, expected), frames) << "start " << start;
            EXPECT_EQ(Base(music)->GetPlayState(), PLAY_STATE_PLAYING);
        }
    }
}

// A loop that starts in one link of a chain and ends in the next would make the
// first link's decoder ready again on the audio thread each time round: it is
// decoded once, at load, and plays from memory, sample for sample. One too long
// to hold is streamed as before.
TEST_F(OggStreamTest, ALoopThatEndsInAnotherLinkIsDecodedOnce) {
    struct Case {
        int link_frames, loop_start, loop_end;
        bool held;
    };
    const Case cases[] = {
        {40000, 30000, 70000, true},
        {80000, 10000, 150000, false},  // 560,000 bytes of audio, more than is held
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("loop " + std::to_string(c.loop_start) + ".." + std::to_string(c.loop_end));
        Write("music.ogg", Chain({DataKit::MakeOggVorbis(Tone(c.link_frames, 2), 2, kRate),
                                  DataKit::MakeOggVorbis(Tone(c.link_frames, 2), 2, kRate)}));
        const std::vector<std::int16_t> pcm = Decode("music.ogg");
        ASSERT_EQ(pcm.size(), 4u * c.link_frames);
        C_SharedPtr<IC_SoundHandle> music = LoadOggSoundStream("music", c.loop_start, c.loop_end);
        ASSERT_TRUE(music);
        const auto* stream = static_cast<C_SoundHandleOggStream*>(music.Get());
        PlaySoundHandle(music);
        UpdateSounds();
        std::vector<float> out = PlayGameFrames(static_cast<std::size_t>(c.loop_end) + 2000);  // past the first loop end
        const std::uint64_t first_pass = stream->FileBytesRead();
        Append(out, PlayGameFrames(2 * static_cast<std::size_t>(c.loop_end - c.loop_start)));  // twice round
        if (c.held) {
            EXPECT_EQ(stream->FileBytesRead(), first_pass);
        }
        const std::size_t frames = out.size() / 2;
        EXPECT_EQ(FirstDifferentFrame(out, Looped(pcm, 2, c.loop_start, c.loop_end, frames)), frames);
    }
}

// A loop of little audio among pages, packets or damage that give none, as much
// as the check lets by: the decoder reads the file a few times over when it opens
// and plays up to the first loop end, and not again for every refill or every
// time round; the loop still plays sample for sample.
TEST_F(OggStreamTest, ALoopOfLittleAudioIsNotDecodedAgainForEveryRefill) {
    namespace H = Hostile::Ogg;
    const std::pair<const char*, DataKit::Bytes> files[] = {
        {"1 sample, 1,024 empty pages", H::OneSampleThenEmptyPages(1024)},
        {"1 sample, 1,024 packets of no audio", H::OneSampleThenPacketsWithoutAudio(1024)},
        {"1 sample, 256 pages ending the stream again", H::OneSampleThenEndedPages(256)},
        // Just longer than a block (2,048 mono frames): two refills a time round.
        {"2,177 samples, 1,024 empty pages", H::OneSampleThenEmptyPages(1024, 17)},
        {"2,177 samples, 1,024 packets of no audio", H::OneSampleThenPacketsWithoutAudio(1024, 0xFF, 17)},
        {"2,177 samples, 256 pages ending the stream again", H::OneSampleThenEndedPages(256, 17)},
        {"2,177 samples, 1 MB of damaged pages", H::OneSampleThenDamagedPages(1 << 20, 17)},
        {"32,641 samples, 1 MB of damaged pages", H::OneSampleThenDamagedPages(1 << 20, 255)},
        {"2,177 samples said to be 10,000,000, 1 MB of damaged pages",
         ClaimingLength(H::OneSampleThenDamagedPages(1 << 20, 17), 10000000)},
        {"2,177 samples said to be 2^62", ClaimingLength(H::OneSampleThenEmptyPages(1, 17), std::int64_t{1} << 62)},
    };
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        Write("music.ogg", bytes);
        const std::vector<std::int16_t> pcm = Decode("music.ogg");
        ASSERT_FALSE(pcm.empty());
        C_SharedPtr<IC_SoundHandle> music = LoadOggSoundStream("music", 0, 0);
        ASSERT_TRUE(music);
        const auto* stream = static_cast<C_SoundHandleOggStream*>(music.Get());
        const std::uint64_t opened = stream->FileBytesRead();
        PlaySoundHandle(music);
        UpdateSounds();
        const std::size_t frames = 48000;  // a second of the game: the longest loop comes round once more
        const std::vector<float> out = PlayGameFrames(frames);
        // The refills of that second, each allowed a block's worth of the file.
        const auto& format = stream->GetFormat();
        const std::uint64_t refills =
            2 + std::uint64_t{frames} * format.m_samples_per_second / 48000 * format.m_block_align /
                    C_SoundHandleOggStream::kBlockBytes;
        EXPECT_LT(stream->FileBytesRead() - opened, 4 * bytes.size() + refills * C_SoundHandleOggStream::kBlockBytes);
        const auto length = static_cast<int>(pcm.size());
        EXPECT_EQ(FirstDifferentFrame(out, Looped(pcm, 1, 0, length, frames)), frames);
        EXPECT_EQ(Base(music)->GetPlayState(), PLAY_STATE_PLAYING);
    }
}
