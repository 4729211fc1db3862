#pragma once

#include <cstdint>

namespace Platform::Audio {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;

// The order of the channels in a frame, for sources of 3 channels or more (mono
// and stereo are the same in both). The two decoders the game uses put them in
// different orders, and neither file format stores its order beside the samples.
enum class eChannelOrder : std::uint16_t {
    // RIFF WAVE's: the speakers in the order of their position bits, those of the
    // usual layout for the count (3: front left, right, LFE; 4: quad; 5: 4.1;
    // 6: 5.1; 7: 6.1 with back centre and sides; 8: 7.1 with backs and sides).
    WAVE = 0,
    // Vorbis's: front left, centre, right first (3: L C R; 4: quad; 5: 5.0;
    // 6: 5.1 with LFE last; 7: 6.1 with sides, rear centre, LFE; 8: 7.1 with
    // sides, rears, LFE).
    VORBIS = 1,
};

// The bytes of a PCM format as a RIFF WAVE "fmt " chunk stores them, followed by
// the size of any extra format data (always 0 here), and the order of the
// channels, which the chunk does not store.
struct S_WaveFormat {
    std::uint16_t m_format_tag = 0;
    std::uint16_t m_channels = 0;
    std::uint32_t m_samples_per_second = 0;
    std::uint32_t m_average_bytes_per_second = 0;
    std::uint16_t m_block_align = 0;
    std::uint16_t m_bits_per_sample = 0;
    std::uint16_t m_extra_size = 0;
    eChannelOrder m_channel_order = eChannelOrder::WAVE;
};

// Channels a source voice takes at most: the largest layout either order names.
constexpr std::uint16_t kMaximumSourceChannels = 8;
// Rates a source voice accepts, in frames per second.
constexpr std::uint32_t kMinimumSampleRate = 1000;
constexpr std::uint32_t kMaximumSampleRate = 200000;
// Buffers a source voice holds at once, the playing one included.
constexpr std::uint32_t kMaximumQueuedBuffers = 64;

// Flag of the last buffer of a stream.
constexpr std::uint32_t kEndOfStream = 0x40;

// One block of samples handed to a source voice. The bytes are copied when the
// buffer is submitted, so the caller may reuse or free them at once. PlayBegin,
// PlayLength and the loop fields must be 0 (the whole buffer, once).
struct S_AudioBuffer {
    std::uint32_t m_flags = 0;
    std::uint32_t m_audio_bytes = 0;
    const std::uint8_t* m_audio_data = nullptr;
    std::uint32_t m_play_begin = 0;
    std::uint32_t m_play_length = 0;
    std::uint32_t m_loop_begin = 0;
    std::uint32_t m_loop_length = 0;
    std::uint32_t m_loop_count = 0;
    void* m_context = nullptr;
};

struct S_VoiceState {
    void* m_current_buffer_context = nullptr;
    // Buffers still queued, the one playing included.
    std::uint32_t m_buffers_queued = 0;
};

// Called on the audio thread, outside every lock of the mixer. A callback may
// make any call on its voice except DestroyVoice.
class IC_VoiceCallback {
public:
    // The mixer begins a buffer (also the first one after Start). A buffer
    // submitted from here plays in the same mixing pass.
    virtual void OnBufferStart(void* buffer_context) = 0;

protected:
    ~IC_VoiceCallback() = default;
};

// A voice playing submitted buffers of one PCM format. Every call returns at
// once: none of them waits for the mixing thread, except DestroyVoice, which
// waits for a callback in flight. operation_set must be 0 (immediate).
class IC_SourceVoice {
public:
    virtual bool Start(std::uint32_t flags, std::uint32_t operation_set) = 0;
    // Stops at once, keeping the position in the playing buffer.
    virtual bool Stop(std::uint32_t flags, std::uint32_t operation_set) = 0;
    // False for a buffer of 0 bytes, of a size that is not whole frames, with play
    // or loop regions, or when the queue is full.
    virtual bool SubmitSourceBuffer(const S_AudioBuffer* buffer, const void* buffer_wma = nullptr) = 0;
    // Drops every queued buffer; a started voice keeps the one it is playing.
    virtual bool FlushSourceBuffers() = 0;
    virtual void GetState(S_VoiceState* state) = 0;
    // Linear gain, not clamped.
    virtual bool SetVolume(float volume, std::uint32_t operation_set) = 0;
    // Ends the voice: waits for a callback in flight; no callback runs afterwards.
    virtual void DestroyVoice() = 0;

protected:
    ~IC_SourceVoice() = default;
};

class IC_MasteringVoice {
public:
    // Closes the output; the mixer stops being pulled.
    virtual void DestroyVoice() = 0;

protected:
    ~IC_MasteringVoice() = default;
};

constexpr std::uint32_t kDefaultChannels = 0;
constexpr std::uint32_t kDefaultSampleRate = 0;

// The audio engine: makes voices and mixes them into the mastering voice.
class IC_AudioEngine {
public:
    // Opens the output: the default audio device at its own rate and channels
    // (channels and rate kDefault...). False when no output can be opened, or
    // when a mastering voice exists already.
    virtual bool CreateMasteringVoice(IC_MasteringVoice** voice, std::uint32_t channels, std::uint32_t sample_rate,
                                      std::uint32_t flags, std::uint32_t device_index,
                                      const void* effect_chain = nullptr) = 0;
    // False when there is no mastering voice or the format is not one the mixer
    // plays: PCM of 8 (unsigned), 16, 24 or 32 bits or 32-bit float, 1 to
    // kMaximumSourceChannels channels in a known order, block align = channels x
    // bytes per sample, a rate within kMinimumSampleRate..kMaximumSampleRate.
    // Sources of more than two channels are mixed down to the front pair.
    virtual bool CreateSourceVoice(IC_SourceVoice** voice, const S_WaveFormat* format, std::uint32_t flags,
                                   float max_frequency_ratio, IC_VoiceCallback* callback,
                                   const void* send_list = nullptr, const void* effect_chain = nullptr) = 0;
    // Mixes the next frames of every voice into out (interleaved float at the
    // mastering voice's rate and channel count; zeros first). The device thread
    // calls this; with a pulled output (SetOutput) the caller does. One caller at
    // a time.
    virtual void RenderFrames(float* out, std::uint32_t frames) = 0;
    // Rate and channels of the mastering voice, 0 without one.
    virtual std::uint32_t GetOutputSampleRate() const = 0;
    virtual std::uint32_t GetOutputChannels() const = 0;
    // Why the last CreateMasteringVoice failed, in the driver's words where it
    // gave any; empty once a mastering voice exists.
    virtual const char* GetOutputFailure() const = 0;
    // Ends the engine and every voice still alive. The mastering voice must be
    // destroyed first.
    virtual void Release() = 0;

protected:
    ~IC_AudioEngine() = default;
};

}  // namespace Platform::Audio
