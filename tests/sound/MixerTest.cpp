#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/SampleFormat.h"

using namespace Platform::Audio;

namespace {

S_WaveFormat Pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits = 16, std::uint16_t tag = kFormatPcm,
                 eChannelOrder order = eChannelOrder::WAVE) {
    S_WaveFormat f;
    f.m_channel_order = order;
    f.m_format_tag = tag;
    f.m_channels = channels;
    f.m_samples_per_second = rate;
    f.m_bits_per_sample = bits;
    f.m_block_align = static_cast<std::uint16_t>(channels * bits / 8);
    f.m_average_bytes_per_second = f.m_block_align * rate;
    return f;
}

std::vector<std::uint8_t> Pcm16(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

bool Submit(IC_SourceVoice* voice, const std::vector<std::uint8_t>& bytes, void* context = nullptr) {
    S_AudioBuffer buffer;
    buffer.m_audio_bytes = static_cast<std::uint32_t>(bytes.size());
    buffer.m_audio_data = bytes.data();
    buffer.m_context = context;
    return voice->SubmitSourceBuffer(&buffer);
}

std::vector<float> Render(C_Mixer& mixer, std::uint32_t frames, std::uint32_t rate = 48000) {
    std::vector<float> out(frames * 2u, 99.0f);
    mixer.Render(out.data(), frames, 2, rate);
    return out;
}

std::uint32_t Queued(IC_SourceVoice* voice) {
    S_VoiceState state;
    voice->GetState(&state);
    return state.m_buffers_queued;
}

// Queues the next of its blocks at each buffer start.
struct QueueingCallback final : IC_VoiceCallback {
    IC_SourceVoice* voice = nullptr;
    std::vector<std::vector<std::uint8_t>> blocks;
    std::vector<void*> started;
    std::size_t next = 0;
    void OnBufferStart(void* context) override {
        started.push_back(context);
        if (next < blocks.size()) Submit(voice, blocks[next++]);
    }
};

}  // namespace

TEST(Mixer, AcceptsOnlyPlayableFormats) {
    struct Case {
        S_WaveFormat format;
        bool playable;
    };
    S_WaveFormat bad_align = Pcm(2, 48000);
    bad_align.m_block_align = 2;
    const Case cases[] = {
        {Pcm(1, 44100, 8), true},   {Pcm(2, 48000, 16), true}, {Pcm(2, 22050, 24), true},
        {Pcm(1, 8000, 32), true},   {Pcm(2, 48000, 32, kFormatFloat), true},
        {Pcm(2, 48000, 12), false}, {Pcm(2, 48000, 16, kFormatFloat), false}, {Pcm(2, 48000, 16, 2), false},
        {Pcm(0, 48000), false},     {Pcm(2, 999), false},
        {Pcm(2, 200001), false},    {bad_align, false},
        // Every count of channels up to 7.1 in either order, and no more.
        {Pcm(3, 48000), true},      {Pcm(6, 44100, 24), true}, {Pcm(8, 48000, 32, kFormatFloat), true},
        {Pcm(6, 44100, 16, kFormatPcm, eChannelOrder::VORBIS), true},
        {Pcm(9, 48000), false},     {Pcm(9, 48000, 16, kFormatPcm, eChannelOrder::VORBIS), false},
        {Pcm(6, 48000, 16, kFormatPcm, static_cast<eChannelOrder>(2)), false},
    };
    C_Mixer mixer;
    for (const Case& c : cases) {
        C_MixerVoice* voice = mixer.CreateVoice(c.format, nullptr);
        EXPECT_EQ(voice != nullptr, c.playable) << c.format.m_channels << " ch in order "
                                                << static_cast<int>(c.format.m_channel_order) << ", "
                                                << c.format.m_bits_per_sample
                                                << " bits, tag " << c.format.m_format_tag << ", "
                                                << c.format.m_samples_per_second << " Hz";
        if (voice != nullptr) voice->DestroyVoice();
    }
}

