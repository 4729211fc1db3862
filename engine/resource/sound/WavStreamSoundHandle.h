#pragma once

#include <cstdint>

#include "engine/resource/sound/SoundHandle.h"
#include "engine/resource/sound/SoundManager.h"
#include "engine/utility/SharedPtr.h"

namespace Orvin::Resource::SoundManager {

// A RIFF WAVE sound effect: the whole sample block in memory, played once per start.
class C_WavStreamSoundHandle final : public C_SoundHandleBase {
public:
    C_WavStreamSoundHandle() = default;
    ~C_WavStreamSoundHandle() override;
    C_WavStreamSoundHandle(const C_WavStreamSoundHandle&) = delete;
    C_WavStreamSoundHandle& operator=(const C_WavStreamSoundHandle&) = delete;

    void Rewind() override;

    std::uint32_t GetPcmSize() const { return m_pcm_size; }
    const Platform::Audio::S_WaveFormat& GetFormat() const { return m_format; }

private:
    // Resubmits the whole sample block and starts.
    void StartVoice() override;
    // The block has played out.
    bool HasFinished() override;

    // Reads the format and, with_samples, the sample block; false when the file
    // is missing or not a RIFF WAVE with "fmt " and "data" chunks.
    bool ReadFile(const char* file_name, bool with_samples);

    friend Utility::C_SharedPtr<IC_SoundHandle> CreateWaveSoundHandle(const char* file_name, eLoadResult* result);

    std::uint8_t* m_pcm_data = nullptr;
    std::uint32_t m_pcm_size = 0;
};

Utility::C_SharedPtr<C_WavStreamSoundHandle> MakeWavStreamSoundHandle();

// Loads the WAV file (packs first, then the disk); an empty handle on failure
// and without an audio output.
Utility::C_SharedPtr<IC_SoundHandle> CreateWaveSoundHandle(const char* file_name, eLoadResult* result = nullptr);

}  // namespace Orvin::Resource::SoundManager
