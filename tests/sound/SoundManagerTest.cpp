/*
 * Drives sounds by hand, one update at a time, and checks their play state, the active list and
 * the rendered mix. A play request puts a handle on the list, UpdateSounds moves its state
 * forward, and Render consumes queued samples, so playback advances by exact frame counts and not
 * by the clock. A second fixture runs the loaders with no output, where they return empty handles
 * but still report whether the file itself was good.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundFixture.h"
#include "engine/resource/sound/SoundHandle.h"
#include "engine/resource/sound/SoundHandleOggStream.h"
#include "engine/resource/sound/SoundManager.h"
#include "engine/resource/sound/WavStreamSoundHandle.h"
#include "tools/ogg/OggWriter.h"
#include "tools/wav/WavWriter.h"

using namespace Orvin::Resource::SoundManager;
using Orvin::Utility::C_SharedPtr;

namespace {

// The raw pointer holds no reference, so it may be used only while the handle lives and is not
// empty.
C_SoundHandleBase* Base(const C_SharedPtr<IC_SoundHandle>& handle) {
    return static_cast<C_SoundHandleBase*>(handle.Get());
}

}  // namespace

using SoundManagerTest = SoundFixture;

TEST_F(SoundManagerTest, WavSoundGoesThroughItsStatesFrameByFrame) {
    // 100 frames; each frame below renders 60 of them.
    Write("beep.wav", DataKit::MakeWav16(std::vector<std::int16_t>(200, 1000), 2, kRate));
    C_SharedPtr<IC_SoundHandle> sound = LoadWaveSound("beep");
    ASSERT_TRUE(sound);
    EXPECT_EQ(Base(sound)->GetPlayState(), PLAY_STATE_STOPPED);
    EXPECT_EQ(ActiveCount(), 0u);

    PlaySoundHandle(sound);
    EXPECT_EQ(Base(sound)->GetPlayState(), PLAY_STATE_START_REQUESTED);
    EXPECT_EQ(ActiveCount(), 1u);

    struct Frame {
        ePlayState state;
        std::size_t listed;
    };
    const Frame frames[] = {
        {PLAY_STATE_STARTED, 1},         // started in this update
        {PLAY_STATE_PLAYING, 1},         // 40 frames still queued
        {PLAY_STATE_STOP_REQUESTED, 1},  // the buffer has played out
        {PLAY_STATE_STOPPED, 0},         // stopped and off the list
        {PLAY_STATE_STOPPED, 0},
    };
    int n = 0;
    for (const Frame& f : frames) {
        UpdateSounds();
        EXPECT_EQ(Base(sound)->GetPlayState(), f.state) << "frame " << n;
        EXPECT_EQ(ActiveCount(), f.listed) << "frame " << n;
        // Rendering follows the checks: the first call leaves 40 of the 100 frames, the second
        // drains them, and the third update then finds the buffer empty.
        Render(60);
        ++n;
    }
}

// Nothing is rendered here, so the 10000 frames of the file do not run out and the state changes
// come from requests and updates alone.
TEST_F(SoundManagerTest, PlayAndStopRequestsFollowThePlayState) {
    Write("long.wav", DataKit::MakeWav16(std::vector<std::int16_t>(20000, 1000), 2, kRate));
    C_SharedPtr<IC_SoundHandle> sound = LoadWaveSound("long");
    ASSERT_TRUE(sound);

    // A stop request off the list stays requested until a play turns it into a start.
    Base(sound)->RequestStop();
    EXPECT_EQ(Base(sound)->GetPlayState(), PLAY_STATE_STOP_REQUESTED);
    UpdateSounds();
    EXPECT_EQ(Base(sound)->GetPlayState(), PLAY_STATE_STOP_REQUESTED);
    EXPECT_EQ(ActiveCount(), 0u);
    PlaySoundHandle(sound);
    EXPECT_EQ(Base(sound)->GetPlayState(), PLAY_STATE_START_REQUESTED);

    UpdateSounds();
    UpdateSounds();
    ASSERT_EQ(Base(sound)->GetPlayState(), PLAY_STATE_PLAYING);

    // Two plays in one frame on a playing sound: one restart, one list entry.
    PlaySoundHandle(sound);
    PlaySoundHandle(sound);
    EXPECT_EQ(Base(sound)->GetPlayState(), PLAY_STATE_RESTART_REQUESTED);
    EXPECT_EQ(ActiveCount(), 1u);
    // A restart needs one update more than a first start, because it passes through
    // START_REQUESTED again.
    const ePlayState restart[] = {PLAY_STATE_START_REQUESTED, PLAY_STATE_STARTED, PLAY_STATE_PLAYING};
    for (ePlayState expected : restart) {
        UpdateSounds();
        EXPECT_EQ(Base(sound)->GetPlayState(), expected);
    }

    Base(sound)->RequestStop();
    UpdateSounds();
    EXPECT_EQ(Base(sound)->GetPlayState(), PLAY_STATE_STOPPED);
    EXPECT_EQ(ActiveCount(), 0u);

    // A handle destroyed while listed takes itself off.
    PlaySoundHandle(sound);
    EXPECT_EQ(ActiveCount(), 1u);
    // The list does not keep the sound alive. The update afterwards would reach a destroyed handle
    // if the entry were still there.
    sound.Reset();
    EXPECT_EQ(ActiveCount(), 0u);
    UpdateSounds();
}

TEST_F(SoundManagerTest, FadesStepOncePerPlayingFrame) {
    // A constant 0.5 makes each frame's volume visible in the mix.
    Write("tone.wav", DataKit::MakeWav16(std::vector<std::int16_t>(4000, 16384), 1, kRate));
    struct Case {
        std::int32_t length;
        float start, target;
        std::vector<float> volumes;  // one per update, the fade's last included
        float after;
    };
    // A fade of n frames takes n + 1 updates, since the first repeats the start volume: 61 values
    // here, with 0.5 at c = 30. They are computed in double and then narrowed; the mix is compared
    // exactly, so a different rounding would fail.
    std::vector<float> sixty;
    for (int c = 0; c <= 60; ++c) sixty.push_back(static_cast<float>(1.0 + (0.0 - 1.0) * c / 60));
    const Case cases[] = {
        {60, 1.0f, 0.0f, sixty, 0.0f},
        {0, 1.0f, 0.25f, {0.25f}, 0.25f},   // no frames: the target at once
        {-5, 0.5f, 1.0f, {0.5f}, 0.5f},     // negative: the volume stays
        {2, 0.0f, 1.0f, {0.0f, 0.5f, 1.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        C_SharedPtr<IC_SoundHandle> sound = LoadWaveSound("tone");
        ASSERT_TRUE(sound);
        Base(sound)->SetVolume(c.start);
        // The fade is given no start value; it begins from the volume set just before.
        Base(sound)->SetVolumeFade(c.target, c.length);
        PlaySoundHandle(sound);
        UpdateSounds();  // STARTED, then PLAYING: a fade waits until the sound plays
        UpdateSounds();
        ASSERT_EQ(Base(sound)->GetPlayState(), PLAY_STATE_PLAYING);
        // One frame is rendered per step, at most 63 of the 4000, so the sound cannot run out
        // during a fade.
        EXPECT_EQ(Render(1)[0], 0.5f * c.start) << c.length;
        for (std::size_t i = 0; i < c.volumes.size(); ++i) {
            EXPECT_TRUE(Base(sound)->IsFading()) << c.length << " step " << i;
            UpdateSounds();
            EXPECT_EQ(Render(1)[0], 0.5f * c.volumes[i]) << c.length << " step " << i;
        }
        EXPECT_FALSE(Base(sound)->IsFading()) << c.length;
        EXPECT_EQ(Base(sound)->GetVolume(), c.after) << c.length;
        UpdateSounds();
        EXPECT_EQ(Render(1)[0], 0.5f * c.after) << c.length;
    }
}

// The fixture's SetUp picks the output through the virtual Output(), so this override is enough to
// start the manager without one.
class NoDeviceTest : public SoundFixture {
protected:
    Platform::Audio::eOutput Output() const override { return Platform::Audio::eOutput::NONE; }
};

// Both files are well formed, so the empty handles come from the missing output and not from bad
// input.
TEST_F(NoDeviceTest, EveryLoadIsEmptyAndUpdatesDoNothing) {
    Write("beep.wav", DataKit::MakeWav16(std::vector<std::int16_t>(200, 1000), 2, kRate));
    Write("music.ogg", DataKit::MakeOggVorbis(std::vector<std::int16_t>(4000, 0), 2, kRate));
    EXPECT_EQ(g_mastering_voice, nullptr);
    EXPECT_EQ(g_sound_list, nullptr);
    C_SharedPtr<IC_SoundHandle> wav = LoadWaveSound("beep");
    C_SharedPtr<IC_SoundHandle> ogg = LoadOggSoundStream("music", 0, 0);
    EXPECT_FALSE(wav);
    EXPECT_FALSE(ogg);

    // Without even an audio engine the makers behind the loads refuse as the loads do.
    ShutdownSound();
    // TearDown shuts the manager down again after this, so a second shutdown has to be harmless.
    ASSERT_EQ(g_xaudio2, nullptr);
    EXPECT_FALSE(CreateWaveSoundHandle("beep.wav"));
    EXPECT_FALSE(CreateOggSoundHandle("music.ogg", 0, 0));
    // The handle is empty and the manager is down; both calls must return without needing either.
    PlaySoundHandle(wav);
    UpdateSounds();
}

TEST_F(NoDeviceTest, LoadsStillTellAGoodFileFromABrokenOne) {
    const std::vector<std::int16_t> samples(4000, 1000);
    Write("beep.wav", DataKit::MakeWav16(samples, 2, kRate));
    Write("music.ogg", DataKit::MakeOggVorbis(samples, 2, kRate));
    DataKit::Bytes cut = DataKit::MakeWav16(samples, 2, kRate);
    cut.resize(30);
    Write("cut.wav", cut);
    Write("noise.ogg", DataKit::Bytes(600, 0x5A));
    // 900 samples make 100 whole frames of nine channels, so the channel count is the one thing
    // wrong.
    Write("nine.wav", DataKit::MakeWav16(std::vector<std::int16_t>(900, 1000), 9, kRate));
    const std::string long_name(300, 'x');  // does not fit the file name buffer
    struct Case {
        const char* path;
        bool stream;
        eLoadResult expected;
    };
    // NO_OUTPUT is kept for files that could have been played. A broken or missing one gives
    // FAILED, although there is no output for it either.
    const Case cases[] = {
        {"beep", false, eLoadResult::NO_OUTPUT},
        {"music", true, eLoadResult::NO_OUTPUT},
        {"missing", false, eLoadResult::FAILED},
        {"missing", true, eLoadResult::FAILED},
        {"cut", false, eLoadResult::FAILED},     // no "fmt " chunk
        {"noise", true, eLoadResult::FAILED},    // not Ogg Vorbis
        {"nine", false, eLoadResult::FAILED},    // nine channels: no layout, no voice plays it
        {long_name.c_str(), false, eLoadResult::FAILED},
    };
    for (const Case& c : cases) {
        // Starts as a value no row expects, so a load that leaves it unwritten fails the check.
        eLoadResult result = eLoadResult::LOADED;
        const C_SharedPtr<IC_SoundHandle> sound =
            c.stream ? LoadOggSoundStream(c.path, 0, 0, &result) : LoadWaveSound(c.path, &result);
        EXPECT_FALSE(sound) << c.path;
        EXPECT_EQ(result, c.expected) << c.path;
    }
    EXPECT_EQ(ActiveCount(), 0u);
}