TEST(Mixer, SampleFormatsConvertToFullScale) {
    const std::uint8_t u8[] = {0x00, 0x80, 0xFF};
    EXPECT_FLOAT_EQ(ReadSample(&u8[0], kFormatPcm, 8), -1.0f);
    EXPECT_FLOAT_EQ(ReadSample(&u8[1], kFormatPcm, 8), 0.0f);
    const std::uint8_t s16[] = {0x00, 0x80};
    EXPECT_FLOAT_EQ(ReadSample(s16, kFormatPcm, 16), -1.0f);
    const std::uint8_t s24[] = {0x00, 0x00, 0x40};
    EXPECT_FLOAT_EQ(ReadSample(s24, kFormatPcm, 24), 0.5f);
    const std::uint8_t s32[] = {0x00, 0x00, 0x00, 0xC0};
    EXPECT_FLOAT_EQ(ReadSample(s32, kFormatPcm, 32), -0.5f);
    const float f = 0.25f;
    EXPECT_FLOAT_EQ(ReadSample(reinterpret_cast<const std::uint8_t*>(&f), kFormatFloat, 32), 0.25f);
}

TEST(Mixer, PlaysQueuedBuffersOnceWithVolumeAndMonoInBothSpeakers) {
    C_Mixer mixer;
    IC_SourceVoice* voice = mixer.CreateVoice(Pcm(1, 48000), nullptr);
    const auto bytes = Pcm16({16384, -8192, 4096});
    EXPECT_FALSE(Submit(voice, {}));              // 0 bytes
    EXPECT_FALSE(Submit(voice, {1, 2, 3}));       // not whole frames
    ASSERT_TRUE(Submit(voice, bytes));
    std::vector<std::uint8_t> reused = bytes;
    ASSERT_TRUE(Submit(voice, reused));
    std::fill(reused.begin(), reused.end(), 0);   // copied at submit: changing it later changes nothing
    EXPECT_EQ(Queued(voice), 2u);

    EXPECT_EQ(Render(mixer, 2), std::vector<float>(4, 0.0f));  // not started: silence
    voice->SetVolume(2.0f, 0);                                    // linear, not clamped
    voice->Start(0, 0);
    const std::vector<float> out = Render(mixer, 8);
    const std::vector<float> expected = {1.0f, 1.0f, -0.5f, -0.5f, 0.25f, 0.25f, 1.0f, 1.0f,
                                         -0.5f, -0.5f, 0.25f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(out, expected);
    EXPECT_EQ(Queued(voice), 0u);
    voice->DestroyVoice();
}

TEST(Mixer, StopKeepsThePositionAndFlushDropsQueuedBuffers) {
    C_Mixer mixer;
    IC_SourceVoice* voice = mixer.CreateVoice(Pcm(1, 48000), nullptr);
    ASSERT_TRUE(Submit(voice, Pcm16({1000, 2000, 3000, 4000})));
    ASSERT_TRUE(Submit(voice, Pcm16({5000})));
    voice->Start(0, 0);
    Render(mixer, 2);
    voice->Stop(0, 0);
    EXPECT_EQ(Render(mixer, 1)[0], 0.0f);
    voice->Start(0, 0);
    EXPECT_EQ(Render(mixer, 1)[0], 3000 / 32768.0f);  // resumes where it stopped

    voice->FlushSourceBuffers();  // started: the playing buffer stays, the next one goes
    EXPECT_EQ(Queued(voice), 1u);
    const std::vector<float> rest = Render(mixer, 3);
    EXPECT_EQ(rest[0], 4000 / 32768.0f);
    EXPECT_EQ(rest[2], 0.0f);

    ASSERT_TRUE(Submit(voice, Pcm16({7000, 8000})));
    voice->Stop(0, 0);
    voice->FlushSourceBuffers();  // stopped: everything goes
    EXPECT_EQ(Queued(voice), 0u);
    voice->DestroyVoice();
}

TEST(Mixer, ResamplesLinearlyToTheOutputRate) {
    C_Mixer mixer;
    IC_SourceVoice* voice = mixer.CreateVoice(Pcm(1, 24000), nullptr);
    ASSERT_TRUE(Submit(voice, Pcm16({0, 8192, 16384})));
    voice->Start(0, 0);
    const std::vector<float> out = Render(mixer, 7);
    const float expected[] = {0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.5f, 0.0f};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(out[i * 2], expected[i]) << i;
    voice->DestroyVoice();
}

TEST(Mixer, BufferStartCallbackQueuesTheNextBufferIntoTheSamePass) {
    C_Mixer mixer;
    QueueingCallback callback;
    IC_SourceVoice* voice = mixer.CreateVoice(Pcm(1, 48000), &callback);
    callback.voice = voice;
    callback.blocks = {Pcm16({200, 300}), Pcm16({400})};
    int first_context = 0;
    ASSERT_TRUE(Submit(voice, Pcm16({100}), &first_context));

    EXPECT_TRUE(Render(mixer, 1)[0] == 0.0f && callback.started.empty());  // nothing before Start
    voice->Start(0, 0);
    const std::vector<float> out = Render(mixer, 5);
    const float expected[] = {100, 200, 300, 400, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i * 2], expected[i] / 32768.0f) << i;
    ASSERT_EQ(callback.started.size(), 3u);  // the first buffer after Start included
    EXPECT_EQ(callback.started[0], &first_context);

    // A buffer dropped by a flush before it began never reports its start.
    ASSERT_TRUE(Submit(voice, Pcm16({1})));
    voice->Stop(0, 0);
    voice->FlushSourceBuffers();
    voice->Start(0, 0);
    Render(mixer, 4);
    EXPECT_EQ(callback.started.size(), 3u);
    voice->DestroyVoice();
}

