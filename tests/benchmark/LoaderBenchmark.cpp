// loader_benchmark: what the animation loader costs against the number of parts,
// the order they are listed in and the length of a chain of parents; and the
// hostile files that once took the loaders minutes or gigabytes. Prints figures.
//
//   loader_benchmark                      the animation loader's and the PNG loader's figures
//   loader_benchmark write <folder>       writes the hostile files there
//   loader_benchmark load <loader> <file>
//                                         one file through that loader's fuzz entry (pack,
//                                         png, smdl, ssdata, wav, ogg, config, record; an
//                                         Ogg file goes in as it is, as the game meets it)
//                                         (measure its peak memory with /usr/bin/time -v)
//   loader_benchmark ogg <file>           one file opened as the game's music and a minute
//                                         of it decoded, a block at a time
//   loader_benchmark dump <file>          every baked state of an animation file, to
//                                         compare the loader's results before and after a change
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "BenchTiming.h"
#include "engine/resource/sound/SoundHandleOggStream.h"
#include "engine/spritestudio/SSData.h"
#include "fuzz/FuzzTargets.h"
#include "support/HostileFiles.h"
#include "support/HostileOgg.h"
#include "support/PngDecoderMemory.h"

using BenchTiming::Clock;
using Hostile::Bytes;

namespace {

using BenchTiming::MedianMilliseconds;
using BenchTiming::Milliseconds;

// Loads the bytes as an animation file; whether it was accepted.
bool Accepted(const Bytes& bytes) { return static_cast<bool>(Orvin::SpriteStudio::ReadSSData(bytes.data(), bytes.size())); }

void Line(const char* what, int parts, int frames, const Bytes& bytes) {
    bool accepted = false;
    const double ms = MedianMilliseconds(3, [&] { accepted = Accepted(bytes); });
    std::printf("%-22s %6d parts %6d frames %8zu bytes %10.2f ms  %s\n", what, parts, frames, bytes.size(), ms,
                accepted ? "accepted" : "refused");
}

void PrintAnimationFigures() {
    std::printf("Animation loader (median of 3 loads, one animation):\n");
    for (const int parts : {1024, 4096, 16384, 32767}) {
        Line("listed in order", parts, 1, Hostile::SS::BuildSSData(Hostile::PlainAnimation(parts, 1)));
        Line("listed in reverse", parts, 1, Hostile::DescendingParts(parts));
    }
    for (const int length : {16, 64, 512, 2048, 5793, 8000, 32767}) Line("chain of parents", length, 1, Hostile::Chain(length, 1));
    Line("chain of parents", 2048, 16, Hostile::Chain(2048, 16));
    for (const int frames : {1024, 8192, 32767}) Line("frames sharing a list", 26, frames, Hostile::SharedFrames(26, frames));
    // The most states the budget holds, nearly all with more than 16 ancestors; at
    // an opacity below 255 every parent changes its children's opacities.
    for (const std::uint16_t opacity : {255, 254})
        Line(("chain, opacity " + std::to_string(opacity)).c_str(), 512, 1722, Hostile::ChainInSharedFrames(512, 1722, opacity));
}

// The PNG files whose cost lay in what a texture does not use, or in undoing the
// costliest filter over the largest image allowed.
void PrintPngFigures() {
    std::printf("PNG loader (median of 3 passes through its fuzz entry, which decodes at the game's limit and scaled;\n"
                "the most libpng held at once to read the file in its own format):\n");
    const std::pair<const char*, Bytes> files[] = {
        {"536 zTXt of 8 MB each", Hostile::TextChunkPng("zTXt", 536, 7999000)},
        {"536 iTXt of 8 MB each", Hostile::TextChunkPng("iTXt", 536, 7999000)},
        {"RGBA16 4096 x 2048 Paeth", Hostile::PaethPng16(4096, 2048)},
    };
    const Fuzz::Entry png = Fuzz::FindTarget("png");
    for (const auto& file : files) {
        const Bytes& bytes = file.second;
        const double ms = MedianMilliseconds(3, [png, &bytes] { png(bytes.data(), bytes.size()); });
        const double peak_kb = static_cast<double>(PngMemory::PeakDecoderBytes(bytes)) / 1024;
        std::printf("%-26s %8zu bytes %10.2f ms %10.1f KB held by libpng\n", file.first, bytes.size(), ms, peak_kb);
    }
}

// A minute of music-like sound: two slowly moving tones and a little noise.
Bytes MusicPiece() {
    constexpr int kRate = 44100;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(kRate) * 60 * 2);
    std::uint32_t seed = 7;
    for (std::size_t f = 0; f < samples.size() / 2; ++f) {
        const double t = static_cast<double>(f) / kRate;
        seed = seed * 1664525u + 1013904223u;
        const double v = 6000 * std::sin(t * 440 * 6.283 * (1 + 0.1 * std::sin(t))) + 3000 * std::sin(t * 660 * 6.283) +
                         800 * (static_cast<double>(seed >> 20) / 4096.0 - 0.5);
        samples[2 * f] = static_cast<std::int16_t>(v);
        samples[2 * f + 1] = static_cast<std::int16_t>(0.8 * v);
    }
    return DataKit::MakeOggVorbis(samples, 2, kRate);
}

