#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include <vorbis/vorbisfile.h>

#include "engine/resource/sound/DecoderFaultGuard.h"
#include "engine/resource/sound/OggMemoryFile.h"
#include "engine/resource/sound/SoundHandle.h"
#include "engine/resource/sound/SoundManager.h"
#include "engine/utility/SharedPtr.h"
#include "platform/audio/AudioTypes.h"

namespace Orvin::Resource::SoundManager {

class C_SoundHandleOggStream;

// The stream's voice callback: when a buffer starts playing, the next block is
// decoded and queued (audio thread).
class C_XAudio2VoiceCallback final : public Platform::Audio::IC_VoiceCallback {
public:
    explicit C_XAudio2VoiceCallback(C_SoundHandleOggStream* stream) : m_stream(stream) {}
    ~C_XAudio2VoiceCallback() = default;
    void OnBufferStart(void* buffer_context) override;

private:
    C_SoundHandleOggStream* m_stream;
};

// Music: an Ogg Vorbis file held whole in memory, decoded 4096 bytes at a time
// into two alternating buffers, looping between a loop start and a loop end (in
// samples) until it is stopped.
class C_SoundHandleOggStream final : public C_SoundHandleBase {
public:
    static constexpr std::uint32_t kBufferCapacity = 4352;
    static constexpr std::uint32_t kBlockBytes = 4096;

    C_SoundHandleOggStream();
    ~C_SoundHandleOggStream() override;
    C_SoundHandleOggStream(const C_SoundHandleOggStream&) = delete;
    C_SoundHandleOggStream& operator=(const C_SoundHandleOggStream&) = delete;

    void Rewind() override;

    // Opens the decoder over the file; false when it is missing or not Ogg Vorbis.
    bool Open(const char* file_name, std::int32_t loop_start, std::int32_t loop_end);
    // Decodes the next block into the buffer at m_fill_index.
    void FillBuffer();
    // Queues the buffer at m_submit_index; an empty block is not queued.
    void SubmitBuffer();

    const Platform::Audio::S_WaveFormat& GetFormat() const { return m_format; }
    // The decoder faulted on the stream's data; the stream stays silent.
    bool HasDecoderFailed() const { return m_decoder_failed.load(std::memory_order_acquire); }

private:
    friend class C_XAudio2VoiceCallback;
    friend Utility::C_SharedPtr<IC_SoundHandle> CreateOggSoundHandle(const char*, std::int32_t, std::int32_t,
                                                                     eLoadResult*);

    // Under the lock: stop, drop what is queued, rewind, queue buffer 0, start.
    void StartVoice() override;
    // A stream loops until it is stopped, unless its decoder failed: then it
    // stops by itself, with a line naming the file.
    bool HasFinished() override;
    // The decoder is open and has not faulted.
    bool CanDecode() const { return m_is_open && !m_decoder_failed.load(std::memory_order_relaxed); }
    // Decoder calls that turn an arithmetic fault of the library into the end of
    // the decoder: it is marked failed and never called again.
    template <typename F>
    bool Guarded(F& call) {
        if (RunGuarded(call)) return true;
        m_decoder_failed.store(true, std::memory_order_release);
        return false;
    }
    long GuardedRead(char* destination, int bytes);
    bool GuardedPcmSeek(std::int64_t sample);
    bool GuardedRawSeek(std::int64_t offset);

    // The bytes of a full block: 4096, cut to whole frames, as the decoder
    // refuses a read too short for one frame (4096 bytes are no whole number of
    // frames of 3, 5, 6 or 7 channels).
    std::uint32_t BlockBytes() const { return kBlockBytes - kBlockBytes % m_format.m_block_align; }
    // Reads into buffer i until it is full or the data or the loop ends; true
    // when it ended.
    bool ReadBlock(std::uint32_t i);
    // Continues at the loop start, or from the beginning when that cannot be reached.
    void SeekToLoopStart();

    std::uint8_t* m_buffers[2] = {};
    C_XAudio2VoiceCallback* m_voice_callback = nullptr;
    C_OggMemoryFile* m_memory_file = nullptr;
    std::uint32_t m_fill_index = 0;
    std::uint32_t m_submit_index = 0;
    std::int32_t m_loop_start = 0;
    std::int32_t m_loop_end = 0;
    std::int32_t m_sample_position = 0;  // in frames of block align bytes
    std::uint32_t m_buffer_bytes[2] = {};
    OggVorbis_File m_vorbis_file{};
    bool m_is_open = false;
    // Set by whichever thread decoded when the fault came; read by the main thread.
    std::atomic<bool> m_decoder_failed{false};
    bool m_failure_reported = false;
    char m_file_name[256] = {};
    std::mutex m_stream_lock;
};

Utility::C_SharedPtr<C_SoundHandleOggStream> MakeSoundHandleOggStream();

// Diagnostic: the streams' decoders opened and not yet cleared, in every thread.
// Lets a test see a decoder that outlives its stream, which the leak checker
// cannot tell from the library's own blocks.
std::int64_t OpenOggStreamDecoderCount();

// Opens the stream and its voice; an empty handle on failure and without an
// audio output.
Utility::C_SharedPtr<IC_SoundHandle> CreateOggSoundHandle(const char* file_name, std::int32_t loop_start,
                                                          std::int32_t loop_end, eLoadResult* result = nullptr);

}  // namespace Orvin::Resource::SoundManager
