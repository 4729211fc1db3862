#pragma once

#include <cstdint>
#include <list>

#include "engine/memory/Allocator.h"
#include "engine/utility/SharedPtr.h"
#include "platform/audio/AudioTypes.h"

namespace Orvin::Resource::SoundManager {

enum ePlayState : std::int32_t {
    PLAY_STATE_STARTED = 0,            // the voice was started in this frame's update
    PLAY_STATE_START_REQUESTED = 1,    // start from the beginning at the next update
    PLAY_STATE_PLAYING = 2,
    PLAY_STATE_STOPPED = 3,            // also the state of a new handle
    PLAY_STATE_STOP_REQUESTED = 4,     // stop at the next update
    PLAY_STATE_RESTART_REQUESTED = 5,  // play requested while playing
};

// A loaded sound as its owners hold it.
class IC_SoundHandle {
public:
    virtual ~IC_SoundHandle() = default;
};

// The sounds the per-frame update visits, in the order they were first played.
// Not owning: a handle takes itself off when it is destroyed.
using C_SoundList = std::list<IC_SoundHandle*, Memory::C_Allocator<IC_SoundHandle*>>;

class C_SoundHandleBase;
void PlaySoundHandle(const Utility::C_SharedPtr<IC_SoundHandle>& handle);

// What every sound shares: its voice and format, the play state advanced by the
// per-frame update, the volume and the fade counted in frames. Main thread only.
class C_SoundHandleBase : public IC_SoundHandle {
public:
    ~C_SoundHandleBase() override;

    // Back to the beginning, ready to start.
    virtual void Rewind() = 0;
    // One frame's step of the play state, the same table for every kind of
    // sound; the kinds differ only in how they start and when they finish.
    virtual void Update();

    // Sets the voice's volume at once; also the start of a later fade.
    void SetVolume(float volume);
    // Fades from the current volume to target over frames updates while playing.
    void SetVolumeFade(float target, std::int32_t frames);
    // Stop at the next update, whatever the state.
    void RequestStop();

    ePlayState GetPlayState() const { return m_play_state; }
    float GetVolume() const { return m_volume; }
    bool IsFading() const { return m_is_fading; }

protected:
    C_SoundHandleBase() = default;

    // Starts the voice from the beginning of the sound.
    virtual void StartVoice() = 0;
    // Whether a playing sound has come to its end by itself.
    virtual bool HasFinished() = 0;

    // One fade step, while a fade runs.
    void UpdateFade();

    C_SoundList* m_active_list = nullptr;
    Platform::Audio::IC_SourceVoice* m_source_voice = nullptr;
    Platform::Audio::S_WaveFormat m_format{};
    ePlayState m_play_state = PLAY_STATE_STOPPED;
    float m_volume = 1.0f;
    float m_fade_target = 1.0f;
    std::int32_t m_fade_count = 0;
    std::int32_t m_fade_length = 0;
    bool m_is_fading = false;

    friend void PlaySoundHandle(const Utility::C_SharedPtr<IC_SoundHandle>& handle);
};

}  // namespace Orvin::Resource::SoundManager
