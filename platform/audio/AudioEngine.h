#pragma once

#include <cstdint>

#include "platform/audio/AudioTypes.h"

namespace Platform::Audio {

// Where the mastering voices made from now on send the mix.
enum class eOutput {
    DEVICE,  // the default audio device; its thread pulls the mix
    PULLED,  // no device: whoever holds the engine pulls with RenderFrames
    NONE,    // no output at all: mastering voice creation fails
};

// Chooses the output of later mastering voices; a pulled output mixes at the
// given rate and channel count. The default is the device.
void SetOutput(eOutput output, std::uint32_t pulled_rate = 48000, std::uint32_t pulled_channels = 2);

// Makes an audio engine; false when it cannot be made.
bool CreateAudioEngine(IC_AudioEngine** engine);

}  // namespace Platform::Audio
