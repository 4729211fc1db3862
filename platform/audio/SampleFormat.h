#pragma once

#include <cstdint>

#include "platform/audio/AudioTypes.h"

namespace Platform::Audio {

// True for the formats a source voice plays: PCM of 8 (unsigned), 16, 24 or 32
// bits or 32-bit float; 1 to kMaximumSourceChannels channels in a known order;
// block align = channels x bytes per sample; a rate within the accepted range.
bool IsPlayableFormat(const S_WaveFormat& format);

// One sample of the format at p as a float, full scale -1..1.
float ReadSample(const std::uint8_t* p, std::uint16_t format_tag, std::uint16_t bits_per_sample);

}  // namespace Platform::Audio
