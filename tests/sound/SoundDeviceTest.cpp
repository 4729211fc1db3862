#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "SoundFixture.h"
#include "engine/resource/sound/SoundManager.h"
#include "tools/wav/WavWriter.h"

using namespace Orvin::Resource::SoundManager;

namespace {

// The disk driver writes the device's output to a file: the whole path from a
// play request to the device is observable.
class DiskDeviceTest : public SoundFixture {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        m_previous_driver = driver != nullptr ? driver : "";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);  // replaced with a file in the test folder below
        SoundFixture::SetUp();
    }
    void TearDown() override {
        SoundFixture::TearDown();
        setenv("SDL_AUDIODRIVER", m_previous_driver.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
    }
    Platform::Audio::eOutput Output() const override { return Platform::Audio::eOutput::DEVICE; }
    std::string m_previous_driver;
};

}  // namespace

TEST_F(DiskDeviceTest, DevicePlaysTheSoundsSamples) {
    // The fixture started the sound manager already; start it again with the
    // output file in the test folder.
    ShutdownSound();
    const std::string output = (m_temp->Path() / "out.raw").string();
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    InitializeSound();
    if (g_mastering_voice == nullptr) GTEST_SKIP() << "no disk audio driver in this SDL";
    const std::uint32_t rate = g_xaudio2->GetOutputSampleRate();
    const std::uint32_t channels = g_xaudio2->GetOutputChannels();
    ASSERT_GT(rate, 0u);
    ASSERT_EQ(channels, 2u);

    std::vector<std::int16_t> samples;
    for (int i = 0; i < 4000; ++i) samples.push_back(static_cast<std::int16_t>((i * 7919) % 30000 - 15000));
    Write("fx.wav", DataKit::MakeWav16(samples, 2, rate));
    auto sound = LoadWaveSound("fx");
    ASSERT_TRUE(sound);
    PlaySoundHandle(sound);
    UpdateSounds();
    const auto* base = static_cast<C_SoundHandleBase*>(sound.Get());
    for (int i = 0; i < 200 && base->GetPlayState() != PLAY_STATE_STOPPED; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        UpdateSounds();
    }
    EXPECT_EQ(base->GetPlayState(), PLAY_STATE_STOPPED);
    sound.Reset();
    ShutdownSound();  // closes the device: the file is complete

    std::ifstream in(output, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> written(raw.size() / sizeof(float));
    std::memcpy(written.data(), raw.data(), written.size() * sizeof(float));
    const std::vector<float> expected = ToFloat(samples);
    auto at = std::search(written.begin(), written.end(), expected.begin(), expected.end());
    EXPECT_NE(at, written.end()) << "the samples are not in the device's output of " << written.size() << " floats";
    InitializeSound();  // the fixture shuts it down
}