// The Ogg files that once crashed, hung or swelled the decoder, by the names
// they are written under.
std::vector<std::pair<std::string, Bytes>> HostileOggFiles() {
    namespace H = Hostile::Ogg;
    return {
        {"ogg-first-page-1-1x8388607.ogg", H::FirstPageNumberedOne(1, 8388607)},
        {"ogg-first-page-1-100x8388607.ogg", H::FirstPageNumberedOne(100, 8388607)},
        {"ogg-first-page-1-256x524288.ogg", H::FirstPageNumberedOne(256, 524288)},
        {"ogg-link-inside-a-page.ogg", H::LinkInsideAPage(false)},
        {"ogg-link-inside-a-page-and-after.ogg", H::LinkInsideAPage(true)},
        {"ogg-tone-around-a-hidden-stream.ogg", H::ToneAroundAHiddenStream()},
        {"ogg-155000-pages-of-another-stream.ogg", H::OtherStreamPages(155000)},
        {"ogg-255-pages-of-another-stream.ogg", H::OtherStreamPages(255)},
        {"ogg-2170-links-of-64-floors.ogg", H::ChainedLinks(2170)},
        {"ogg-32-links-of-64-floors.ogg", H::ChainedLinks(32)},
        {"ogg-capture-every-11-bytes.ogg", H::CaptureEvery11Bytes(4 << 20)},
        {"ogg-pages-claiming-255x255-4mb.ogg", H::PagesClaimingFullBodies(4 << 20)},
        {"ogg-pages-claiming-255x255-16mb.ogg", H::PagesClaimingFullBodies(16 << 20)},
        {"ogg-cut-link-same-serial-1x1048577.ogg", H::CutLinkThenSameSerial(1048577)},
        {"ogg-fourth-packet-like-a-setup.ogg", H::FourthPacketLikeASetup(1048577)},
        {"ogg-one-sample-150000-empty-pages.ogg", H::OneSampleThenEmptyPages(150000)},
        {"ogg-one-sample-1025-empty-pages.ogg", H::OneSampleThenEmptyPages(1025)},
        {"ogg-one-sample-100000-packets-of-no-audio.ogg", H::OneSampleThenPacketsWithoutAudio(100000)},
        {"ogg-one-sample-1025-packets-of-no-audio.ogg", H::OneSampleThenPacketsWithoutAudio(1025)},
        {"ogg-one-sample-1025-packets-of-a-mode-not-set.ogg", H::OneSampleThenPacketsWithoutAudio(1025, 0x06)},
        {"ogg-one-sample-257-stream-ends.ogg", H::OneSampleThenEndedPages(257)},
        {"ogg-music-60s.ogg", MusicPiece()},
    };
}

struct S_OggFigures {
    bool m_opened = false;
    double m_open_ms = 0;
    double m_decode_ms = 0;
};

