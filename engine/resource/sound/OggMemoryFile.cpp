/*
 * Lets the Vorbis decoder read a file held in memory through stdio-like callbacks.
 * MakeOggMemoryFile loads the bytes and puts the object in the general pool; the callbacks then
 * share its m_position, which reading and seeking keep between 0 and m_size.
 */
#include "engine/resource/sound/OggMemoryFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/memory/Allocator.h"

namespace Orvin::Resource::SoundManager {

const ov_callbacks kOggMemoryCallbacks = {&OggMemoryRead, &OggMemorySeek, &OggMemoryClose, &OggMemoryTell};

C_OggMemoryFile::C_OggMemoryFile(File::S_FileData data)
    : m_file_data(data.m_data), m_size(data.m_size), m_free(std::move(data.m_deleter)) {}

C_OggMemoryFile::~C_OggMemoryFile() {
    if (m_file_data != nullptr && m_free) m_free(m_file_data);
}

C_OggMemoryFile* MakeOggMemoryFile(const char* file_name) {
    File::C_FileReader reader;
    reader.Open(file_name);
    File::S_FileData data = reader.ReadAllWith(
        [](std::size_t size, std::size_t count) { return Memory::g_general_memory_pool->Allocate(size * count); },
        [](void* pointer) {
            // The pool is looked up when the bytes are freed, and nothing is done once it is null.
            if (Memory::g_general_memory_pool != nullptr) Memory::g_general_memory_pool->Free(pointer);
        });
    return Memory::NewInPool<C_OggMemoryFile>(std::move(data));
}

void DestroyOggMemoryFile(C_OggMemoryFile* file) {
    if (file == nullptr) return;
    // The object lives in a pool block, so its destructor, which frees the file bytes, is run by
    // hand before the block goes back.
    file->~C_OggMemoryFile();
    if (Memory::g_general_memory_pool != nullptr) Memory::g_general_memory_pool->Free(file);
}

std::size_t OggMemoryRead(void* destination, std::size_t element_size, std::size_t element_count, void* source) {
    auto* file = static_cast<C_OggMemoryFile*>(source);
    if (element_size == 0) return 0;
    const std::size_t left = file->m_size - static_cast<std::size_t>(file->m_position);
    // Whole elements only: with 10 bytes left and elements of 4, it reads 2 and leaves 2 bytes.
    const std::size_t n = std::min(element_count, left / element_size);
    std::memcpy(destination, file->m_file_data + file->m_position, n * element_size);
    file->m_position += static_cast<std::int64_t>(n * element_size);
    file->m_bytes_read.fetch_add(n * element_size, std::memory_order_relaxed);
    return n;
}

int OggMemorySeek(void* source, ogg_int64_t offset, int origin) {
    auto* file = static_cast<C_OggMemoryFile*>(source);
    std::int64_t target;
    switch (origin) {
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            // Signed overflow would be undefined, so the sum is checked before it is used.
            if (__builtin_add_overflow(file->m_position, offset, &target)) return -1;
            break;
        case SEEK_END:
            if (__builtin_add_overflow(static_cast<std::int64_t>(file->m_size), offset, &target)) return -1;
            break;
        default:
            return -1;
    }
    // The end itself is a valid position. A refused seek leaves m_position unchanged.
    if (target < 0 || target > static_cast<std::int64_t>(file->m_size)) return -1;
    file->m_position = target;
    return 0;
}

// Closing the decoder frees nothing; DestroyOggMemoryFile does that.
int OggMemoryClose(void*) { return 0; }

long OggMemoryTell(void* source) { return static_cast<long>(static_cast<C_OggMemoryFile*>(source)->m_position); }

}  // namespace Orvin::Resource::SoundManager
