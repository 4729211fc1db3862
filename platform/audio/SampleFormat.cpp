/*
 * Decides which wave formats can be played and turns one stored little-endian sample into a float;
 * ReadSample checks nothing itself and takes any PCM width other than 8, 16 or 24 as 32 bits.
 */
#include "platform/audio/SampleFormat.h"

#include <cstring>

#include "platform/audio/ChannelMix.h"

namespace Platform::Audio {

bool IsPlayableFormat(const S_WaveFormat& format) {
    const std::uint16_t bits = format.m_bits_per_sample;
    if (format.m_format_tag == kFormatPcm) {
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    } else if (format.m_format_tag == kFormatFloat) {
        if (bits != 32) return false;
    } else {
        return false;
    }
    S_StereoDownmix downmix;
    if (!GetStereoDownmix(format.m_channels, format.m_channel_order, &downmix)) return false;
    // Samples must be packed without padding: 6 channels of 16 bits need a block align of 12.
    if (format.m_block_align != format.m_channels * (bits / 8)) return false;
    return format.m_samples_per_second >= kMinimumSampleRate && format.m_samples_per_second <= kMaximumSampleRate;
}

float ReadSample(const std::uint8_t* p, std::uint16_t format_tag, std::uint16_t bits_per_sample) {
    if (format_tag == kFormatFloat) {
        float value;
        std::memcpy(&value, p, sizeof(value));
        return value;
    }
    switch (bits_per_sample) {
        case 8:
            // Unsigned with its middle at 128: 0 gives -1, 128 gives 0.
            return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16: {
            const auto v = static_cast<std::int16_t>(p[0] | (p[1] << 8));
            return static_cast<float>(v) / 32768.0f;
        }
        case 24: {
            std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
            // Extends the sign: 0xFFFFFF is 16777215, less 16777216 gives -1.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        default: {
            // The top byte is cast before the shift to keep it out of an int's sign bit; the
            // division runs in double because a float cannot hold all 32 bits.
            const std::uint32_t u = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
            return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(u)) / 2147483648.0);
        }
    }
}

}  // namespace Platform::Audio
