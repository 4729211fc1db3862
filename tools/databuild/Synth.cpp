/*
 * Mixes synthesised notes into a stereo float buffer and turns the finished mix into 16-bit
 * samples. Note works out pitch, envelope and wave sample by sample and hands each result to Add,
 * which folds what runs past the end back into the loop. Levels are not limited while mixing;
 * Stereo16 and Mono16 find the peak and scale to it, leaving the buffer as it was.
 */
#include "tools/databuild/Synth.h"

#include <algorithm>
#include <cmath>

namespace DataBuild {

namespace {

constexpr double kTau = 6.283185307179586;

std::vector<std::int16_t> ToPcm(const std::vector<float>& samples, float scale) {
    std::vector<std::int16_t> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float v = std::clamp(samples[i] * scale, -1.0f, 1.0f);
        out[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    return out;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

}  // namespace

float Oscillator(eWave wave, double phase, C_Random& random) {
    const double f = phase - std::floor(phase);
    switch (wave) {
        case eWave::SINE:
            return static_cast<float>(std::sin(kTau * f));
        case eWave::SQUARE:
            return f < 0.5 ? 1.0f : -1.0f;
        case eWave::TRIANGLE:
            return static_cast<float>(f < 0.5 ? 4 * f - 1 : 3 - 4 * f);
        case eWave::SAW:
            return static_cast<float>(2 * f - 1);
        case eWave::NOISE:
            return random.Range(-1.0f, 1.0f);
    }
    return 0;
}

double NoteFrequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Clamping loop_start to frames keeps the loop length in Add from wrapping below zero.
C_MixBuffer::C_MixBuffer(std::size_t frames, std::size_t loop_start)
    : m_left(frames), m_right(frames), m_loop_start(std::min(loop_start, frames)), m_random(0x53594E54u) {}

// With 756000 frames and a loop from 151200, frame 756100 lands on 151300, so a tail from the end
// sounds under the loop's start, on the first pass too. An empty loop drops it.
void C_MixBuffer::Add(std::size_t frame, float left, float right) {
    const std::size_t length = m_left.size();
    if (frame >= length) {
        const std::size_t loop = length - m_loop_start;
        if (loop == 0) return;
        frame = m_loop_start + (frame - length) % loop;
    }
    m_left[frame] += left;
    m_right[frame] += right;
}

void C_MixBuffer::Note(const S_Note& n) {
    const auto first = static_cast<std::size_t>(std::lround(n.m_start * kSampleRate));
    const auto count = static_cast<std::size_t>(std::lround((n.m_length + n.m_release) * kSampleRate));
    // Equal-power panning: pan 0 gives each side 0.707 of the amplitude. Pan must stay within -1
    // to 1 for the square roots.
    const float left = n.m_amp * std::sqrt(0.5f * (1 - n.m_pan));
    const float right = n.m_amp * std::sqrt(0.5f * (1 + n.m_pan));
    double phase = 0;
    float noise_hold = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double envelope = n.m_attack > 0 ? std::min(1.0, t / n.m_attack) : 1.0;
        // Without a release the last t stays below m_length, so this doesn't divide by zero.
        if (t > n.m_length) envelope *= std::max(0.0, 1.0 - (t - n.m_length) / n.m_release);
        const double progress = std::min(1.0, t / (n.m_length + n.m_release));
        // Glides by equal ratios: halfway from 300 to 900 Hz it is at about 520, not 600.
        double freq = n.m_end_freq > 0 ? n.m_freq * std::pow(n.m_end_freq / n.m_freq, progress) : n.m_freq;
        if (n.m_vibrato > 0 && t > 0.15) freq *= std::pow(2.0, n.m_vibrato * std::sin(kTau * 5.5 * t) / 12.0);
        // Phase is summed step by step so that a changing pitch doesn't make the wave jump.
        phase += freq / kSampleRate;
        float v;
        if (n.m_wave == eWave::NOISE) {
            // Noise held for a period of freq: lower freq, duller noise.
            if (phase >= 1.0) {
                phase -= std::floor(phase);
                noise_hold = m_random.Range(-1.0f, 1.0f);
            }
            v = noise_hold;
        } else {
            v = Oscillator(n.m_wave, phase, m_random);
        }
        const float s = static_cast<float>(v * envelope);
        Add(first + i, s * left, s * right);
    }
}

std::vector<std::int16_t> C_MixBuffer::Stereo16(float peak) const {
    std::vector<float> interleaved(m_left.size() * 2);
    for (std::size_t i = 0; i < m_left.size(); ++i) {
        interleaved[2 * i] = m_left[i];
        interleaved[2 * i + 1] = m_right[i];
    }
    // One peak for both channels keeps their balance; a silent mix takes scale 1 instead of
    // dividing by zero.
    const float p = Peak(interleaved);
    return ToPcm(interleaved, p > 0 ? peak / p : 1.0f);
}

std::vector<std::int16_t> C_MixBuffer::Mono16(float peak) const {
    std::vector<float> mono(m_left.size());
    for (std::size_t i = 0; i < m_left.size(); ++i) mono[i] = m_left[i] + m_right[i];
    const float p = Peak(mono);
    return ToPcm(mono, p > 0 ? peak / p : 1.0f);
}

}  // namespace DataBuild