// Opens the file as the game opens its music and decodes a minute of it, or to
// its end and round again from its start.
S_OggFigures OpenAndDecode(const char* path) {
    namespace S = Orvin::Resource::SoundManager;
    S_OggFigures figures;
    const auto start = Clock::now();
    const Orvin::Utility::C_SharedPtr<S::C_SoundHandleOggStream> stream = S::MakeSoundHandleOggStream();
    figures.m_opened = stream->Open(path, 0, 0);
    figures.m_open_ms = Milliseconds(Clock::now() - start);
    if (!figures.m_opened) return figures;
    const auto decoding = Clock::now();
    constexpr int kBlocksAMinute = 44100 * 60 * 4 / S::C_SoundHandleOggStream::kBlockBytes;
    for (int i = 0; i < kBlocksAMinute; ++i) stream->FillBuffer();
    figures.m_decode_ms = Milliseconds(Clock::now() - decoding);
    return figures;
}

void PrintOggFigures() {
    std::printf("Ogg music (opened as the game opens it, median of 3; then a minute decoded):\n");
    for (const auto& [name, bytes] : HostileOggFiles()) {
        if (!DataKit::WriteWholeFile(name, bytes)) continue;
        S_OggFigures figures;
        const double ms = MedianMilliseconds(3, [&] { figures = OpenAndDecode(name.c_str()); });
        std::printf("%-40s %9zu bytes %10.2f ms open %10.2f ms decode  %s\n", name.c_str(), bytes.size(),
                    figures.m_open_ms, figures.m_decode_ms, figures.m_opened ? "opened" : "refused");
        (void)ms;
        std::remove(name.c_str());
    }
}

int OpenOne(const char* path) {
    const std::string whole = std::filesystem::absolute(path).string();
    Fuzz::PrepareProcess();
    const S_OggFigures figures = OpenAndDecode(whole.c_str());
    std::printf("%s: %.1f ms open, %.1f ms decode, %s\n", path, figures.m_open_ms, figures.m_decode_ms,
                figures.m_opened ? "opened" : "refused");
    return 0;
}

// A real image of zeros, deflated a block at a time, so that a decoder has all of
// it to inflate.
bool WriteZeroPng(const std::string& path, const Hostile::S_PngShape& shape) {
    Bytes file = Hostile::PngSignatureAndHeader(shape);
    std::uint64_t raw = Hostile::PngRawBytes(shape);
    if (shape.m_interlaced) {
        // The seven passes, each its own rows with a filter byte.
        const std::uint32_t x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
        const std::uint32_t dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
        raw = 0;
        for (int p = 0; p < 7; ++p) {
            const std::uint64_t w = shape.m_width > x0[p] ? (shape.m_width - x0[p] + dx[p] - 1) / dx[p] : 0;
            const std::uint64_t h = shape.m_height > y0[p] ? (shape.m_height - y0[p] + dy[p] - 1) / dy[p] : 0;
            if (w > 0 && h > 0) raw += h * (1 + (w * static_cast<std::uint64_t>(shape.m_bit_depth) + 7) / 8);
        }
    }
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) return false;
    Bytes data;
    std::vector<std::uint8_t> zeros(1 << 20, 0), out(1 << 20);
    while (true) {
        const std::uint64_t take = std::min<std::uint64_t>(raw, zeros.size());
        raw -= take;
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(take);
        const int flush = raw == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            result = deflate(&z, flush);
            data.insert(data.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
        if (flush == Z_FINISH) {
            if (result != Z_STREAM_END) return false;
            break;
        }
    }
    deflateEnd(&z);
    Hostile::AppendPngChunk(file, "IDAT", data);
    Hostile::AppendPngChunk(file, "IEND", {});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::printf("%s: %zu bytes\n", path.c_str(), file.size());
    return true;
}

bool WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
    return true;
}

