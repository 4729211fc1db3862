// sound_benchmark: what loading and decoding a three-minute Ogg Vorbis piece
// costs, and what the decoder guard adds to each; what rendering a game frame's
// mix costs while music plays whose loop holds next to no audio; what loading
// the game's own music costs; then what a minute of the mix costs with a stereo
// piece and with a 5.1 one playing. Prints figures; run it from any folder (it
// works in a temporary one).
//
//   sound_benchmark [game music file...]
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "BenchTiming.h"
#include "engine/memory/GeneralMemoryPool.h"
#include "engine/resource/sound/OggMemoryFile.h"
#include "engine/resource/sound/SoundHandleOggStream.h"
#include "engine/resource/sound/SoundManager.h"
#include "engine/resource/sound/VorbisCodebookCheck.h"
#include "platform/audio/AudioEngine.h"
#include "support/HostileOgg.h"
#include "support/TempFolder.h"
#include "tools/ogg/OggWriter.h"

using namespace Orvin::Resource::SoundManager;
using BenchTiming::Clock;

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 180;

using BenchTiming::MedianMilliseconds;
using BenchTiming::Milliseconds;

// Music-like: two slowly moving tones and a little noise.
std::vector<std::int16_t> Piece() {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(kRate) * kSeconds * 2);
    std::uint32_t seed = 7;
    for (std::size_t f = 0; f < samples.size() / 2; ++f) {
        const double t = static_cast<double>(f) / kRate;
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 20) / 4096.0 - 0.5;
        const double v = 6000 * std::sin(t * 440 * 6.283 * (1 + 0.1 * std::sin(t))) + 3000 * std::sin(t * 660 * 6.283) +
                         800 * noise;
        samples[2 * f] = static_cast<std::int16_t>(v);
        samples[2 * f + 1] = static_cast<std::int16_t>(0.8 * v);
    }
    return samples;
}

// A minute of the piece in every channel, each a little apart from the others.
std::vector<std::int16_t> Minute(int channels) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(kRate) * 60 * channels);
    for (std::size_t f = 0; f < samples.size() / channels; ++f) {
        const double t = static_cast<double>(f) / kRate;
        for (int c = 0; c < channels; ++c)
            samples[f * channels + c] = static_cast<std::int16_t>(6000 * std::sin(t * (330 + 110 * c) * 6.283));
    }
    return samples;
}

// A minute of the mix at 48 kHz, pulled 512 frames at a time as the device pulls
// it, with the game's per-frame update every 800 frames; the refills included.
void PrintMixFigures(int channels) {
    char name[32];
    std::snprintf(name, sizeof(name), "mix%d", channels);
    const std::string file = std::string(name) + ".ogg";
    if (!DataKit::WriteWholeFile(file, DataKit::MakeOggVorbis(Minute(channels), channels, kRate))) std::abort();
    const double load = MedianMilliseconds(9, [&] { LoadOggSoundStream(name, 0, 0); });
    auto music = LoadOggSoundStream(name, 0, 0);
    if (!music) {
        std::printf("%d channels: load %.3f ms, refused\n", channels, load);
        return;
    }
    std::vector<float> out(512 * 2);
    const double mix = MedianMilliseconds(3, [&] {
        PlaySoundHandle(music);
        UpdateSounds();
        for (int done = 0, since_update = 0; done < 48000 * 60; done += 512, since_update += 512) {
            g_xaudio2->RenderFrames(out.data(), 512);
            if (since_update >= 800) {
                UpdateSounds();
                since_update -= 800;
            }
        }
    });
    std::printf("%d channels: load %.3f ms, a minute of mix %.1f ms\n", channels, load, mix);
}

