#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <vorbis/vorbisfile.h>

#include "engine/file/FileReader.h"

namespace Orvin::Resource::SoundManager {

// A whole Ogg Vorbis file in memory, the decoder's data source.
class C_OggMemoryFile {
public:
    explicit C_OggMemoryFile(File::S_FileData data);
    ~C_OggMemoryFile();
    C_OggMemoryFile(const C_OggMemoryFile&) = delete;
    C_OggMemoryFile& operator=(const C_OggMemoryFile&) = delete;

    bool IsEmpty() const { return m_file_data == nullptr; }

    std::uint8_t* m_file_data = nullptr;
    std::uint32_t m_size = 0;
    std::int64_t m_position = 0;
    // Diagnostic: every byte handed to the decoder, which shows what the decoder
    // reads for what it gives. Written by whichever thread decodes.
    std::atomic<std::uint64_t> m_bytes_read{0};

private:
    File::C_FileReader::FreeFunction m_free;
};

// Reads the file whole (packs first, then the disk) into the general pool; a
// memory file without data when there is none.
C_OggMemoryFile* MakeOggMemoryFile(const char* file_name);
void DestroyOggMemoryFile(C_OggMemoryFile* file);

std::size_t OggMemoryRead(void* destination, std::size_t element_size, std::size_t element_count, void* file);
int OggMemorySeek(void* file, ogg_int64_t offset, int origin);
int OggMemoryClose(void* file);
long OggMemoryTell(void* file);

// The decoder's callback table over a C_OggMemoryFile.
extern const ov_callbacks kOggMemoryCallbacks;

}  // namespace Orvin::Resource::SoundManager
