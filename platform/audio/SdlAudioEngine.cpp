/*
 * Implements the audio engine as a mixer whose frames are pulled either by an SDL device thread or
 * by the caller through RenderFrames. The mastering voice comes first: creating it picks the
 * output from the settings SetOutput stored, fixes the rate and channel count and, for a device,
 * starts the pulling. Source voices are refused until then. Both routes end in the same Render
 * call at the stored rate and channels. Closing the mastering voice stops the device and clears
 * these values, and Release does so before it ends the source voices.
 */
#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Mixer.h"

namespace Platform::Audio {

namespace {

eOutput g_output = eOutput::DEVICE;
std::uint32_t g_pulled_rate = 48000;
std::uint32_t g_pulled_channels = 2;

class C_SdlAudioEngine;

// A member of the engine with no resources of its own: destroying it closes the engine's output
// but frees nothing, so the next CreateMasteringVoice can hand out the same object again.
class C_MasteringVoice final : public IC_MasteringVoice {
public:
    explicit C_MasteringVoice(C_SdlAudioEngine& engine) : m_engine(engine) {}
    void DestroyVoice() override;

private:
    C_SdlAudioEngine& m_engine;
};

// The engine over one SDL audio device (or none, for a pulled output). The
// device thread only pulls the mixer; SDL's device lock is never taken by the
// voice calls.
class C_SdlAudioEngine final : public IC_AudioEngine {
public:
    C_SdlAudioEngine() : m_mastering(*this) {}