// Game frames' mixes (1/60 s at 48 kHz) while the file plays as music, looping
// whole: a second of them after a few to start it, their mean and the worst.
void PrintFrameCost(const std::string& name, const DataKit::Bytes& bytes) {
    if (!DataKit::WriteWholeFile("hostile.ogg", bytes)) return;
    auto music = LoadOggSoundStream("hostile", 0, 0);
    if (!music) {
        std::printf("%-44s %9zu bytes  refused at load\n", name.c_str(), bytes.size());
        return;
    }
    PlaySoundHandle(music);
    std::vector<float> mix(800 * 2);
    for (int frame = 0; frame < 2; ++frame) {
        UpdateSounds();
        g_xaudio2->RenderFrames(mix.data(), 800);
    }
    // The slowest files take seconds a frame: a few frames of those.
    double total = 0, worst = 0;
    int frames = 0;
    for (; frames < 60 && total < 20000; ++frames) {
        const auto start = Clock::now();
        UpdateSounds();
        g_xaudio2->RenderFrames(mix.data(), 800);
        const double ms = Milliseconds(Clock::now() - start);
        total += ms;
        worst = std::max(worst, ms);
    }
    std::printf("%-44s %9zu bytes  %10.3f ms a frame, %10.3f ms the worst of %d\n", name.c_str(), bytes.size(),
                total / frames, worst, frames);
}

void PrintLoopWithoutAudioFigures() {
    namespace H = Hostile::Ogg;
    std::printf("A frame's mix while music of next to no audio plays (a second of frames, or 20 s of work):\n");
    const std::pair<std::string, DataKit::Bytes> files[] = {
        {"1 sample, 1,000 empty pages", H::OneSampleThenEmptyPages(1000)},
        {"1 sample, 15,000 empty pages", H::OneSampleThenEmptyPages(15000)},
        {"1 sample, 150,000 empty pages", H::OneSampleThenEmptyPages(150000)},
        {"1 sample, 100,000 packets of no audio", H::OneSampleThenPacketsWithoutAudio(100000)},
        {"1 sample, 100,000 packets of a mode not set", H::OneSampleThenPacketsWithoutAudio(100000, 0x06)},
        {"1 sample, 100,000 pages ending it again", H::OneSampleThenEndedPages(100000)},
        {"1 sample, 1,024 empty pages", H::OneSampleThenEmptyPages(1024)},
        {"1 sample, 1,024 packets of no audio", H::OneSampleThenPacketsWithoutAudio(1024)},
        {"1 sample, 256 pages ending it again", H::OneSampleThenEndedPages(256)},
        // Loops just longer than a block (2,048 mono frames), decoded each time round.
        {"2,177 samples, 1,024 empty pages", H::OneSampleThenEmptyPages(1024, 17)},
        {"2,177 samples, 1,024 packets of no audio", H::OneSampleThenPacketsWithoutAudio(1024, 0xFF, 17)},
        {"2,177 samples, 1,024 packets of a mode not set", H::OneSampleThenPacketsWithoutAudio(1024, 0x06, 17)},
        {"2,177 samples, 256 pages ending it again", H::OneSampleThenEndedPages(256, 17)},
        {"2,177 samples, 4 MB of damaged pages", H::OneSampleThenDamagedPages(4 << 20, 17)},
        {"32,641 samples, 4 MB of damaged pages", H::OneSampleThenDamagedPages(4 << 20, 255)},
        {"2,177 samples", H::OneSampleThenEmptyPages(1, 17)},
        {"1 sample, 4 MB of damaged pages", H::OneSampleThenDamagedPages(4 << 20)},
        {"1 sample", H::OneSampleThenEmptyPages(1)},
        {"a 300-sample tone", H::Tone(300)},
        {"a 10,000-sample tone", H::Tone(10000)},
    };
    for (const auto& [name, bytes] : files) PrintFrameCost(name, bytes);
}

