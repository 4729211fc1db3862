/*
 * Follows WAV effects from file bytes to rendered samples: header parsing, rejection of damaged
 * files, clamping of a cut data chunk, playing once and restarting, and the fold-down of three to
 * eight channels to stereo. Each test builds its file in memory, writes it and loads it by name
 * without the extension, then looks at the handle or at the output. For playback the tests call
 * PlaySoundHandle, then UpdateSounds, then Render, and the state checks depend on how many updates
 * have run in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundFixture.h"
#include "engine/resource/sound/SoundManager.h"
#include "engine/resource/sound/WavStreamSoundHandle.h"
#include "platform/DebugOutput.h"
#include "platform/audio/ChannelMix.h"
#include "tools/wav/WavWriter.h"

using namespace Orvin::Resource::SoundManager;
using Orvin::Utility::C_SharedPtr;

namespace {

// The cast is unchecked, so it is valid only for handles that came from LoadWaveSound. The raw
// pointer does not keep the sound alive; the caller's handle must.
C_WavStreamSoundHandle* Wav(const C_SharedPtr<IC_SoundHandle>& handle) {
    return static_cast<C_WavStreamSoundHandle*>(handle.Get());
}

// Stores the value low byte first, as RIFF keeps its sizes: 28 becomes 28, 0, 0, 0. The four bytes
// from the offset on must already exist, since nothing is resized.
void PutU32(DataKit::Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

using WaveSoundTest = SoundFixture;

TEST_F(WaveSoundTest, FmtChunksOfAnySizeGiveTheirFirst16Bytes) {
    const std::vector<std::int16_t> samples = {1, 2, 3, 4, 5, 6};
    // The expected values are the same for all three sizes, so the extra bytes may neither reach
    // the format nor shift the start of the data chunk.
    for (std::uint32_t fmt_size : {16u, 18u, 40u}) {
        Write("fx.wav", DataKit::MakeWav16(samples, 2, 22050, fmt_size));
        C_SharedPtr<IC_SoundHandle> sound = LoadWaveSound("fx");
        ASSERT_TRUE(sound) << fmt_size;
        const auto& format = Wav(sound)->GetFormat();
        EXPECT_EQ(format.m_format_tag, 1u);
        EXPECT_EQ(format.m_channels, 2u);
        EXPECT_EQ(format.m_samples_per_second, 22050u);
        // A frame is 2 channels of 2 bytes, hence 4 bytes for each of the 22050 frames a second.
        EXPECT_EQ(format.m_average_bytes_per_second, 22050u * 4);
        EXPECT_EQ(format.m_block_align, 4u);
        EXPECT_EQ(format.m_bits_per_sample, 16u);
        EXPECT_EQ(format.m_extra_size, 0u);
        EXPECT_EQ(Wav(sound)->GetPcmSize(), 12u) << fmt_size;
    }
}

TEST_F(WaveSoundTest, BrokenFilesGiveEmptyHandles) {
    const DataKit::Bytes good = DataKit::MakeWav16({1, 2, 3, 4}, 2, kRate);  // fmt at 12, data at 36
    DataKit::Bytes not_riff = good;
    not_riff[0] = 'X';
    DataKit::Bytes not_wave = good;
    not_wave[8] = 'X';
    DataKit::Bytes no_fmt = good;
    no_fmt[12] = 'X';
    DataKit::Bytes no_data(good.begin(), good.begin() + 36);  // a valid "fmt " and nothing after it
    // The RIFF size leaves out its own first 8 bytes, so 36 bytes in all give 28. With the size
    // corrected, the missing data chunk is the only thing wrong.
    PutU32(no_data, 4, 28);
    DataKit::Bytes short_fmt(good.begin(), good.begin() + 30);  // "fmt " says 16 bytes, 10 are there
    DataKit::Bytes unplayable = good;
    // The format's fields start at offset 20 and the block align lies 12 bytes into them; its
    // right value here would be 4.
    unplayable[32] = 3;  // block align 3 does not match 2 channels of 16 bits

    struct Case {
        const char* name;
        DataKit::Bytes bytes;
        // True where the file itself parses and only the creation of the voice refuses it, which
        // prints one line. The other cases must fail without printing.
        bool voice_failure;
    };
    const Case cases[] = {
        {"empty file", {}, false},         {"not RIFF", not_riff, false},     {"not WAVE", not_wave, false},
        {"no fmt chunk", no_fmt, false},   {"no data chunk", no_data, false}, {"short fmt", short_fmt, false},
        {"unplayable format", unplayable, true},
    };
    for (const Case& c : cases) {
        Write("bad.wav", c.bytes);
        Platform::StartDebugCapture();
        // The load is the only sound call between the start and the end of the capture, so the
        // printed lines belong to it.
        EXPECT_FALSE(LoadWaveSound("bad")) << c.name;
        const std::vector<std::string> printed = Platform::StopDebugCapture();
        EXPECT_EQ(printed, c.voice_failure ? std::vector<std::string>{"FAILED CreateSourceVoice\n"}
                                           : std::vector<std::string>{})
            << c.name;
    }
    EXPECT_FALSE(LoadWaveSound("missing"));
    EXPECT_FALSE(LoadWaveSound(std::string(252, 'a').c_str()));  // 256 with ".wav": no room for the end
}

TEST_F(WaveSoundTest, DataChunkIsClampedToTheBytesPresentInWholeFrames) {
    DataKit::Bytes bytes = DataKit::MakeWav16({1, 2, 3, 4, 5, 6, 7, 8}, 2, kRate);
    bytes.resize(bytes.size() - 3);  // 13 of 16 data bytes left; the chunk still says 16
    Write("cut.wav", bytes);
    C_SharedPtr<IC_SoundHandle> sound = LoadWaveSound("cut");
    ASSERT_TRUE(sound);
    // 13 bytes hold three whole frames of 4 bytes; the odd byte is dropped, since it is not even a
    // full sample.
    EXPECT_EQ(Wav(sound)->GetPcmSize(), 12u);
    PlaySoundHandle(sound);
    UpdateSounds();
    // Four frames are asked of a sound of three, so the last pair is silence.
    EXPECT_EQ(Render(4), (std::vector<float>{1 / 32768.0f, 2 / 32768.0f, 3 / 32768.0f, 4 / 32768.0f, 5 / 32768.0f,
                                            6 / 32768.0f, 0, 0}));
}

TEST_F(WaveSoundTest, PlaysItsSamplesOnceAndRestartsFromTheFirst) {
    std::vector<std::int16_t> samples;
    // The values climb by 97 from -14000 to 15003 without repeating, so a rendered value tells
    // which sample it came from.
    for (int i = 0; i < 300; ++i) samples.push_back(static_cast<std::int16_t>(i * 97 - 14000));
    Write("shot.wav", DataKit::MakeWav16(samples, 2, kRate));
    C_SharedPtr<IC_SoundHandle> sound = LoadWaveSound("shot");
    ASSERT_TRUE(sound);
    const std::vector<float> expected = ToFloat(samples);

    PlaySoundHandle(sound);
    UpdateSounds();
    // 200 frames are 400 values: the 300 samples, then 100 zeros that show the sound does not
    // loop.
    std::vector<float> out = Render(200);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 300), expected);
    EXPECT_EQ(std::vector<float>(out.begin() + 300, out.end()), std::vector<float>(100, 0.0f));

    // The end is noticed in steps: the first update after the sound ran out still reports it as
    // playing, the second requests the stop and the third completes it.
    for (ePlayState expected : {PLAY_STATE_PLAYING, PLAY_STATE_STOP_REQUESTED, PLAY_STATE_STOPPED}) {
        UpdateSounds();
        EXPECT_EQ(Wav(sound)->GetPlayState(), expected);
    }

    // Played again, and again while still playing, partway through: from sample 0 again.
    PlaySoundHandle(sound);
    UpdateSounds();
    UpdateSounds();
    Render(50);
    UpdateSounds();
    ASSERT_EQ(Wav(sound)->GetPlayState(), PLAY_STATE_PLAYING);
    PlaySoundHandle(sound);
    EXPECT_EQ(Wav(sound)->GetPlayState(), PLAY_STATE_RESTART_REQUESTED);
    UpdateSounds();
    // 50 frames of two samples have been rendered, so the old pass goes on at sample 100 for this
    // one frame.
    EXPECT_EQ(Render(1)[0], expected[100]);  // a restart takes effect one update later
    UpdateSounds();
    out = Render(200);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 300), expected);
}

// An effect of more than two channels plays on the pair, each channel where its
// place in WAV's order puts it (which is not Vorbis's from 3 channels on).
TEST_F(WaveSoundTest, EffectsOfMoreChannelsFoldDownInWavsOwnOrder) {
    for (const std::uint16_t channels : {3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(std::to_string(channels) + " channels");
        constexpr int kFrames = 300;
        std::vector<std::int16_t> samples;
        // Each channel has its own scale, so one folded to the wrong side or with the wrong weight
        // changes the sum. In frame 0 the third channel holds 3 * 1500 * -3 = -13500.
        for (int f = 0; f < kFrames; ++f)
            for (int c = 0; c < channels; ++c) samples.push_back(static_cast<std::int16_t>((c + 1) * 1500 * (f % 7 - 3)));
        Write("boom.wav", DataKit::MakeWav16(samples, channels, kRate));
        C_SharedPtr<IC_SoundHandle> sound = LoadWaveSound("boom");
        ASSERT_TRUE(sound);
        std::vector<float> expected = FoldToStereo(samples, channels, Platform::Audio::eChannelOrder::WAVE, 0, kFrames);
        // The 10 extra frames rendered below are 20 values on the stereo pair.
        expected.resize(expected.size() + 20, 0.0f);  // then silence: it plays once

        PlaySoundHandle(sound);
        UpdateSounds();
        const std::vector<float> out = Render(kFrames + 10);
        ASSERT_EQ(out.size(), expected.size());
        // The tolerance leaves room for rounding in the mix and is well below one 16-bit step,
        // about 3e-5.
        for (std::size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], expected[i], 1e-6) << "frame " << i / 2;
    }
}
