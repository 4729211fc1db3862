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
    // The most audio a held loop keeps (about 3 s of 44.1 kHz stereo). A loop
    // longer than this is streamed whatever it costs a pass: what it reads of
    // the file is then shared among at least 128 refills.
    static constexpr std::uint32_t kMaxHeldLoopBytes = 512 * 1024;
    // A loop a block or two long among this much that gives no audio would cost
    // each refill more than a block's decoding; encoder output has a page or so
    // of it a link.
    static constexpr std::uint64_t kBytesJudged = 64 * 1024;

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
    // Diagnostic: the bytes of the file the decoder has read since it was opened.
    std::uint64_t FileBytesRead() const {
        return m_memory_file != nullptr ? m_memory_file->m_bytes_read.load(std::memory_order_relaxed) : 0;
    }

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

    // Reads into the buffer, after the bytes it holds, until it is full or the
    // data or the loop ends; true when it ended.
    bool ReadBlock(std::uint8_t* buffer, std::uint32_t& bytes);
    // Continues at the loop start, or from the beginning when that cannot be reached.
    void SeekToLoopStart();
    // At the loop's end: on from the loop start, from memory when it is held there.
    void LoopBack();
    // Decodes the loop once at load, as the refills would decode it after each
    // loop end, and keeps it when a pass through it costs more than its refills
    // are worth: a loop no longer than a block (a seek for every block), one
    // that reads more of the file than it gives audio (a little audio among
    // pages, packets or damage that give none: each pass would read them all
    // again), or one that ends in another link than it starts (each pass would
    // make a link's decoder ready again). The refills then play it from memory,
    // round and round.
    void HoldCostlyLoop();
    // Whether only decoding the loop tells what a pass costs: its points and the
    // stream's length say it is no longer than what is held, or the file holds
    // more than kBytesJudged of what the decoder reads past for no audio (a
    // length the file claims is then not taken on trust).
    bool MayLoopBeCostly(std::uint64_t bytes_without_audio) const;
    // Whether a pass through the loop, as just decoded into `bytes` of audio
    // after `file_bytes` of the file were read for it, is worth holding.
    bool IsCostlyLoop(std::uint32_t bytes, std::uint64_t file_bytes, int first_link) const;
    void ReleaseHeldLoop();
    // Fills the buffer, after the bytes it holds, from the held loop.
    void CopyHeldLoop(std::uint8_t* buffer, std::uint32_t& bytes);
    // The most bytes of whole frames a block holds.
    std::uint32_t BlockSpace() const;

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

    // A loop costly to decode each time round, decoded at load; null otherwise.
    std::uint8_t* m_held_loop = nullptr;
    std::uint32_t m_held_loop_bytes = 0;
    std::uint32_t m_held_loop_offset = 0;  // where the next block goes on in it
    bool m_playing_held_loop = false;      // past the first loop end since the start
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
