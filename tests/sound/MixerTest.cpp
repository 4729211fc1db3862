#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/SampleFormat.h"

using namespace Platform::Audio;

namespace {

S_WaveFormat Pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits = 16, std::uint16_t tag = kFormatPcm) {
    S_WaveFormat f;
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
        {Pcm(0, 48000), false},     {Pcm(3, 48000), false},     {Pcm(2, 999), false},
        {Pcm(2, 200001), false},    {bad_align, false},
    };
    C_Mixer mixer;
    for (const Case& c : cases) {
        C_MixerVoice* voice = mixer.CreateVoice(c.format, nullptr);
        EXPECT_EQ(voice != nullptr, c.playable) << c.format.m_channels << " ch, " << c.format.m_bits_per_sample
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