// What opening a file as the game's music costs, the median of 9 loads, and of
// that the check in front of the decoder.
void PrintLoadCost(const std::string& name, const DataKit::Bytes& bytes) {
    if (!DataKit::WriteWholeFile("load.ogg", bytes)) return;
    bool loaded = false;
    const double ms = MedianMilliseconds(9, [&] { loaded = static_cast<bool>(LoadOggSoundStream("load", 0, 0)); });
    const double check = MedianMilliseconds(9, [&] { CheckVorbisCodebooks(bytes.data(), bytes.size()); });
    std::printf("%-44s %9zu bytes  %10.3f ms, the check %.3f ms  %s\n", name.c_str(), bytes.size(), ms, check,
                loaded ? "loaded" : "refused");
}

DataKit::Bytes ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return DataKit::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, DataKit::Bytes>> game_music;
    for (int i = 1; i < argc; ++i) game_music.emplace_back(std::filesystem::path(argv[i]).filename().string(), ReadFile(argv[i]));
    C_TempWorkingFolder folder;
    Orvin::Memory::g_general_memory_pool = new Orvin::Memory::C_GeneralMemoryPool();
    Platform::Audio::SetOutput(Platform::Audio::eOutput::PULLED, 48000, 2);
    InitializeSound();

    std::printf("making a %d-second stereo piece at %d Hz...\n", kSeconds, kRate);
    const DataKit::Bytes file = DataKit::MakeOggVorbis(Piece(), 2, kRate);
    if (file.empty() || !DataKit::WriteWholeFile("music.ogg", file)) return 1;
    std::printf("file: %.1f KB\n", file.size() / 1024.0);

    // The load as the game does it: read the file, open the decoder, make the voice.
    const double load = MedianMilliseconds(9, [] {
        auto stream = LoadOggSoundStream("music", 44100, 0);
        if (!stream) std::abort();
    });
    std::printf("LoadSoundStream: %.3f ms (the guard adds nothing here: no decoding at load)\n", load);
    std::printf("Loading music (median of 9 loads):\n");
    for (const auto& [name, bytes] : game_music) PrintLoadCost(name, bytes);
    PrintLoadCost("the three-minute piece", file);
    PrintLoopWithoutAudioFigures();

    // One pass through the whole piece, 4096 bytes a block, as the refills do it.
    const std::size_t blocks = static_cast<std::size_t>(kRate) * kSeconds * 4 / C_SoundHandleOggStream::kBlockBytes;
    auto handle = LoadOggSoundStream("music", 0, 0);
    auto* stream = static_cast<C_SoundHandleOggStream*>(handle.Get());
    const double guarded = MedianMilliseconds(3, [&] {
        stream->Rewind();
        for (std::size_t i = 0; i < blocks; ++i) stream->FillBuffer();
    });
    const double plain = MedianMilliseconds(3, [] {
        C_OggMemoryFile* memory = MakeOggMemoryFile("music.ogg");
        OggVorbis_File vorbis;
        if (ov_open_callbacks(memory, &vorbis, nullptr, 0, kOggMemoryCallbacks) != 0) std::abort();
        char buffer[4096];
        int section = 0;
        while (ov_read(&vorbis, buffer, sizeof(buffer), 0, 2, 1, &section) > 0) {
        }
        ov_clear(&vorbis);
        DestroyOggMemoryFile(memory);
    });
    std::printf("whole piece through the stream's guarded refills: %.1f ms (%zu blocks)\n", guarded, blocks);
    std::printf("whole piece through plain ov_read calls:          %.1f ms\n", plain);
    std::printf("guard per block: about %.2f us\n", (guarded - plain) * 1000.0 / static_cast<double>(blocks));
    std::printf("a whole decode at load (the forked-child alternative) would add at least %.1f ms\n", plain);

    handle = {};
    std::printf("a minute of the mix (median of 3), decoding included:\n");
    for (int channels : {2, 6}) PrintMixFigures(channels);

    ShutdownSound();
    Orvin::Memory::g_general_memory_pool->Release();
    Orvin::Memory::g_general_memory_pool = nullptr;
    return 0;
}
