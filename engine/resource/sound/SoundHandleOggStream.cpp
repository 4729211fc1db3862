#include "engine/resource/sound/SoundHandleOggStream.h"

#include <algorithm>
#include <cstring>

#include "engine/memory/Allocator.h"
#include "engine/resource/sound/SoundManager.h"
#include "engine/resource/sound/VorbisCodebookCheck.h"
#include "engine/utility/DebugPrint.h"
#include "platform/audio/SampleFormat.h"

namespace Orvin::Resource::SoundManager {

namespace {

// Holes reported in a row before a block gives up on the data as broken.
constexpr int kMaximumHolesInRow = 16;

std::atomic<std::int64_t> g_open_decoders{0};

// The library closes the data source only from the clear of a decoder it opened
// (a failed open clears itself without it), so the tally follows the decoder's
// real life whichever path forgets to clear it.
int CloseCountedOggMemory(void* file) {
    g_open_decoders.fetch_sub(1, std::memory_order_relaxed);
    return OggMemoryClose(file);
}

const ov_callbacks kCountedOggMemoryCallbacks = {&OggMemoryRead, &OggMemorySeek, &CloseCountedOggMemory,
                                                 &OggMemoryTell};

const char* ChannelWord(int count) { return count == 1 ? "channel" : "channels"; }

// The decoder gives each link of a chain in that link's own rate and channels,
// while the voice plays one format: a link that differs would play at the wrong
// pitch and with its frames misread, and loop points counted in frames of one
// rate would not fall where they were meant in another. Such a file is refused
// with the first link that differs.
bool LinksShareOneFormat(OggVorbis_File* file, const char* file_name) {
    const vorbis_info* first = ov_info(file, 0);
    const long links = ov_streams(file);
    for (long i = 1; i < links; ++i) {
        const vorbis_info* link = ov_info(file, static_cast<int>(i));
        if (link == nullptr) return false;
        if (link->rate == first->rate && link->channels == first->channels) continue;
        DebugPrint("FAILED opening %s: its links differ in rate or channels (link 1: %ld Hz, %d %s; link %ld: %ld Hz, "
                   "%d %s)\n",
                   file_name, first->rate, first->channels, ChannelWord(first->channels), i + 1, link->rate,
                   link->channels, ChannelWord(link->channels));
        return false;
    }
    return true;
}

}  // namespace

std::int64_t OpenOggStreamDecoderCount() { return g_open_decoders.load(std::memory_order_relaxed); }

void C_XAudio2VoiceCallback::OnBufferStart(void*) {
    std::lock_guard<std::mutex> lock(m_stream->m_stream_lock);
    m_stream->FillBuffer();
    m_stream->SubmitBuffer();
}

C_SoundHandleOggStream::C_SoundHandleOggStream() {
    for (auto& buffer : m_buffers) buffer = static_cast<std::uint8_t*>(Memory::g_general_memory_pool->Allocate(kBufferCapacity));
    m_voice_callback = Memory::NewInPool<C_XAudio2VoiceCallback>(this);
}

C_SoundHandleOggStream::~C_SoundHandleOggStream() {
    // The voice goes first, without the lock: once DestroyVoice returns no
    // callback is running or can run, so the decoder and buffers are ours alone.
    if (m_source_voice != nullptr) {
        m_source_voice->Stop(0, 0);
        m_source_voice->DestroyVoice();
        m_source_voice = nullptr;
    }
    if (m_is_open) ov_clear(&m_vorbis_file);
    m_is_open = false;
    DestroyOggMemoryFile(m_memory_file);
    m_memory_file = nullptr;
    ReleaseHeldLoop();
    if (Memory::g_general_memory_pool != nullptr) {
        if (m_voice_callback != nullptr) {
            m_voice_callback->~C_XAudio2VoiceCallback();
            Memory::g_general_memory_pool->Free(m_voice_callback);
        }
        for (auto& buffer : m_buffers) {
            if (buffer != nullptr) Memory::g_general_memory_pool->Free(buffer);
        }
    }
    m_voice_callback = nullptr;
    m_buffers[0] = m_buffers[1] = nullptr;
}

bool C_SoundHandleOggStream::Open(const char* file_name, std::int32_t loop_start, std::int32_t loop_end) {
    if (m_is_open) {
        ov_clear(&m_vorbis_file);
        m_is_open = false;
    }
    DestroyOggMemoryFile(m_memory_file);
    ReleaseHeldLoop();
    m_decoder_failed.store(false, std::memory_order_relaxed);
    m_failure_reported = false;
    std::strncpy(m_file_name, file_name, sizeof(m_file_name) - 1);
    m_memory_file = MakeOggMemoryFile(file_name);
    if (m_memory_file->IsEmpty()) return false;
    // Refused before the decoder unpacks a single codebook.
    std::uint64_t bytes_without_audio = 0;
    if (!MayDecoderBuildCodebooks(m_memory_file->m_file_data, m_memory_file->m_size, file_name, &bytes_without_audio))
        return false;
    if (ov_open_callbacks(m_memory_file, &m_vorbis_file, nullptr, 0, kCountedOggMemoryCallbacks) != 0) return false;
    g_open_decoders.fetch_add(1, std::memory_order_relaxed);
    m_is_open = true;

    const vorbis_info* info = ov_info(&m_vorbis_file, 0);
    if (info == nullptr || info->channels <= 0 || info->channels > 0xFFFF || info->rate <= 0) return false;
    if (!LinksShareOneFormat(&m_vorbis_file, file_name)) return false;
    const auto channels = static_cast<std::uint16_t>(info->channels);
    m_format = {};
    m_format.m_format_tag = Platform::Audio::kFormatPcm;
    m_format.m_channels = channels;
    m_format.m_samples_per_second = static_cast<std::uint32_t>(info->rate);
    m_format.m_bits_per_sample = 16;
    m_format.m_block_align = static_cast<std::uint16_t>(2u * channels);
    m_format.m_average_bytes_per_second = m_format.m_block_align * m_format.m_samples_per_second;
    m_format.m_channel_order = Platform::Audio::eChannelOrder::VORBIS;
    m_loop_start = loop_start;
    m_loop_end = loop_end;
    // A file cut short still plays what it holds, but not the piece it was meant to be.
    const ogg_int64_t total = ov_pcm_total(&m_vorbis_file, -1);
    if (total >= 0 && loop_end > total) {
        DebugPrint("%s ends at sample %lld, before its loop end %d\n", file_name, static_cast<long long>(total),
                   loop_end);
    }
    if (MayLoopBeCostly(bytes_without_audio)) HoldCostlyLoop();
    return true;
}

std::uint32_t C_SoundHandleOggStream::BlockSpace() const {
    const std::uint32_t block_align = std::max<std::uint32_t>(m_format.m_block_align, 1);
    return kBlockBytes - kBlockBytes % block_align;
}

bool C_SoundHandleOggStream::ReadBlock(std::uint8_t* buffer, std::uint32_t& bytes) {
    const std::int64_t block_align = m_format.m_block_align;
    const std::uint32_t space = BlockSpace();
    int holes = 0;
    for (;;) {
        // Whole frames only: the decoder gives none for less room than a frame,
        // which would read as the end of the data.
        std::int64_t want = space - bytes;
        if (m_loop_end > 0 && m_sample_position < m_loop_end)
            want = std::min<std::int64_t>(want, (static_cast<std::int64_t>(m_loop_end) - m_sample_position) * block_align);
        const long n = GuardedRead(reinterpret_cast<char*>(buffer + bytes), static_cast<int>(want));
        if (n == OV_HOLE) {
            // A gap in the data: skip it and go on, unless the data is nothing but gaps.
            if (++holes > kMaximumHolesInRow) return true;
            continue;
        }
        if (n < 0) return true;  // unreadable from here: treated as the end of the data
        holes = 0;
        bytes += static_cast<std::uint32_t>(n);
        m_sample_position += static_cast<std::int32_t>(n / block_align);
        if (n == 0 || (m_loop_end > 0 && m_sample_position == m_loop_end)) return true;
        if (bytes >= space) return false;
    }
}

void C_SoundHandleOggStream::SeekToLoopStart() {
    if (!CanDecode()) return;
    if (GuardedPcmSeek(m_loop_start)) {
        m_sample_position = m_loop_start;
        return;
    }
    // The loop start cannot be reached: loop the whole stream instead of
    // decoding nothing for ever.
    GuardedRawSeek(0);
    m_sample_position = 0;
}

void C_SoundHandleOggStream::LoopBack() {
    // A decoder that faulted ends the stream rather than its loop playing on.
    if (m_held_loop == nullptr || !CanDecode()) {
        SeekToLoopStart();
        return;
    }
    m_playing_held_loop = true;
    m_held_loop_offset = 0;
}

void C_SoundHandleOggStream::HoldCostlyLoop() {
    if (!CanDecode()) return;
    auto* loop = static_cast<std::uint8_t*>(Memory::g_general_memory_pool->Allocate(kMaxHeldLoopBytes));
    const std::uint64_t read_before = FileBytesRead();
    SeekToLoopStart();
    const int first_link = m_vorbis_file.current_link;
    std::uint32_t bytes = 0;
    bool ended = false;
    while (!ended && bytes + BlockSpace() <= kMaxHeldLoopBytes && CanDecode()) {
        std::uint32_t block = 0;
        ended = ReadBlock(loop + bytes, block);
        bytes += block;
    }
    // A fault of the decoder ends the stream instead.
    if (ended && CanDecode() && IsCostlyLoop(bytes, FileBytesRead() - read_before, first_link)) {
        m_held_loop = static_cast<std::uint8_t*>(Memory::g_general_memory_pool->Allocate(std::max<std::uint32_t>(bytes, 1)));
        std::memcpy(m_held_loop, loop, bytes);
        m_held_loop_bytes = bytes;
    }
    Memory::g_general_memory_pool->Free(loop);
}

bool C_SoundHandleOggStream::MayLoopBeCostly(std::uint64_t bytes_without_audio) const {
    if (bytes_without_audio > kBytesJudged) return true;
    const ogg_int64_t total = ov_pcm_total(const_cast<OggVorbis_File*>(&m_vorbis_file), -1);
    if (total < 0) return true;
    const std::int64_t end = m_loop_end > 0 ? std::min<std::int64_t>(m_loop_end, total) : total;
    // In frames: a length the file claims may be near the largest there is.
    const std::uint32_t block_align = std::max<std::uint32_t>(m_format.m_block_align, 1);
    return end - m_loop_start <= static_cast<std::int64_t>(kMaxHeldLoopBytes / block_align);
}

bool C_SoundHandleOggStream::IsCostlyLoop(std::uint32_t bytes, std::uint64_t file_bytes, int first_link) const {
    // Encoder output gives several times the audio of the bytes it reads, the
    // seek back included; a pass that reads more than it gives is mostly what
    // gives none.
    return bytes <= BlockSpace() || file_bytes > bytes || m_vorbis_file.current_link != first_link;
}

void C_SoundHandleOggStream::ReleaseHeldLoop() {
    if (m_held_loop != nullptr && Memory::g_general_memory_pool != nullptr) Memory::g_general_memory_pool->Free(m_held_loop);
    m_held_loop = nullptr;
    m_held_loop_bytes = 0;
    m_held_loop_offset = 0;
    m_playing_held_loop = false;
}

void C_SoundHandleOggStream::CopyHeldLoop(std::uint8_t* buffer, std::uint32_t& bytes) {
    const std::uint32_t space = BlockSpace();
    while (m_held_loop_bytes > 0 && bytes < space) {
        const std::uint32_t n = std::min(space - bytes, m_held_loop_bytes - m_held_loop_offset);
        std::memcpy(buffer + bytes, m_held_loop + m_held_loop_offset, n);
        bytes += n;
        m_held_loop_offset += n;
        if (m_held_loop_offset == m_held_loop_bytes) m_held_loop_offset = 0;
    }
}

long C_SoundHandleOggStream::GuardedRead(char* destination, int bytes) {
    long n = OV_EFAULT;
    auto read = [&] {
        int section = 0;
        n = ov_read(&m_vorbis_file, destination, bytes, 0, 2, 1, &section);
    };
    return Guarded(read) ? n : OV_EFAULT;
}

bool C_SoundHandleOggStream::GuardedPcmSeek(std::int64_t sample) {
    int result = -1;
    auto seek = [&] { result = ov_pcm_seek(&m_vorbis_file, sample); };
    return Guarded(seek) && result == 0;
}

bool C_SoundHandleOggStream::GuardedRawSeek(std::int64_t offset) {
    int result = -1;
    auto seek = [&] { result = ov_raw_seek(&m_vorbis_file, offset); };
    return Guarded(seek) && result == 0;
}

void C_SoundHandleOggStream::FillBuffer() {
    const std::uint32_t i = m_fill_index;
    m_buffer_bytes[i] = 0;
    // When the data ends right at the start of a block, the block is read
    // again from the loop start rather than left empty.
    for (int pass = 0; pass < 2 && m_buffer_bytes[i] == 0 && !m_playing_held_loop && CanDecode(); ++pass) {
        if (ReadBlock(m_buffers[i], m_buffer_bytes[i])) LoopBack();
    }
    // The rest of the block from the held loop, round and round.
    if (m_playing_held_loop) CopyHeldLoop(m_buffers[i], m_buffer_bytes[i]);
    m_fill_index = (i + 1) % 2;
}

void C_SoundHandleOggStream::SubmitBuffer() {
    const std::uint32_t i = m_submit_index;
    m_submit_index = (i + 1) % 2;
    if (m_buffer_bytes[i] == 0 || m_source_voice == nullptr) return;
    Platform::Audio::S_AudioBuffer buffer;
    buffer.m_flags = Platform::Audio::kEndOfStream;
    buffer.m_audio_bytes = m_buffer_bytes[i];
    buffer.m_audio_data = m_buffers[i];
    m_source_voice->SubmitSourceBuffer(&buffer);
}

void C_SoundHandleOggStream::Rewind() {
    m_fill_index = 0;
    m_submit_index = 0;
    m_sample_position = 0;
    m_buffer_bytes[0] = m_buffer_bytes[1] = 0;
    m_playing_held_loop = false;
    m_held_loop_offset = 0;
    if (CanDecode()) GuardedRawSeek(0);
    FillBuffer();
}

void C_SoundHandleOggStream::StartVoice() {
    std::lock_guard<std::mutex> lock(m_stream_lock);
    m_source_voice->Stop(0, 0);
    m_source_voice->FlushSourceBuffers();
    Rewind();
    SubmitBuffer();
    m_source_voice->Start(0, 0);
}

bool C_SoundHandleOggStream::HasFinished() {
    if (!HasDecoderFailed()) return false;
    if (!m_failure_reported) {
        m_failure_reported = true;
        DebugPrint("FAILED decoding %s: the stream stops\n", m_file_name);
    }
    return true;
}

Utility::C_SharedPtr<C_SoundHandleOggStream> MakeSoundHandleOggStream() {
    return Utility::MakeShared<C_SoundHandleOggStream>();
}

Utility::C_SharedPtr<IC_SoundHandle> CreateOggSoundHandle(const char* file_name, std::int32_t loop_start,
                                                          std::int32_t loop_end, eLoadResult* result) {
    SetLoadResult(result, eLoadResult::FAILED);
    Utility::C_SharedPtr<C_SoundHandleOggStream> stream = MakeSoundHandleOggStream();
    if (!stream->Open(file_name, loop_start, loop_end)) return {};
    if (!HasAudioOutput()) {
        // The run is silent; the file was opened only to tell a damaged one apart.
        if (Platform::Audio::IsPlayableFormat(stream->m_format)) SetLoadResult(result, eLoadResult::NO_OUTPUT);
        return {};
    }
    if (!g_xaudio2->CreateSourceVoice(&stream->m_source_voice, &stream->m_format, 0, 2.0f,
                                      stream->m_voice_callback)) {
        stream->m_source_voice = nullptr;
        DebugPrint("FAILED CreateSourceVoice\n");
        return {};
    }
    stream->m_active_list = g_sound_list;
    SetLoadResult(result, eLoadResult::LOADED);
    return stream;
}

Utility::C_SharedPtr<IC_SoundHandle> LoadOggSoundStream(const char* path, std::int32_t loop_start,
                                                        std::int32_t loop_end, eLoadResult* result) {
    SetLoadResult(result, eLoadResult::FAILED);
    char file_name[256];
    if (!MakeSoundFileName(file_name, path, ".ogg")) return {};
    return CreateOggSoundHandle(file_name, loop_start, loop_end, result);
}

}  // namespace Orvin::Resource::SoundManager
