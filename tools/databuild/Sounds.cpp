/*
 * Synthesises six sound effects and two looping pieces of music, writes them as mono WAV and
 * stereo Ogg Vorbis, and notes their names, lengths and loop points in the manifest. Notes are
 * built as S_Note values and added to a C_MixBuffer, which becomes 16-bit samples once it is
 * complete. An effect is a table row with a function that plays it; a piece is a function that
 * lays chords, bass, drums and melody on the beat grid of an S_Piece. Noise notes draw on the
 * buffer's own generator, so reordering them changes the samples.
 */
#include "tools/databuild/Sounds.h"

#include <cmath>

#include "tools/databuild/Synth.h"
#include "tools/ogg/OggWriter.h"
#include "tools/wav/WavWriter.h"

namespace DataBuild {

namespace {

using S_Note = C_MixBuffer::S_Note;

S_Note Tone(double start, double length, double freq, float amp, eWave wave) {
    S_Note n;
    n.m_start = start;
    n.m_length = length;
    n.m_freq = freq;
    n.m_amp = amp;
    n.m_wave = wave;
    return n;
}

// Gives a note a target pitch and a fade-out time. The pitch moves over length and release
// together; an end_freq equal to the note's own, as in the cursor blip, holds it steady.
S_Note Glide(S_Note n, double end_freq, double release) {
    n.m_end_freq = end_freq;
    n.m_release = release;
    return n;
}

struct S_Effect {
    const char* m_name;
    const char* m_what;
    // Must cover the latest start + length + release among the notes, because anything beyond the
    // end is folded back to the beginning. For decide that is 0.07 + 0.12 + 0.12 = 0.31 s, within
    // its 0.35 s.
    double m_seconds;
    void (*m_play)(C_MixBuffer&);
};

const S_Effect kEffects[] = {
    {"cursor", "menu cursor blip", 0.08,
     [](C_MixBuffer& m) { m.Note(Glide(Tone(0, 0.03, 1320, 0.5f, eWave::SQUARE), 1320, 0.04)); }},
    {"decide", "menu decision chime", 0.35,
     [](C_MixBuffer& m) {
         m.Note(Glide(Tone(0, 0.06, 880, 0.4f, eWave::SQUARE), 880, 0.03));
         m.Note(Glide(Tone(0.07, 0.12, 1318.5, 0.4f, eWave::SQUARE), 1318.5, 0.12));
         m.Note(Glide(Tone(0.07, 0.12, 659.3, 0.3f, eWave::TRIANGLE), 659.3, 0.12));
     }},
    {"swing", "a blade or club cutting the air", 0.22,
     [](C_MixBuffer& m) {
         S_Note air = Glide(Tone(0, 0.10, 2500, 0.5f, eWave::NOISE), 9000, 0.10);
         air.m_attack = 0.06;
         m.Note(air);
         m.Note(Glide(Tone(0, 0.08, 420, 0.12f, eWave::TRIANGLE), 180, 0.08));
     }},
    {"hit", "a blow landing", 0.25,
     [](C_MixBuffer& m) {
         m.Note(Glide(Tone(0, 0.02, 9000, 0.7f, eWave::NOISE), 3000, 0.10));
         m.Note(Glide(Tone(0, 0.05, 160, 0.9f, eWave::SINE), 45, 0.15));
         m.Note(Glide(Tone(0, 0.03, 620, 0.25f, eWave::SQUARE), 200, 0.05));
     }},
    {"jump", "a jump's rising blip", 0.22,
     [](C_MixBuffer& m) { m.Note(Glide(Tone(0, 0.14, 300, 0.4f, eWave::SQUARE), 900, 0.06)); }},
    {"damage", "the player taking damage", 0.45,
     [](C_MixBuffer& m) {
         m.Note(Glide(Tone(0, 0.20, 700, 0.45f, eWave::SAW), 140, 0.20));
         m.Note(Glide(Tone(0, 0.06, 5000, 0.5f, eWave::NOISE), 1200, 0.12));
         m.Note(Glide(Tone(0, 0.08, 120, 0.7f, eWave::SINE), 50, 0.12));
     }},
};

bool MakeEffects(const std::string& root, C_Manifest& manifest) {
    bool ok = true;
    for (const S_Effect& effect : kEffects) {
        C_MixBuffer mix(static_cast<std::size_t>(effect.m_seconds * kSampleRate), 0);
        effect.m_play(mix);
        // The loudest sample is scaled to 0.7 of full level, so note amplitudes only set the
        // balance within one effect.
        const auto samples = mix.Mono16(0.7f);
        const std::string path = std::string("data/sound/") + effect.m_name;
        // The write stands left of && so that a failed file doesn't keep the later ones from being
        // written. The manifest line is added either way.
        ok = DataKit::WriteWholeFile(root + "/" + path + ".wav", DataKit::MakeWav16(samples, 1, kSampleRate)) && ok;
        manifest.Line(Format("- `%s.wav`, name \"%s\": %s; mono 16-bit %d Hz, %zu samples (%.2f s)", path.c_str(),
                             effect.m_name, effect.m_what, kSampleRate, samples.size(),
                             samples.size() / static_cast<double>(kSampleRate)));
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Music. Tempos are chosen so a beat is a whole number of samples, so the loop
// points fall on beats exactly.

struct S_Piece {
    int m_beat;  // samples a beat
    int m_intro_beats;
    int m_loop_beats;
    // With 18900 samples a beat and 8 intro beats the loop starts at sample 151200; 32 loop beats
    // bring the total to 756000.
    std::size_t LoopStart() const { return static_cast<std::size_t>(m_beat) * m_intro_beats; }
    std::size_t Frames() const { return static_cast<std::size_t>(m_beat) * (m_intro_beats + m_loop_beats); }
    // Turns a position or length in beats into seconds: at 44100 Hz a beat of 26460 samples lasts
    // 0.6 s.
    double Beat(double beats) const { return beats * m_beat / kSampleRate; }
};

// Chords as MIDI roots with a minor or major third.
struct S_Chord {
    int m_root;
    bool m_minor;
};

// Plays a triad an octave above its root, spread from left to right, each saw note doubled by a
// slightly sharp triangle that beats slowly against it. Root 57 minor gives 57, 60 and 64, played
// as 69, 72 and 76.
void Pad(C_MixBuffer& mix, const S_Piece& piece, double beat, double beats, const S_Chord& c, float amp) {
    const int third = c.m_minor ? 3 : 4;
    const int notes[3] = {c.m_root, c.m_root + third, c.m_root + 7};
    for (int i = 0; i < 3; ++i) {
        // Held 0.05 s short of its beats but released over 0.3 s, so it overlaps the next chord's
        // attack.
        S_Note n = Tone(piece.Beat(beat), piece.Beat(beats) - 0.05, NoteFrequency(notes[i] + 12), amp, eWave::SAW);
        n.m_attack = 0.2;
        n.m_release = 0.3;
        n.m_pan = (i - 1) * 0.5f;
        mix.Note(n);
        S_Note soft = n;
        soft.m_wave = eWave::TRIANGLE;
        soft.m_freq *= 1.003;
        mix.Note(soft);
    }
}

// The menu: a calm minor progression with an arpeggio, looping whole.
C_MixBuffer MenuPiece(const S_Piece& piece) {
    C_MixBuffer mix(piece.Frames(), piece.LoopStart());
    const S_Chord chords[4] = {{57, true}, {53, false}, {48, false}, {55, false}};  // A- F C G
    const int arp[8] = {0, 7, 12, 7, 3, 7, 12, 15};
    for (int bar = 0; bar < 8; ++bar) {
        // Each chord lasts two bars, so the four fill the eight bars once. Those bars make up the
        // 32 loop beats set in MakeSounds, and the two must change together.
        const S_Chord& c = chords[(bar / 2) % 4];
        const double start = bar * 4.0;
        Pad(mix, piece, start, 4, c, 0.035f);
        S_Note bass = Tone(piece.Beat(start), piece.Beat(3.5), NoteFrequency(c.m_root - 12), 0.22f, eWave::TRIANGLE);
        bass.m_release = 0.2;
        mix.Note(bass);
        for (int i = 0; i < 8; ++i) {
            int step = arp[i];
            // The arpeggio is written for minor chords; a major one raises its thirds by a
            // semitone, 3 to 4 and 15 to 16.
            if (!c.m_minor && step == 3) step = 4;
            if (!c.m_minor && step == 15) step = 16;
            S_Note n = Tone(piece.Beat(start + i * 0.5), piece.Beat(0.3), NoteFrequency(c.m_root + 12 + step), 0.09f,
                            eWave::TRIANGLE);
            n.m_release = 0.25;
            n.m_pan = (i % 2 == 0) ? -0.4f : 0.4f;
            mix.Note(n);
        }
    }
    // A slow melody over the second half.
    const int melody[16] = {76, 74, 72, 71, 72, 69, 71, 67, 69, 72, 76, 77, 76, 74, 72, 71};
    for (int i = 0; i < 16; ++i) {
        S_Note n = Tone(piece.Beat(16 + i * 1.0), piece.Beat(0.9), NoteFrequency(melody[i]), 0.08f, eWave::SQUARE);
        n.m_release = 0.15;
        n.m_vibrato = 0.15;
        mix.Note(n);
    }
    return mix;
}

// start is in beats from the beginning of the piece. The snare counts from it, so passing a bar's
// first beat puts the snare on that bar's second and fourth. A fill adds three quarter-beat noise
// hits after each of the last two beats.
void Drums(C_MixBuffer& mix, const S_Piece& piece, double start, int beats, bool fill) {
    for (int b = 0; b < beats; ++b) {
        const double t = start + b;
        mix.Note(Glide(Tone(piece.Beat(t), 0.03, 150, 0.6f, eWave::SINE), 45, 0.12));  // kick
        if (b % 2 == 1) {
            mix.Note(Glide(Tone(piece.Beat(t), 0.04, 7000, 0.28f, eWave::NOISE), 2500, 0.10));  // snare
            mix.Note(Glide(Tone(piece.Beat(t), 0.02, 220, 0.2f, eWave::TRIANGLE), 150, 0.05));
        }
        for (int h = 0; h < 2; ++h) {
            S_Note hat = Tone(piece.Beat(t + h * 0.5), 0.01, 22050, 0.06f, eWave::NOISE);
            hat.m_release = 0.03;
            hat.m_pan = 0.3f;
            mix.Note(hat);
        }
        if (fill && b >= beats - 2)
            for (int k = 1; k < 4; ++k)
                mix.Note(Glide(Tone(piece.Beat(t + k * 0.25), 0.02, 6000, 0.2f, eWave::NOISE), 2000, 0.06));
    }
}

// The stage: a driving piece; an intro of two bars, then an eight-bar loop.
C_MixBuffer StagePiece(const S_Piece& piece) {
    C_MixBuffer mix(piece.Frames(), piece.LoopStart());
    // Intro: the bass alone rising, drums joining with a fill.
    for (int i = 0; i < 8; ++i) {
        S_Note n = Tone(piece.Beat(i), piece.Beat(0.4), NoteFrequency(40 + i), 0.2f, eWave::SQUARE);
        n.m_release = 0.05;
        mix.Note(n);
    }
    // Beats 4 to 7, the second intro bar; the fill falls in beats 6 and 7 and leads into the loop.
    Drums(mix, piece, 4, 4, true);

    // Everything from here on is placed after the intro. Tails that run past the last bar are
    // folded back to this beat by the buffer, so the repeat joins without cutting them off.
    const double loop = piece.m_intro_beats;
    const S_Chord chords[4] = {{52, true}, {48, false}, {50, false}, {47, false}};  // E- C D B
    for (int bar = 0; bar < 8; ++bar) {
        const S_Chord& c = chords[bar % 4];
        const double start = loop + bar * 4.0;
        Drums(mix, piece, start, 4, bar == 7);
        Pad(mix, piece, start, 4, c, 0.02f);
        for (int e = 0; e < 8; ++e) {  // driving eighth-note bass
            // Odd eighths jump up an octave: root 52 alternates between 40 and 52.
            S_Note n = Tone(piece.Beat(start + e * 0.5), piece.Beat(0.35), NoteFrequency(c.m_root - 12 + (e % 2) * 12),
                            0.16f, eWave::SQUARE);
            n.m_release = 0.04;
            mix.Note(n);
        }
    }
    // Lead: two four-bar phrases over the loop.
    const int lead[2][16] = {{64, 67, 71, 72, 71, 67, 64, 62, 64, 67, 69, 71, 74, 72, 71, 69},
                             {76, 74, 72, 71, 72, 71, 69, 67, 69, 71, 72, 74, 71, 69, 67, 66}};
    for (int phrase = 0; phrase < 2; ++phrase) {
        for (int i = 0; i < 16; ++i) {
            S_Note n = Tone(piece.Beat(loop + phrase * 16 + i), piece.Beat(0.8), NoteFrequency(lead[phrase][i]), 0.085f,
                            eWave::SQUARE);
            n.m_release = 0.1;
            n.m_vibrato = 0.2;
            n.m_pan = -0.15f;
            mix.Note(n);
        }
    }
    return mix;
}

// The manifest figures come from piece and the audio from mix, so mix must have been built from
// the same S_Piece. An empty encoding counts as a failure and writes no file.
bool WritePiece(const std::string& root, const char* name, const S_Piece& piece, const C_MixBuffer& mix,
                const char* what, C_Manifest& manifest) {
    const std::string path = std::string("data/sound/") + name;
    const DataKit::Bytes ogg = DataKit::MakeOggVorbis(mix.Stereo16(0.8f), 2, kSampleRate, 0.3f);
    manifest.Line(
        Format("- `%s.ogg`, name \"%s\": %s; stereo %d Hz, %zu samples (%.2f s); loop start %zu, loop "
               "end %zu (LoadSoundStream(\"%s\", \"%s\", volume, %zu, %zu))",
               path.c_str(), name, what, kSampleRate, piece.Frames(), piece.Frames() / static_cast<double>(kSampleRate),
               piece.LoopStart(), piece.Frames(), path.c_str(), name, piece.LoopStart(), piece.Frames()));
    return !ogg.empty() && DataKit::WriteWholeFile(root + "/" + path + ".ogg", ogg);
}

}  // namespace

bool MakeSounds(const std::string& root, C_Manifest& manifest) {
    manifest.Section("Sounds");
    manifest.Line(
        "Load the effects with LoadSound(path, name, volume) and the music with LoadSoundStream, the "
        "path without its extension. Loop points are in samples.");
    manifest.Line("");
    bool ok = MakeEffects(root, manifest);
    // Samples a beat, intro beats, loop beats. At 44100 Hz, 44100 x 60 / 100 = 26460 and 44100 x
    // 60 / 140 = 18900, both whole.
    const S_Piece menu{26460, 0, 32};   // 100 beats a minute
    const S_Piece stage{18900, 8, 32};  // 140 beats a minute
    ok = WritePiece(root, "menu", menu, MenuPiece(menu), "the menu music, looping whole", manifest) && ok;
    ok = WritePiece(root, "stage", stage, StagePiece(stage),
                    "the stage music, a two-bar intro played once, then an eight-bar loop", manifest) &&
         ok;
    return ok;
}

}  // namespace DataBuild