TEST(Mixer, DestroyVoiceWaitsForTheCallbackInFlight) {
    struct BlockingCallback final : IC_VoiceCallback {
        std::atomic<bool> entered{false};
        std::atomic<bool> release{false};
        std::atomic<int> calls{0};
        void OnBufferStart(void*) override {
            ++calls;
            entered = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } callback;
    C_Mixer mixer;
    IC_SourceVoice* voice = mixer.CreateVoice(Pcm(1, 48000), &callback);
    ASSERT_TRUE(Submit(voice, Pcm16({1, 2})));
    ASSERT_TRUE(Submit(voice, Pcm16({3, 4})));
    voice->Start(0, 0);

    std::thread audio([&] { Render(mixer, 8); });
    while (!callback.entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Voice calls do not wait for the pass that is running the callback.
    voice->SetVolume(0.5f, 0);
    EXPECT_EQ(Queued(voice), 2u);

    // On a loaded machine the destroyer may not run for a while: the wait below
    // starts once it is about to destroy, so that the callback is released after it.
    std::atomic<bool> destroying{false};
    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
        destroying = true;
        voice->DestroyVoice();
        destroyed = true;
    });
    while (!destroying) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(destroyed);
    callback.release = true;
    destroyer.join();
    audio.join();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(callback.calls, 1);  // the second buffer's start never ran: the voice was being destroyed
    Render(mixer, 8);
    EXPECT_EQ(callback.calls, 1);
}

