// The loaders of outside formats: PNG images into textures, WAV sounds and Ogg
// Vorbis streams played through the mixer.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <ogg/ogg.h>
#include <zlib.h>

#include "engine/resource/sound/SoundHandle.h"
#include "engine/resource/sound/SoundHandleOggStream.h"
#include "engine/resource/sound/SoundManager.h"
#include "engine/resource/texture/TextureDecoder.h"
#include "fuzz/FuzzTargets.h"
#include "platform/audio/AudioEngine.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuTestWindow.h"
#include "platform/gpu/GpuTexture.h"

namespace Fuzz {

namespace {

namespace G = Platform::Gpu;
namespace S = Orvin::Resource::SoundManager;

G::C_GpuDevice* Device() {
    static G::C_GpuDevice* const device = [] {
        // Kept for the whole run, where the leak checker sees it held.
        static const Platform::WindowHandle window = Platform::Gpu::CreateGpuTestWindow(64, 64);
        if (window == nullptr) std::abort();
        const G::eFeatureLevel levels[] = {G::FEATURE_LEVEL_11_0, G::FEATURE_LEVEL_10_1, G::FEATURE_LEVEL_10_0};
        G::C_GpuDevice* made = nullptr;
        G::C_GpuContext* context = nullptr;
        for (const G::eDriverType type : {G::DRIVER_TYPE_HARDWARE, G::DRIVER_TYPE_WARP}) {
            if (G::Succeeded(G::CreateDevice(type, G::CREATE_DEVICE_SINGLETHREADED, levels, 3, 7, &made, nullptr,
                                             &context)))
                return made;
        }
        std::abort();
    }();
    return device;
}

// The sound manager over a pulled output: this thread renders the mix, so every
// refill of a stream runs here.
void PrepareSound() {
    static const bool prepared = [] {
        Platform::Audio::SetOutput(Platform::Audio::eOutput::PULLED, 48000, 2);
        S::InitializeSound();
        if (S::g_mastering_voice == nullptr) std::abort();
        return true;
    }();
    (void)prepared;
}

// Plays the sound from the start for some game frames of mix.
void Play(const Orvin::Utility::C_SharedPtr<S::IC_SoundHandle>& sound, int frames) {
    float mix[800 * 2];
    S::PlaySoundHandle(sound);
    for (int i = 0; i < frames; ++i) {
        S::UpdateSounds();
        S::g_xaudio2->RenderFrames(mix, 800);
    }
    static_cast<S::C_SoundHandleBase*>(sound.Get())->RequestStop();
    S::UpdateSounds();
}

// The bytes with the checksum of every whole page set right. The stream layer
// drops a page whose checksum is wrong, so without this nearly every change a
// fuzzer makes to a page keeps it from the decoder: only changes outside the
// pages, or whole pages copied, would ever reach it.
std::vector<std::uint8_t> WithPageChecksums(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    constexpr std::size_t kHeaderBytes = 27;
    std::size_t offset = 0;
    while (size - offset >= kHeaderBytes) {
        std::uint8_t* page = bytes.data() + offset;
        if (std::memcmp(page, "OggS", 4) != 0) {
            ++offset;
            continue;
        }
        const std::size_t header = kHeaderBytes + page[26];
        if (size - offset < header) break;
        std::size_t body = 0;
        for (std::size_t i = kHeaderBytes; i < header; ++i) body += page[i];
        if (size - offset - header < body) break;
        ogg_page whole{page, static_cast<long>(header), page + header, static_cast<long>(body)};
        ogg_page_checksum_set(&whole);
        offset += header + body;
    }
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> WithPngChunkChecksums(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    constexpr std::size_t kSignatureBytes = 8;
    // Each chunk: a 4-byte big-endian length, a 4-byte type, the data, and the
    // 4-byte checksum of type and data.
    constexpr std::size_t kFrameBytes = 4 + 4 + 4;
    std::size_t offset = kSignatureBytes;
    while (offset <= size && size - offset >= kFrameBytes) {
        std::uint8_t* const chunk = bytes.data() + offset;
        const std::size_t length = std::size_t{chunk[0]} << 24 | std::size_t{chunk[1]} << 16 |
                                   std::size_t{chunk[2]} << 8 | std::size_t{chunk[3]};
        if (size - offset - kFrameBytes < length) break;
        const uLong sum = crc32(crc32(0L, Z_NULL, 0), chunk + 4, static_cast<uInt>(4 + length));
        std::uint8_t* const checksum = chunk + 8 + length;
        for (int i = 0; i < 4; ++i) checksum[i] = static_cast<std::uint8_t>(sum >> (24 - 8 * i));
        offset += kFrameBytes + length;
    }
    return bytes;
}

std::vector<std::uint8_t> OggEntryInput(const std::vector<std::uint8_t>& file, bool set_checksums) {
    // Made at its full size at once, not grown from one byte by an insert: GCC
    // 12's bounds check takes that insert's copy for a write past the first
    // byte's block, and says so in every build.
    std::vector<std::uint8_t> input(1 + file.size());
    input[0] = set_checksums ? 1 : 0;
    std::copy(file.begin(), file.end(), input.begin() + 1);
    return input;
}

int PngTexture(const std::uint8_t* data, std::size_t size) {
    PrepareProcess();
    const std::vector<std::uint8_t> checked = WithPngChunkChecksums(data, size);
    // At the limit of the game's device and at a small one, which takes the scaler.
    for (const std::uint32_t limit : {16384u, 64u}) {
        G::C_GpuShaderResourceView* view = nullptr;
        // An empty input passes the fuzzer's own pointer, so the decoder still
        // sees a count of 0 rather than no bytes at all.
        const std::uint8_t* const bytes = size == 0 ? data : checked.data();
        Orvin::Resource::TextureManager::CreateWicTextureFromMemory(Device(), bytes, size, &view, limit);
        G::ReleaseAndClear(view);
    }
    return 0;
}

int WaveSound(const std::uint8_t* data, std::size_t size) {
    PrepareProcess();
    PrepareSound();
    WriteInput("fuzz.wav", data, size);
    const auto sound = S::LoadWaveSound("fuzz");
    if (sound) Play(sound, 4);
    return 0;
}

int OggStream(const std::uint8_t* data, std::size_t size) {
    PrepareProcess();
    PrepareSound();
    // The first byte chooses: the rest as it is, as the game's loader meets it,
    // or with every page's checksum set right.
    const bool as_it_is = size == 0 || (data[0] & 1) == 0;
    const std::uint8_t* const file = size == 0 ? data : data + 1;
    const std::size_t file_size = size == 0 ? 0 : size - 1;
    const std::vector<std::uint8_t> checked =
        as_it_is ? std::vector<std::uint8_t>(file, file + file_size) : WithPageChecksums(file, file_size);
    WriteInput("fuzz.ogg", checked.data(), checked.size());
    // Loop points that vary with the input, so the seek to the loop start is tried too.
    const auto loop_start = static_cast<std::int32_t>(file_size % 3000);
    const auto loop_end = static_cast<std::int32_t>(file_size % 7 == 0 ? 0 : loop_start + 1 + file_size % 5000);
    {
        const auto stream = S::LoadOggSoundStream("fuzz", loop_start, loop_end);
        if (stream) Play(stream, 12);
    }
    // A stream the voices cannot play is opened and never read, so a decoder it
    // forgets to clear holds nothing but blocks the open made, and the leak
    // checker is told to pass over those libvorbisfile made itself (lsan.supp).
    // The tally sees the decoder whatever it holds.
    if (const std::int64_t open = S::OpenOggStreamDecoderCount(); open != 0) {
        std::fprintf(stderr, "Ogg entry: %lld decoder(s) still open after the stream was released\n",
                     static_cast<long long>(open));
        std::abort();
    }
    return 0;
}

}  // namespace Fuzz
