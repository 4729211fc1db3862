/*
 * Loads a WAV file whole into memory and plays it through one source voice, one buffer per start.
 * LoadWaveSound builds the file name, CreateWaveSoundHandle has ReadFile parse the chunks, and
 * only a file that passes gets a voice made from its format. From then on the handle owns both the
 * voice and the sample block, and Rewind queues that same block again for each start. Rewind,
 * StartVoice and HasFinished use the voice without a check, so they need a handle that
 * CreateWaveSoundHandle returned.
 */
#include "engine/resource/sound/WavStreamSoundHandle.h"

#include <cstring>

#include "engine/file/FileReader.h"
#include "engine/resource/sound/SoundManager.h"
#include "engine/utility/DebugPrint.h"
#include "platform/audio/SampleFormat.h"
#include "platform/riff/RiffReader.h"

namespace Orvin::Resource::SoundManager {

namespace {

std::uint16_t U16At(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Little-endian, built byte by byte so that neither alignment nor the machine's byte order
// matters: 44 AC 00 00 gives 44100. Each byte is widened first, since a top byte of 0x80 or more
// would not fit a signed int once shifted by 24.
std::uint32_t U32At(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

C_WavStreamSoundHandle::~C_WavStreamSoundHandle() {
    // The voice goes before the samples it may still be reading.
    if (m_source_voice != nullptr) {
        m_source_voice->Stop(0, 0);
        m_source_voice->DestroyVoice();
        m_source_voice = nullptr;
    }
    // When the pool is already gone the pointer is only dropped, as there is nothing left to free
    // it to.
    if (m_pcm_data != nullptr && Memory::g_general_memory_pool != nullptr) Memory::g_general_memory_pool->Free(m_pcm_data);
    m_pcm_data = nullptr;
}

void C_WavStreamSoundHandle::Rewind() {
    m_source_voice->Stop(0, 0);
    // The stop comes first because XAudio2 keeps the playing buffer of a started voice through a
    // flush, and the old block would then play ahead of the new one.
    m_source_voice->FlushSourceBuffers();
    if (m_pcm_size == 0) return;  // nothing to play; an empty buffer is not queued
    Platform::Audio::S_AudioBuffer buffer;
    buffer.m_flags = Platform::Audio::kEndOfStream;
    buffer.m_audio_bytes = m_pcm_size;
    buffer.m_audio_data = m_pcm_data;
    m_source_voice->SubmitSourceBuffer(&buffer);
}

void C_WavStreamSoundHandle::StartVoice() {
    Rewind();
    m_source_voice->Start(0, 0);
}

bool C_WavStreamSoundHandle::HasFinished() {
    Platform::Audio::S_VoiceState state;
    m_source_voice->GetState(&state);
    // Rewind queues one buffer at most, so an empty queue means it has played to its end. A sound
    // with no samples queues none and counts as finished at once.
    return state.m_buffers_queued == 0;
}

bool C_WavStreamSoundHandle::ReadFile(const char* file_name, bool with_samples) {
    using Platform::Riff::MakeFourCC;
    File::C_FileReader reader;
    reader.Open(file_name);
    const File::S_FileData file = reader.ReadAll();
    if (file.m_data == nullptr || file.m_size == 0) return false;

    Platform::Riff::C_RiffReader riff(file.m_data, file.m_size);
    Platform::Riff::S_Chunk wave;
    if (!riff.DescendRiff(MakeFourCC('W', 'A', 'V', 'E'), &wave)) return false;
    Platform::Riff::S_Chunk fmt;
    if (!riff.DescendChunk(MakeFourCC('f', 'm', 't', ' '), wave, &fmt)) return false;

    // Only the first 16 bytes describe the format; a longer chunk's rest is skipped.
    std::uint8_t format_bytes[16] = {};
    // A chunk shorter than 16 bytes is accepted and the fields it lacks stay zero: 14 bytes leave
    // the bits per sample at 0. A file cut off inside these bytes fails.
    const std::uint32_t wanted = fmt.m_declared_size < 16 ? fmt.m_declared_size : 16;
    if (riff.Read(fmt, format_bytes, wanted) < wanted) return false;

    m_format.m_format_tag = U16At(format_bytes);
    m_format.m_channels = U16At(format_bytes + 2);
    m_format.m_samples_per_second = U32At(format_bytes + 4);
    m_format.m_average_bytes_per_second = U32At(format_bytes + 8);
    m_format.m_block_align = U16At(format_bytes + 12);
    m_format.m_bits_per_sample = U16At(format_bytes + 14);
    // The extension bytes are never read, so the format must not announce any.
    m_format.m_extra_size = 0;

    riff.Ascend(fmt);
    Platform::Riff::S_Chunk data;
    if (!riff.DescendChunk(MakeFourCC('d', 'a', 't', 'a'), wave, &data)) return false;
    // The data chunk has to be there even when its samples are not wanted; the handle then keeps a
    // null block of size 0.
    if (!with_samples) return true;

    // Only the bytes present, in whole blocks: the voice is never given more than
    // was read, nor a partial frame.
    std::uint32_t size = data.m_size;
    // With 16-bit stereo, a block of 4 bytes, 1003 bytes are cut to 1000. A zero block size would
    // divide by zero, so the size then stays as it is.
    if (m_format.m_block_align != 0) size -= size % m_format.m_block_align;
    if (size > 0) {
        m_pcm_data = static_cast<std::uint8_t*>(Memory::g_general_memory_pool->Allocate(size));
        m_pcm_size = riff.Read(data, m_pcm_data, size);
    }
    return true;
}

Utility::C_SharedPtr<C_WavStreamSoundHandle> MakeWavStreamSoundHandle() {
    return Utility::MakeShared<C_WavStreamSoundHandle>();
}

Utility::C_SharedPtr<IC_SoundHandle> CreateWaveSoundHandle(const char* file_name, eLoadResult* result) {
    // Set first, so that each early return below reports a failure without saying so itself.
    SetLoadResult(result, eLoadResult::FAILED);
    const bool has_output = HasAudioOutput();
    Utility::C_SharedPtr<C_WavStreamSoundHandle> handle = MakeWavStreamSoundHandle();
    if (!handle->ReadFile(file_name, has_output)) return {};
    if (!has_output) {
        // The run is silent; the file was read only to tell a damaged one apart.
        if (Platform::Audio::IsPlayableFormat(handle->m_format)) SetLoadResult(result, eLoadResult::NO_OUTPUT);
        return {};
    }
    if (!g_xaudio2->CreateSourceVoice(&handle->m_source_voice, &handle->m_format, 0, 2.0f, nullptr)) {
        // Keeps the destructor from stopping a voice that was never made; it still frees the
        // sample block.
        handle->m_source_voice = nullptr;
        DebugPrint("FAILED CreateSourceVoice\n");
        return {};
    }
    handle->m_active_list = g_sound_list;
    SetLoadResult(result, eLoadResult::LOADED);
    return handle;
}

Utility::C_SharedPtr<IC_SoundHandle> LoadWaveSound(const char* path, eLoadResult* result) {
    SetLoadResult(result, eLoadResult::FAILED);
    char file_name[256];
    if (!MakeSoundFileName(file_name, path, ".wav")) return {};
    return CreateWaveSoundHandle(file_name, result);
}

}  // namespace Orvin::Resource::SoundManager