// A source of any layout plays on the front pair: the front speakers as they are,
// the centre and each surround 3 dB down, a back centre 3 dB down on either side,
// the LFE left out; each side then scaled so that its weights sum to 1. Each
// channel of the source sounds alone in a frame of its own, then all at full scale
// together.
TEST(Mixer, SourcesOfMoreChannelsFoldDownOntoTheFrontPairByTheirLayout) {
    struct Case {
        std::uint16_t channels;
        eChannelOrder order;
        float left[8];
        float right[8];
    };
    constexpr auto W = eChannelOrder::WAVE;
    constexpr auto V = eChannelOrder::VORBIS;
    const Case cases[] = {
        {1, W, {1}, {1}},
        {1, V, {1}, {1}},
        {2, W, {1, 0}, {0, 1}},
        {2, V, {1, 0}, {0, 1}},
        // L C R
        {3, V, {0.5858f, 0.4142f, 0}, {0, 0.4142f, 0.5858f}},
        // L R LFE
        {3, W, {1, 0, 0}, {0, 1, 0}},
        // L R BL BR, the same in both
        {4, V, {0.5858f, 0, 0.4142f, 0}, {0, 0.5858f, 0, 0.4142f}},
        {4, W, {0.5858f, 0, 0.4142f, 0}, {0, 0.5858f, 0, 0.4142f}},
        // L C R BL BR
        {5, V, {0.4142f, 0.2929f, 0, 0.2929f, 0}, {0, 0.2929f, 0.4142f, 0, 0.2929f}},
        // L R LFE BL BR
        {5, W, {0.5858f, 0, 0, 0.4142f, 0}, {0, 0.5858f, 0, 0, 0.4142f}},
        // L C R BL BR LFE
        {6, V, {0.4142f, 0.2929f, 0, 0.2929f, 0, 0}, {0, 0.2929f, 0.4142f, 0, 0.2929f, 0}},
        // L R C LFE BL BR
        {6, W, {0.4142f, 0, 0.2929f, 0, 0.2929f, 0}, {0, 0.4142f, 0.2929f, 0, 0, 0.2929f}},
        // L C R SL SR BC LFE
        {7, V, {0.3431f, 0.2426f, 0, 0.2426f, 0, 0.1716f, 0}, {0, 0.2426f, 0.3431f, 0, 0.2426f, 0.1716f, 0}},
        // L R C LFE BC SL SR
        {7, W, {0.3431f, 0, 0.2426f, 0, 0.1716f, 0.2426f, 0}, {0, 0.3431f, 0.2426f, 0, 0.1716f, 0, 0.2426f}},
        // L C R SL SR BL BR LFE
        {8, V, {0.3204f, 0.2265f, 0, 0.2265f, 0, 0.2265f, 0, 0}, {0, 0.2265f, 0.3204f, 0, 0.2265f, 0, 0.2265f, 0}},
        // L R C LFE BL BR SL SR
        {8, W, {0.3204f, 0, 0.2265f, 0, 0.2265f, 0, 0.2265f, 0}, {0, 0.3204f, 0.2265f, 0, 0, 0.2265f, 0, 0.2265f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + (c.order == W ? " channels, WAV order" : " channels, Vorbis order"));
        // Frame f holds half scale in channel f alone; the last frame full scale in all.
        std::vector<std::int16_t> samples;
        for (std::uint16_t f = 0; f < c.channels; ++f)
            for (std::uint16_t ch = 0; ch < c.channels; ++ch) samples.push_back(ch == f ? 16384 : 0);
        for (std::uint16_t ch = 0; ch < c.channels; ++ch) samples.push_back(-32768);
        C_Mixer mixer;
        IC_SourceVoice* voice = mixer.CreateVoice(Pcm(c.channels, 48000, 16, kFormatPcm, c.order), nullptr);
        ASSERT_NE(voice, nullptr);
        ASSERT_TRUE(Submit(voice, Pcm16(samples)));
        voice->Start(0, 0);
        const std::vector<float> out = Render(mixer, c.channels + 2u);
        for (std::uint16_t ch = 0; ch < c.channels; ++ch) {
            EXPECT_NEAR(out[2 * ch], 0.5f * c.left[ch], 1e-4) << "channel " << ch << " to the left";
            EXPECT_NEAR(out[2 * ch + 1], 0.5f * c.right[ch], 1e-4) << "channel " << ch << " to the right";
        }
        EXPECT_NEAR(out[2 * c.channels], -1.0f, 1e-6);  // full scale, and no further
        EXPECT_NEAR(out[2 * c.channels + 1], -1.0f, 1e-6);
        EXPECT_EQ(out[2 * c.channels + 2], 0.0f);
        voice->DestroyVoice();
    }
}

TEST(Mixer, FoldedDownSourcesResampleAndPlayOnAMonoOutput) {
    // Front left, then the centre, at half scale: L C R BL BR LFE at half the output rate.
    const auto bytes = Pcm16({16384, 0, 0, 0, 0, 0, 0, 16384, 0, 0, 0, 0});
    const S_WaveFormat format = Pcm(6, 24000, 16, kFormatPcm, eChannelOrder::VORBIS);
    const float front = 0.5f * 0.4142f;
    const float centre = 0.5f * 0.2929f;
    struct Case {
        std::uint32_t output_channels;
        std::vector<float> expected;  // three output frames
    };
    const Case cases[] = {
        {2, {front, 0, (front + centre) / 2, centre / 2, centre, centre}},
        {1, {front / 2, (front / 2 + centre) / 2, centre}},  // the pair's two sides averaged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.output_channels) + " output channels");
        C_Mixer mixer;
        IC_SourceVoice* voice = mixer.CreateVoice(format, nullptr);
        ASSERT_NE(voice, nullptr);
        ASSERT_TRUE(Submit(voice, bytes));
        voice->Start(0, 0);
        std::vector<float> out(3 * c.output_channels, 99.0f);
        mixer.Render(out.data(), 3, c.output_channels, 48000);
        for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-4) << i;
        voice->DestroyVoice();
    }
}