int WriteHostileFiles(const std::string& folder) {
    bool ok = WriteZeroPng(folder + "/grey1-65535.png", {65535, 65535, 1, 0, false});
    ok = WriteZeroPng(folder + "/grey1-65535-interlaced.png", {65535, 65535, 1, 0, true}) && ok;
    ok = WriteZeroPng(folder + "/grey1-16384.png", {16384, 16384, 1, 0, false}) && ok;
    ok = WriteZeroPng(folder + "/grey16-16384.png", {16384, 16384, 16, 0, false}) && ok;
    ok = WriteBytes(folder + "/ztxt-536.png", Hostile::TextChunkPng("zTXt", 536, 7999000)) && ok;
    ok = WriteBytes(folder + "/itxt-536.png", Hostile::TextChunkPng("iTXt", 536, 7999000)) && ok;
    ok = WriteBytes(folder + "/rgba16-paeth-4096x2048.png", Hostile::PaethPng16(4096, 2048)) && ok;
    ok = WriteBytes(folder + "/parts-32767-descending.bin", Hostile::DescendingParts(32767)) && ok;
    ok = WriteBytes(folder + "/chain-5793.bin", Hostile::Chain(5793, 1)) && ok;
    ok = WriteBytes(folder + "/chain-8000.bin", Hostile::Chain(8000, 1)) && ok;
    ok = WriteBytes(folder + "/parts-26-frames-32767.bin", Hostile::SharedFrames(26, 32767)) && ok;
    ok = WriteBytes(folder + "/chain-512-frames-1722.bin", Hostile::ChainInSharedFrames(512, 1722)) && ok;
    ok = WriteBytes(folder + "/chain-512-frames-1722-opacity-254.bin", Hostile::ChainInSharedFrames(512, 1722, 254)) && ok;
    ok = WriteBytes(folder + "/pack-15405-whole-file-entries.ovpak", Hostile::PackOfWholeFileEntries(15405)) && ok;
    for (const auto& [name, bytes] : HostileOggFiles()) ok = WriteBytes(folder + "/" + name, bytes) && ok;
    return ok ? 0 : 1;
}

int LoadOne(const char* loader, const char* path) {
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (std::strcmp(loader, "ogg") == 0) bytes = Fuzz::OggEntryInput(bytes, false);
    const Fuzz::Entry entry = Fuzz::FindTarget(loader);
    if (entry == nullptr || bytes.empty()) {
        std::fprintf(stderr, "unknown loader or empty file\n");
        return 1;
    }
    Fuzz::PrepareProcess();
    const auto start = Clock::now();
    entry(bytes.data(), bytes.size());
    std::printf("%s through %s: %.1f ms\n", path, loader, Milliseconds(Clock::now() - start));
    return 0;
}

std::uint32_t Bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

int DumpStates(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Fuzz::PrepareProcess();
    const auto chunk = Orvin::SpriteStudio::ReadSSData(bytes.data(), bytes.size());
    if (!chunk) {
        std::printf("refused\n");
        return 1;
    }
    for (const auto& pack : chunk->m_anime_packs) {
        for (const auto& animation : pack.m_animations) {
            for (const auto& [key, part] : animation.m_parts) {
                for (std::size_t f = 0; f < part.m_states.size(); ++f) {
                    const auto& s = part.m_states[f];
                    std::printf("%s %s %d %zu: %08x %08x %08x  %08x %08x %08x  %08x %08x  %u\n", pack.m_name.c_str(),
                                animation.m_name.c_str(), key, f, Bits(s.m_position.m_x), Bits(s.m_position.m_y),
                                Bits(s.m_position.m_z), Bits(s.m_rotation.m_x), Bits(s.m_rotation.m_y),
                                Bits(s.m_rotation.m_z), Bits(s.m_scale.m_x), Bits(s.m_scale.m_y), s.m_opacity);
                }
            }
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "write") == 0) return WriteHostileFiles(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "load") == 0) return LoadOne(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return DumpStates(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "ogg") == 0) return OpenOne(argv[2]);
    if (argc != 1) {
        std::fprintf(stderr, "usage: loader_benchmark [write <folder> | load <loader> <file> | dump <file> | ogg <file>]\n");
        return 2;
    }
    Fuzz::PrepareProcess();
    PrintAnimationFigures();
    PrintPngFigures();
    PrintOggFigures();
    return 0;
}