    bool CreateMasteringVoice(IC_MasteringVoice** voice, std::uint32_t channels, std::uint32_t sample_rate,
                              std::uint32_t, std::uint32_t device_index, const void*) override {
        if (voice == nullptr || m_has_mastering || device_index != 0) {
            m_output_failure = m_has_mastering ? "a mastering voice exists already" : "no such output";
            return false;
        }
        switch (g_output) {
            case eOutput::NONE:
                m_output_failure = "the output is switched off";
                return false;
            case eOutput::PULLED:
                // Rate and channels fall back to the SetOutput values separately: a default rate
                // with 6 channels gives g_pulled_rate and 6.
                m_rate = sample_rate != kDefaultSampleRate ? sample_rate : g_pulled_rate;
                m_channels = channels != kDefaultChannels ? channels : g_pulled_channels;
                break;
            case eOutput::DEVICE:
                if (!OpenDevice(channels, sample_rate)) return false;
                break;
        }
        m_has_mastering = true;
        m_output_failure.clear();
        *voice = &m_mastering;
        // SDL opens a device paused, so the callbacks start only here, once all the state is set.
        // m_device stays 0 for a pulled output.
        if (m_device != 0) SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    bool CreateSourceVoice(IC_SourceVoice** voice, const S_WaveFormat* format, std::uint32_t, float,
                           IC_VoiceCallback* callback, const void*, const void*) override {
        if (voice == nullptr || format == nullptr || !m_has_mastering) return false;
        C_MixerVoice* made = m_mixer.CreateVoice(*format, callback);
        if (made == nullptr) return false;
        *voice = made;
        return true;
    }

    void RenderFrames(float* out, std::uint32_t frames) override {
        // Without a mastering voice there is no frame layout, and out is left untouched.
        if (m_channels == 0) return;
        m_mixer.Render(out, frames, m_channels, m_rate);
    }

    std::uint32_t GetOutputSampleRate() const override { return m_rate; }
    std::uint32_t GetOutputChannels() const override { return m_channels; }
    const char* GetOutputFailure() const override { return m_output_failure.c_str(); }

    void Release() override {
        // The device thread must be gone before DestroyAll, which allows no rendering meanwhile.
        // With a pulled output the caller must have stopped calling RenderFrames by now.
        if (m_has_mastering) CloseMastering();
        m_mixer.DestroyAll();
        delete this;
    }

    void CloseMastering() {
        if (m_device != 0) {
            SDL_CloseAudioDevice(m_device);  // returns once the device thread has left the mixer
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_device = 0;
        }
        // Cleared only after the device is closed, as Pull divides by a frame size made from
        // m_channels.
        m_has_mastering = false;
        m_rate = 0;
        m_channels = 0;
    }

private:
    ~C_SdlAudioEngine() = default;

    // SDL gives the length in bytes: with 2 channels a frame takes 8, so 4096 bytes ask for 512
    // frames.
    static void SDLCALL Pull(void* user, Uint8* stream, int length) {
        auto* engine = static_cast<C_SdlAudioEngine*>(user);
        const std::uint32_t frame_bytes = sizeof(float) * engine->m_channels;
        engine->RenderFrames(reinterpret_cast<float*>(stream), static_cast<std::uint32_t>(length) / frame_bytes);
    }

    bool OpenDevice(std::uint32_t channels, std::uint32_t sample_rate) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return FailOpen();
        SDL_AudioSpec native;
        std::memset(&native, 0, sizeof(native));
        char* name = nullptr;
        const bool known = SDL_GetDefaultAudioInfo(&name, &native, 0) == 0;
        SDL_free(name);

        SDL_AudioSpec want;
        std::memset(&want, 0, sizeof(want));
        want.freq = sample_rate != kDefaultSampleRate ? static_cast<int>(sample_rate)
                                                      : (known && native.freq > 0 ? native.freq : 48000);
        want.channels = static_cast<Uint8>(channels != kDefaultChannels ? channels
                                                                          : (known && native.channels > 0 ? native.channels : 2));
        want.format = AUDIO_F32SYS;
        want.samples = 512;
        want.callback = &Pull;
        want.userdata = this;
        SDL_AudioSpec have;
        // The device may change only what the caller left at its default. For a fixed rate or
        // channel count, and for the float format, SDL converts between the mixer's frames and the
        // device.
        const int allowed = (sample_rate == kDefaultSampleRate ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0) |
                            (channels == kDefaultChannels ? SDL_AUDIO_ALLOW_CHANNELS_CHANGE : 0);
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed);
        if (device == 0) {
            // The reason is taken before SDL_QuitSubSystem, which balances the init above; after a
            // successful open CloseMastering does that instead.
            FailOpen();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        if (have.channels == 0 || have.freq <= 0) {
            SDL_CloseAudioDevice(device);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_output_failure = "the device has no channels or no sample rate";
            return false;
        }
        // Rate and channels are set before the device thread first pulls (the
        // device is still paused).
        m_rate = static_cast<std::uint32_t>(have.freq);
        m_channels = have.channels;
        m_device = device;
        return true;
    }

    // Keeps SDL's reason before a later SDL call replaces it.
    bool FailOpen() {
        const char* reason = SDL_GetError();
        m_output_failure = reason != nullptr && reason[0] != '\0' ? reason : "the driver gave no reason";
        return false;
    }

    C_Mixer m_mixer;
    C_MasteringVoice m_mastering;
    std::string m_output_failure;
    SDL_AudioDeviceID m_device = 0;
    std::uint32_t m_rate = 0;
    std::uint32_t m_channels = 0;
    bool m_has_mastering = false;
};

void C_MasteringVoice::DestroyVoice() { m_engine.CloseMastering(); }

}  // namespace

// Takes effect at the next CreateMasteringVoice; an output already open keeps its rate and
// channels.
void SetOutput(eOutput output, std::uint32_t pulled_rate, std::uint32_t pulled_channels) {
    g_output = output;
    g_pulled_rate = pulled_rate;
    g_pulled_channels = pulled_channels;
}

// The new engine has no output yet. It is freed through Release, since its destructor is private.
bool CreateAudioEngine(IC_AudioEngine** engine) {
    if (engine == nullptr) return false;
    *engine = new C_SdlAudioEngine();
    return true;
}

}  // namespace Platform::Audio
