#pragma once

#include <cstdint>

#include "platform/audio/AudioTypes.h"

namespace Platform::Audio {

// How much of each source channel goes to the left and to the right front
// speaker when a source of any layout plays on a stereo pair.
struct S_StereoDownmix {
    float m_left[kMaximumSourceChannels] = {};
    float m_right[kMaximumSourceChannels] = {};
};

// The weights for a source of the channel count in the order; false for a count
// without a known layout (0 or more than kMaximumSourceChannels) or an order
// that is neither of the known ones.
bool GetStereoDownmix(std::uint16_t channels, eChannelOrder order, S_StereoDownmix* downmix);

}  // namespace Platform::Audio
