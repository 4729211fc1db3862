// The loaders of outside formats: PNG images into textures, WAV sounds and Ogg
// Vorbis streams played through the mixer.
#include <cstdlib>
#include <cstring>
#include <vector>

#include <ogg/ogg.h>

#include "engine/resource/sound/SoundHandle.h"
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
        if (Platform::Gpu::CreateGpuTestWindow(64, 64) == nullptr) std::abort();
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

int PngTexture(const std::uint8_t* data, std::size_t size) {
    PrepareProcess();
    // At the limit of the game's device and at a small one, which takes the scaler.
    for (const std::uint32_t limit : {16384u, 64u}) {
        G::C_GpuShaderResourceView* view = nullptr;
        Orvin::Resource::TextureManager::CreateWicTextureFromMemory(Device(), data, size, &view, limit);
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
    const std::vector<std::uint8_t> checked = WithPageChecksums(data, size);
    WriteInput("fuzz.ogg", checked.data(), checked.size());
    // Loop points that vary with the input, so the seek to the loop start is tried too.
    const auto loop_start = static_cast<std::int32_t>(size % 3000);
    const auto loop_end = static_cast<std::int32_t>(size % 7 == 0 ? 0 : loop_start + 1 + size % 5000);
    const auto stream = S::LoadOggSoundStream("fuzz", loop_start, loop_end);
    if (stream) Play(stream, 12);
    return 0;
}

}  // namespace Fuzz
