#include "platform/audio/ChannelMix.h"

namespace Platform::Audio {

namespace {

enum eSpeaker : std::uint8_t {
    FRONT_LEFT,
    FRONT_RIGHT,
    FRONT_CENTRE,
    LOW_FREQUENCY,
    BACK_LEFT,
    BACK_RIGHT,
    SIDE_LEFT,
    SIDE_RIGHT,
    BACK_CENTRE,
};

// The usual fold-down onto a stereo pair: the front pair as it is, the centre and
// every surround 3 dB down, the back centre 3 dB down on each side of the pair
// it sits between (so 6 dB down in each speaker). The LFE channel is left out, as
// fold-downs usually do: it is the low band meant for a subwoofer, which the full
// range channels already carry in their own bass.
constexpr float kMinus3dB = 0.70710678f;
struct S_SpeakerWeights {
    float m_left;
    float m_right;
};
constexpr S_SpeakerWeights kSpeakerWeights[] = {
    {1.0f, 0.0f},                    // front left
    {0.0f, 1.0f},                    // front right
    {kMinus3dB, kMinus3dB},          // front centre
    {0.0f, 0.0f},                    // LFE
    {kMinus3dB, 0.0f},               // back left
    {0.0f, kMinus3dB},               // back right
    {kMinus3dB, 0.0f},               // side left
    {0.0f, kMinus3dB},               // side right
    {kMinus3dB * kMinus3dB, kMinus3dB * kMinus3dB},  // back centre
};

struct S_Layout {
    std::uint16_t m_channels;
    eSpeaker m_speakers[kMaximumSourceChannels];
};

// WAV's usual layouts; their channels come in the order of the speakers'
// position bits (front left, right, centre, LFE, backs, back centre, sides).
constexpr S_Layout kWaveLayouts[] = {
    {1, {FRONT_CENTRE}},
    {2, {FRONT_LEFT, FRONT_RIGHT}},
    {3, {FRONT_LEFT, FRONT_RIGHT, LOW_FREQUENCY}},
    {4, {FRONT_LEFT, FRONT_RIGHT, BACK_LEFT, BACK_RIGHT}},
    {5, {FRONT_LEFT, FRONT_RIGHT, LOW_FREQUENCY, BACK_LEFT, BACK_RIGHT}},
    {6, {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTRE, LOW_FREQUENCY, BACK_LEFT, BACK_RIGHT}},
    {7, {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTRE, LOW_FREQUENCY, BACK_CENTRE, SIDE_LEFT, SIDE_RIGHT}},
    {8, {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTRE, LOW_FREQUENCY, BACK_LEFT, BACK_RIGHT, SIDE_LEFT, SIDE_RIGHT}},
};

// Vorbis's fixed layouts for 1 to 8 channels.
constexpr S_Layout kVorbisLayouts[] = {
    {1, {FRONT_CENTRE}},
    {2, {FRONT_LEFT, FRONT_RIGHT}},
    {3, {FRONT_LEFT, FRONT_CENTRE, FRONT_RIGHT}},
    {4, {FRONT_LEFT, FRONT_RIGHT, BACK_LEFT, BACK_RIGHT}},
    {5, {FRONT_LEFT, FRONT_CENTRE, FRONT_RIGHT, BACK_LEFT, BACK_RIGHT}},
    {6, {FRONT_LEFT, FRONT_CENTRE, FRONT_RIGHT, BACK_LEFT, BACK_RIGHT, LOW_FREQUENCY}},
    {7, {FRONT_LEFT, FRONT_CENTRE, FRONT_RIGHT, SIDE_LEFT, SIDE_RIGHT, BACK_CENTRE, LOW_FREQUENCY}},
    {8, {FRONT_LEFT, FRONT_CENTRE, FRONT_RIGHT, SIDE_LEFT, SIDE_RIGHT, BACK_LEFT, BACK_RIGHT, LOW_FREQUENCY}},
};

const S_Layout* FindLayout(std::uint16_t channels, eChannelOrder order) {
    if (channels == 0 || channels > kMaximumSourceChannels) return nullptr;
    switch (order) {
        case eChannelOrder::WAVE:
            return &kWaveLayouts[channels - 1];
        case eChannelOrder::VORBIS:
            return &kVorbisLayouts[channels - 1];
    }
    return nullptr;
}

}  // namespace

bool GetStereoDownmix(std::uint16_t channels, eChannelOrder order, S_StereoDownmix* downmix) {
    const S_Layout* layout = FindLayout(channels, order);
    if (layout == nullptr) return false;
    *downmix = {};
    float left_sum = 0.0f;
    float right_sum = 0.0f;
    for (std::uint16_t c = 0; c < channels; ++c) {
        const S_SpeakerWeights& weights = kSpeakerWeights[layout->m_speakers[c]];
        downmix->m_left[c] = weights.m_left;
        downmix->m_right[c] = weights.m_right;
        left_sum += weights.m_left;
        right_sum += weights.m_right;
    }
    // Each side's weights sum to 1: a source at full scale in every channel at
    // once reaches full scale and no further, so one voice alone never clips (the
    // device clamps what passes it), at the price of playing quieter than the same
    // piece mixed for stereo (the front pair of 5.1 7.7 dB down). A quieter piece
    // is the lesser fault: clipping distorts every loud passage, and the scripts
    // set the music's volume anyway.
    for (std::uint16_t c = 0; c < channels; ++c) {
        downmix->m_left[c] /= left_sum;
        downmix->m_right[c] /= right_sum;
    }
    return true;
}

}  // namespace Platform::Audio
