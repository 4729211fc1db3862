/*
 * Steps a sound through its play state once per update and carries out its volume fades. Requests
 * only record a state or a fade; the voice is started, faded or stopped when Update next runs,
 * with StartVoice and HasFinished supplied by the derived kind. SetVolume is the exception and
 * reaches an existing voice at once.
 */
#include "engine/resource/sound/SoundHandle.h"

#include <algorithm>

namespace Orvin::Resource::SoundManager {

// The list holds bare pointers, so the handle must leave it before its memory goes. A derived
// destructor that already destroyed the voice leaves null here.
C_SoundHandleBase::~C_SoundHandleBase() {
    if (m_active_list != nullptr) {
        auto found = std::find(m_active_list->begin(), m_active_list->end(), static_cast<IC_SoundHandle*>(this));
        if (found != m_active_list->end()) m_active_list->erase(found);
    }
    if (m_source_voice != nullptr) {
        m_source_voice->DestroyVoice();
        m_source_voice = nullptr;
    }
}

void C_SoundHandleBase::SetVolume(float volume) {
    if (m_source_voice != nullptr) m_source_voice->SetVolume(volume, 0);
    m_volume = volume;
}

void C_SoundHandleBase::SetVolumeFade(float target, std::int32_t frames) {
    m_fade_count = 0;
    m_fade_length = frames;
    m_fade_target = target;
    m_is_fading = true;
}

void C_SoundHandleBase::RequestStop() { m_play_state = PLAY_STATE_STOP_REQUESTED; }

void C_SoundHandleBase::Update() {
    switch (m_play_state) {
        case PLAY_STATE_STARTED:
            m_play_state = PLAY_STATE_PLAYING;
            break;
        case PLAY_STATE_START_REQUESTED:
            StartVoice();
            m_play_state = PLAY_STATE_STARTED;
            break;
        case PLAY_STATE_PLAYING:
            UpdateFade();
            if (HasFinished()) m_play_state = PLAY_STATE_STOP_REQUESTED;
            break;
        case PLAY_STATE_STOPPED:
            break;
        case PLAY_STATE_STOP_REQUESTED:
            m_source_voice->Stop(0, 0);
            m_play_state = PLAY_STATE_STOPPED;
            break;
        case PLAY_STATE_RESTART_REQUESTED:
            // One update later than a start from stopped, as scripts have always seen it.
            m_play_state = PLAY_STATE_START_REQUESTED;
            break;
    }
}

void C_SoundHandleBase::UpdateFade() {
    if (!m_is_fading) return;
    const std::int32_t length = m_fade_length;
    float volume;
    if (length > 0) {
        const std::int32_t c = std::max(0, std::min(m_fade_count, length));
        // m_volume stays the starting level until the fade ends. From 1.0 to 0.0 over 4 frames the
        // updates give 1.0, 0.75, 0.5, 0.25 and 0.0: five steps, since count 0 is one too.
        volume = static_cast<float>(static_cast<double>(m_volume) +
                                    (static_cast<double>(m_fade_target) - m_volume) * c / length);
    } else {
        // A fade over no frames reaches its target at once; a negative length
        // keeps the volume.
        volume = length == 0 ? m_fade_target : m_volume;
    }
    if (m_source_voice != nullptr) m_source_voice->SetVolume(volume, 0);
    ++m_fade_count;
    if (m_fade_count > length) {
        m_is_fading = false;
        m_volume = volume;
    }
}

}  // namespace Orvin::Resource::SoundManager
