#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/AudioTypes.h"
#include "platform/audio/ChannelMix.h"

namespace Platform::Audio {

class C_Mixer;

// A source voice of the mixer. Its queue and play state sit behind a lock of its
// own that no call holds for long and that the mixer releases before it runs the
// callback, so a caller holding a lock the callback takes never deadlocks.
class C_MixerVoice final : public IC_SourceVoice {
public:
    C_MixerVoice(C_Mixer& mixer, const S_WaveFormat& format, IC_VoiceCallback* callback);

    bool Start(std::uint32_t flags, std::uint32_t operation_set) override;
    bool Stop(std::uint32_t flags, std::uint32_t operation_set) override;
    bool SubmitSourceBuffer(const S_AudioBuffer* buffer, const void* buffer_wma) override;
    bool FlushSourceBuffers() override;
    void GetState(S_VoiceState* state) override;
    bool SetVolume(float volume, std::uint32_t operation_set) override;
    void DestroyVoice() override;

    // Mixer side (the thread that renders).
    void Pin();
    void Unpin();
    // Adds this voice's next frames into out; fires the buffer-start callbacks.
    void Mix(float* out, std::uint32_t frames, std::uint32_t channels, std::uint32_t rate);
    // Ends the voice without waiting (the engine's release, nothing renders then).
    void Discard();

private:
    struct S_Slot {
        std::vector<std::uint8_t> m_bytes;
        std::uint32_t m_frames = 0;
        void* m_context = nullptr;
        bool m_begun = false;
    };

    S_Slot& Head() { return m_slots[m_head]; }
    void PopHead();
    // The sample of channel c at frame f of the slot, reading the next queued
    // buffer past the end (held at the last frame when there is none).
    float SampleAt(std::uint32_t slot, std::uint32_t frame, std::uint32_t channel) const;
    // Adds the frame at the position, interpolated and at the voice's volume, to
    // one output frame: mono plays in both speakers, stereo mixes down to mono.
    void AddFrame(float* out, std::uint32_t channels) const;
    // The same for a source of more than two channels, folded down onto the front
    // pair by the weights of its layout.
    void AddDownmixedFrame(float* out, std::uint32_t channels) const;

    C_Mixer& m_mixer;
    const S_WaveFormat m_format;
    S_StereoDownmix m_downmix;
    IC_VoiceCallback* const m_callback;

    std::mutex m_mutex;
    std::condition_variable m_unpinned;
    S_Slot m_slots[kMaximumQueuedBuffers];
    std::uint32_t m_head = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_frame = 0;     // position in the head buffer, whole frames
    std::uint32_t m_fraction = 0;  // and the fraction of the next, in 1/2^32
    float m_volume = 1.0f;
    bool m_running = false;
    bool m_destroyed = false;
    int m_pins = 0;
};

// The mixer core: the live voices and one function that renders frames. Deterministic
// and independent of any device.
class C_Mixer {
public:
    C_Mixer() = default;
    ~C_Mixer();
    C_Mixer(const C_Mixer&) = delete;
    C_Mixer& operator=(const C_Mixer&) = delete;

    // Null when the format is not playable.
    C_MixerVoice* CreateVoice(const S_WaveFormat& format, IC_VoiceCallback* callback);
    // Renders frames of interleaved float at rate and channels into out, zeros
    // first. Called by one thread at a time; holds no lock while a callback runs.
    void Render(float* out, std::uint32_t frames, std::uint32_t channels, std::uint32_t rate);
    // Ends every voice still alive; nothing may be rendering.
    void DestroyAll();

private:
    friend class C_MixerVoice;
    void Remove(C_MixerVoice* voice);

    std::mutex m_list_mutex;
    std::vector<C_MixerVoice*> m_voices;
    // The voices of the running pass (render thread only); it grows only when
    // there are more voices than ever before.
    std::vector<C_MixerVoice*> m_pass;
};

}  // namespace Platform::Audio
