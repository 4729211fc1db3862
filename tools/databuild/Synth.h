#pragma once

#include <cstdint>
#include <vector>

#include "tools/databuild/Random.h"

namespace DataBuild {

constexpr int kSampleRate = 44100;

enum class eWave { SINE, SQUARE, TRIANGLE, SAW, NOISE };

// One oscillator sample at phase p (in cycles).
float Oscillator(eWave wave, double phase, C_Random& random);

// A stereo mix buffer of float frames. Writes past the end wrap into the loop
// section [loop_start, length), so a note ringing over the loop's end is heard
// at its start and the piece loops without a seam.
class C_MixBuffer {
public:
    C_MixBuffer(std::size_t frames, std::size_t loop_start);

    std::size_t Frames() const { return m_left.size(); }
    void Add(std::size_t frame, float left, float right);

    // A note: a wave from freq to end_freq (exponential glide), attack and
    // release in seconds, amplitude amp, pan from -1 (left) to 1 (right).
    struct S_Note {
        double m_start = 0;  // seconds
        double m_length = 0.2;
        double m_freq = 440;
        double m_end_freq = 0;  // 0: no glide
        float m_amp = 0.2f;
        float m_pan = 0;
        eWave m_wave = eWave::SQUARE;
        double m_attack = 0.005;
        double m_release = 0.05;
        double m_vibrato = 0;  // depth in semitones
    };
    void Note(const S_Note& note);

    // Interleaved 16-bit samples, peak-normalised to peak.
    std::vector<std::int16_t> Stereo16(float peak) const;
    // The left and right channels summed, 16-bit, peak-normalised.
    std::vector<std::int16_t> Mono16(float peak) const;

private:
    std::vector<float> m_left;
    std::vector<float> m_right;
    std::size_t m_loop_start;
    C_Random m_random;
};

// The frequency of a MIDI note number.
double NoteFrequency(int midi);

}  // namespace DataBuild
