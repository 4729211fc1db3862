/*
 * Runs a render thread against a main thread that loads, plays, stops, fades and drops sounds at
 * random, to show that the two can overlap. They share the fixture's audio engine, an atomic stop
 * flag and an atomic pass counter, while the handles are touched by the main thread alone. The
 * rendered samples are not checked: the test asks only that it finishes, that at least one pass
 * ran and that no sound stays active.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "SoundFixture.h"
#include "engine/resource/sound/SoundManager.h"
#include "tools/ogg/OggWriter.h"
#include "tools/wav/WavWriter.h"

using namespace Orvin::Resource::SoundManager;
using Orvin::Utility::C_SharedPtr;

using SoundStressTest = SoundFixture;

// The audio thread refills streams while the main thread restarts, stops,
// destroys and reloads them. Run it under ThreadSanitizer to see the races.
TEST_F(SoundStressTest, StreamsSurviveRestartsStopsAndTeardownsDuringRefills) {
    std::vector<std::int16_t> tone;
    for (int i = 0; i < 6000 * 2; ++i) tone.push_back(static_cast<std::int16_t>(8000 * std::sin(i * 0.03)));
    Write("music.ogg", DataKit::MakeOggVorbis(tone, 2, kRate));
    Write("fx.wav", DataKit::MakeWav16(std::vector<std::int16_t>(2000, 500), 2, kRate));

    std::atomic<bool> running{true};
    std::atomic<long> passes{0};
    // Small passes: many buffer starts, and so many refills, per main-thread step.
    std::thread audio([&] {
        std::vector<float> out(64 * 2);
        while (running) {
            g_xaudio2->RenderFrames(out.data(), 64);
            ++passes;
        }
    });

    // The fixed seed repeats the same operations on each run, so only the interleaving of the
    // threads varies.
    std::mt19937 random(12345);
    std::vector<C_SharedPtr<IC_SoundHandle>> sounds(6);
    for (int step = 0; step < 3000; ++step) {
        auto& sound = sounds[random() % sounds.size()];
        switch (random() % 6) {
            case 0:
                // Assigning drops the slot's earlier sound, which may still be playing. The last
                // argument runs from 900 to 3899, inside the 6000 frames of the tone.
                sound = (random() % 3 == 0) ? LoadWaveSound("fx") : LoadOggSoundStream("music", 100, 900 + random() % 3000);
                break;
            case 1:
            case 2:
                // The slot may be empty here and goes in unchecked, so the test relies on
                // PlaySoundHandle accepting an empty handle.
                PlaySoundHandle(sound);
                break;
            case 3:
                if (sound) static_cast<C_SoundHandleBase*>(sound.Get())->RequestStop();
                break;
            case 4:
                sound.Reset();
                break;
            default:
                if (sound) static_cast<C_SoundHandleBase*>(sound.Get())->SetVolumeFade(0.5f, 3);
                break;
        }
        UpdateSounds();
        if (step % 64 == 0) std::this_thread::yield();
    }
    // The last handles go while the audio thread still renders, so this teardown overlaps with it
    // too. The join must follow the cleared flag, or it would wait forever.
    sounds.clear();
    running = false;
    audio.join();
    EXPECT_GT(passes.load(), 0);
    EXPECT_EQ(ActiveCount(), 0u);
}
