/*
 * Brings audio output up and down and drives the sounds being played. PlaySoundHandle sets a
 * request state and puts the handle on its list; UpdateSounds then steps the listed handles and
 * drops those that have stopped. The shared list is created only after both engine and mastering
 * voice, so without output the update does nothing.
 */
#include "engine/resource/sound/SoundManager.h"

#include <algorithm>
#include <cstdio>

#include "engine/utility/DebugPrint.h"
#include "platform/audio/AudioEngine.h"

namespace Orvin::Resource::SoundManager {

Platform::Audio::IC_AudioEngine* g_xaudio2 = nullptr;
Platform::Audio::IC_MasteringVoice* g_mastering_voice = nullptr;
C_SoundList* g_sound_list = nullptr;

namespace {

// Said once, at start-up, so that the sounds that then cannot load are not taken
// for broken data.
void ReportNoOutput(const char* reason) {
    DebugPrint("no audio device (%s); the game plays without sound\n", reason);
}

}  // namespace

void InitializeSound() {
    Platform::Audio::IC_AudioEngine* engine = nullptr;
    if (Platform::Audio::CreateAudioEngine(&engine)) g_xaudio2 = engine;
    if (g_xaudio2 == nullptr) {
        ReportNoOutput("no audio engine");
        return;
    }
    Platform::Audio::IC_MasteringVoice* mastering = nullptr;
    if (!g_xaudio2->CreateMasteringVoice(&mastering, Platform::Audio::kDefaultChannels,
                                         Platform::Audio::kDefaultSampleRate, 0, 0)) {
        // The engine stays set on this path, which is why HasAudioOutput tests the mastering voice
        // as well.
        ReportNoOutput(g_xaudio2->GetOutputFailure());
        return;
    }
    g_mastering_voice = mastering;
    g_sound_list = Memory::NewInPool<C_SoundList>();
}

void ShutdownSound() {
    if (g_sound_list != nullptr) {
        g_sound_list->clear();
        // Built in pool memory, so it is destroyed by hand before its block is freed; the handles
        // it pointed to are not deleted.
        g_sound_list->~C_SoundList();
        if (Memory::g_general_memory_pool != nullptr) Memory::g_general_memory_pool->Free(g_sound_list);
        g_sound_list = nullptr;
    }
    if (g_mastering_voice != nullptr) {
        g_mastering_voice->DestroyVoice();
        g_mastering_voice = nullptr;
    }
    if (g_xaudio2 != nullptr) {
        g_xaudio2->Release();
        g_xaudio2 = nullptr;
    }
}

bool HasAudioOutput() { return g_xaudio2 != nullptr && g_mastering_voice != nullptr; }

void UpdateSounds() {
    if (g_sound_list == nullptr) return;
    for (auto it = g_sound_list->begin(); it != g_sound_list->end();) {
        auto* handle = static_cast<C_SoundHandleBase*>(*it);
        handle->Update();
        if (handle->GetPlayState() == PLAY_STATE_STOPPED) {
            it = g_sound_list->erase(it);
        } else {
            ++it;
        }
    }
}

void PlaySoundHandle(const Utility::C_SharedPtr<IC_SoundHandle>& shared) {
    if (!shared) return;
    auto* handle = static_cast<C_SoundHandleBase*>(shared.Get());
    switch (handle->m_play_state) {
        case PLAY_STATE_PLAYING:
            handle->m_play_state = PLAY_STATE_RESTART_REQUESTED;
            break;
        case PLAY_STATE_STOPPED:
        case PLAY_STATE_STOP_REQUESTED:
            handle->m_play_state = PLAY_STATE_START_REQUESTED;
            break;
        // A start already pending or just made stands, so playing twice within a frame starts the
        // sound once.
        default:
            break;
    }
    C_SoundList* list = handle->m_active_list;
    if (list == nullptr) return;
    // A handle replayed before its requested stop was carried out is still listed; a second entry
    // would step it twice per update.
    if (std::find(list->begin(), list->end(), shared.Get()) == list->end()) list->push_back(shared.Get());
}

bool MakeSoundFileName(char (&buffer)[256], const char* path, const char* extension) {
    if (path == nullptr) return false;
    const int written = std::snprintf(buffer, sizeof(buffer), "%s%s", path, extension);
    // snprintf returns the full length without the terminator even when it cuts the text, so 255
    // characters fit and 256 are refused.
    return written >= 0 && static_cast<std::size_t>(written) < sizeof(buffer);
}

}  // namespace Orvin::Resource::SoundManager
