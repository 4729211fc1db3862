/*
 * Wraps one stream and one pool buffer for a named file. ReadAll goes through Open, which first
 * drops the earlier buffer and stream, so a result stays valid only until the next Open, ReadAll
 * or Close, or the object's end. The stream stays open after ReadAll.
 */
#include "engine/file/PlainFile.h"

#include <cstring>

#include "engine/file/FileSize.h"
#include "engine/memory/GeneralMemoryPool.h"
#include "platform/filesearch/FileSearch.h"

namespace Orvin::File {

C_PlainFile::~C_PlainFile() { Close(); }

void C_PlainFile::SetFileName(const char* file_name) {
    std::snprintf(m_file_name, sizeof(m_file_name), "%s", file_name);
}

void C_PlainFile::FreeBuffer() {
    // The pool may already be gone when a late object closes; the pointer is then only forgotten.
    if (m_data != nullptr && Memory::g_general_memory_pool != nullptr) Memory::g_general_memory_pool->Free(m_data);
    m_data = nullptr;
    m_size = 0;
}

bool C_PlainFile::Open(const char* mode) {
    FreeBuffer();
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
        m_closed = true;
    }
    // A folder opens for plain reading like a file here; it is not one.
    const bool read_only = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
    if (read_only && !Platform::IsRegularFile(m_file_name)) return false;
    m_file = std::fopen(m_file_name, mode);
    if (m_file == nullptr) return false;
    m_closed = false;
    return true;
}

S_PlainFileData C_PlainFile::ReadAll() {
    if (!Open("rb")) return {};
    std::uint32_t size = 0;
    if (!QueryFileSize32(m_file, size)) return {};
    m_data = static_cast<std::uint8_t*>(Memory::g_general_memory_pool->Allocate(size > 0 ? size : 1));
    // If the size was 100 but only 60 bytes arrive, m_size becomes 60 and the result is marked as
    // cut short.
    m_size = size > 0 ? static_cast<std::uint32_t>(std::fread(m_data, 1, size, m_file)) : 0;
    return S_PlainFileData{m_data, m_size, m_size < size};
}

void C_PlainFile::Close() {
    FreeBuffer();
    if (m_file != nullptr) std::fclose(m_file);
    m_file = nullptr;
    m_closed = true;
}

}  // namespace Orvin::File
