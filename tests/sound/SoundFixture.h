#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/memory/GeneralMemoryPool.h"
#include "engine/resource/sound/SoundManager.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/ChannelMix.h"
#include "support/TempFolder.h"
#include "tools/common/FileWrite.h"

// A live pool and sound manager over a pulled output (the test renders the mix
// itself), in a fresh working folder for the sound files.
class SoundFixture : public TempFolderFixture {
protected:
    static constexpr std::uint32_t kRate = 48000;

    void SetUp() override {
        TempFolderFixture::SetUp();
        Orvin::Memory::g_general_memory_pool = new Orvin::Memory::C_GeneralMemoryPool();
        Platform::Audio::SetOutput(Output(), kRate, 2);
        Orvin::Resource::SoundManager::InitializeSound();
    }
    void TearDown() override {
        Orvin::Resource::SoundManager::ShutdownSound();
        Platform::Audio::SetOutput(Platform::Audio::eOutput::DEVICE);
        Orvin::Memory::g_general_memory_pool->Release();
        Orvin::Memory::g_general_memory_pool = nullptr;
        TempFolderFixture::TearDown();
    }
    virtual Platform::Audio::eOutput Output() const { return Platform::Audio::eOutput::PULLED; }

    // The next frames of the mix, interleaved stereo.
    static std::vector<float> Render(std::uint32_t frames) {
        std::vector<float> out(frames * 2u);
        Orvin::Resource::SoundManager::g_xaudio2->RenderFrames(out.data(), frames);
        return out;
    }
    static std::size_t ActiveCount() {
        auto* list = Orvin::Resource::SoundManager::g_sound_list;
        return list != nullptr ? list->size() : 0;
    }
    static void Write(const std::string& name, const DataKit::Bytes& bytes) {
        ASSERT_TRUE(DataKit::WriteWholeFile(name, bytes));
    }
};

// Samples as the mixer renders them at full volume.
inline std::vector<float> ToFloat(const std::vector<std::int16_t>& samples) {
    std::vector<float> out;
    out.reserve(samples.size());
    for (std::int16_t s : samples) out.push_back(static_cast<float>(s) / 32768.0f);
    return out;
}

// Frames [from, to) of interleaved samples of more than two channels, folded onto
// the pair by the weights the mixer gives a source of that count in that order.
inline std::vector<float> FoldToStereo(const std::vector<std::int16_t>& samples, int channels,
                                       Platform::Audio::eChannelOrder order, int from, int to) {
    Platform::Audio::S_StereoDownmix downmix;
    EXPECT_TRUE(Platform::Audio::GetStereoDownmix(static_cast<std::uint16_t>(channels), order, &downmix));
    std::vector<float> out;
    for (int f = from; f < to; ++f) {
        float left = 0.0f;
        float right = 0.0f;
        for (int c = 0; c < channels; ++c) {
            const float sample = samples[static_cast<std::size_t>(f * channels + c)] / 32768.0f;
            left += sample * downmix.m_left[c];
            right += sample * downmix.m_right[c];
        }
        out.push_back(left);
        out.push_back(right);
    }
    return out;
}
