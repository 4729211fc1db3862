#pragma once

#include <cstdint>

#include "engine/resource/sound/SoundHandle.h"
#include "engine/utility/SharedPtr.h"
#include "platform/audio/AudioTypes.h"

namespace Orvin::Resource::SoundManager {

// The audio engine, or null when it could not be made.
extern Platform::Audio::IC_AudioEngine* g_xaudio2;
// The mastering voice, or null when no output could be opened.
extern Platform::Audio::IC_MasteringVoice* g_mastering_voice;
// The active sounds; null when start-up failed.
extern C_SoundList* g_sound_list;

// Engine start-up: audio engine, mastering voice and the active list. Without
// them the run is silent: every load gives an empty handle, and one line on the
// debug output says so, with the driver's reason.
void InitializeSound();
// Engine shutdown, after every sound handle is gone.
void ShutdownSound();
// Once per frame: advances every active sound; the stopped ones leave the list.
void UpdateSounds();

// True while there is an output to play on (engine and mastering voice).
bool HasAudioOutput();

// What a load came to. Without an output the file is still read and checked,
// so that a file that would fail anyway is told apart from a silent run.
enum class eLoadResult {
    LOADED,     // a handle that plays
    NO_OUTPUT,  // the file is good, but there is no audio device to play it on
    FAILED,     // the file is missing or damaged, or no voice plays its format
};

// Stores a load's result where the caller asked for it.
inline void SetLoadResult(eLoadResult* result, eLoadResult value) {
    if (result != nullptr) *result = value;
}

// The sound path + ".wav", or an empty handle.
Utility::C_SharedPtr<IC_SoundHandle> LoadWaveSound(const char* path, eLoadResult* result = nullptr);
// The Ogg Vorbis stream path + ".ogg" looping between the sample positions, or
// an empty handle. A loop end of 0 or less is the end of the data.
Utility::C_SharedPtr<IC_SoundHandle> LoadOggSoundStream(const char* path, std::int32_t loop_start,
                                                        std::int32_t loop_end, eLoadResult* result = nullptr);

// Builds "path" + extension into a buffer of 256 characters; false when it does
// not fit.
bool MakeSoundFileName(char (&buffer)[256], const char* path, const char* extension);

}  // namespace Orvin::Resource::SoundManager
