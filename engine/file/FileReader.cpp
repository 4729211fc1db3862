#include "engine/file/FileReader.h"

#include <cstdlib>

#include "engine/file/FileSize.h"
#include "engine/file/ResourcePack.h"
#include "platform/filesearch/FileSearch.h"

namespace Orvin::File {

C_FileReader::~C_FileReader() { Close(); }

void C_FileReader::Open(const char* path) {
    Close();
    m_closed = false;
    m_in_pack = false;
    m_offset = 0;
    m_size = 0;
    if (path == nullptr) return;
    S_PackEntry entry;
    if (FindInResourcePack(path, &entry)) {
        OpenInPack(entry.m_pack_file_name, entry.m_offset, entry.m_size);
        return;
    }
    if (Platform::IsRegularFile(path)) m_file = std::fopen(path, "rb");
}

void C_FileReader::OpenInPack(const char* pack_path, std::uint32_t offset, std::uint32_t size) {
    Close();
    m_closed = false;
    if (Platform::IsRegularFile(pack_path)) m_file = std::fopen(pack_path, "rb");
    m_offset = offset;
    m_size = size;
    m_in_pack = true;
}

bool C_FileReader::PrepareRead(std::uint32_t& size) {
    if (m_file == nullptr) return false;
    if (m_in_pack) {
        size = m_size;
        return fseeko(m_file, static_cast<off_t>(m_offset), SEEK_SET) == 0;
    }
    return QueryFileSize32(m_file, size);
}

bool C_FileReader::ReadInto(std::uint8_t* buffer, std::uint32_t size) {
    // A short read (a pack changed since it was indexed, a file cut meanwhile)
    // gives no data rather than a buffer with unread bytes or a part of the file:
    // every caller parses a whole file, and a script or image cut at the wrong
    // place can still parse. Saved files that can use a part go through C_PlainFile.
    if (size > 0 && std::fread(buffer, 1, size, m_file) != size) return false;
    if (m_in_pack) UnscramblePackData(buffer, size);
    return true;
}

S_FileData C_FileReader::ReadAll() {
    if (m_data != nullptr) return S_FileData{m_data, m_size, {}};
    std::uint32_t size = 0;
    if (!PrepareRead(size)) return {};
    // At least one byte, so that an empty file reads as an empty buffer, not as no data.
    std::uint8_t* buffer = static_cast<std::uint8_t*>(std::malloc(size > 0 ? size : 1));
    if (buffer == nullptr) return {};
    if (!ReadInto(buffer, size)) {
        std::free(buffer);
        return {};
    }
    m_data = buffer;
    m_size = size;
    return S_FileData{m_data, m_size, {}};
}

S_FileData C_FileReader::ReadAllWith(const AllocateFunction& allocate, const FreeFunction& free) {
    std::uint32_t size = 0;
    if (!PrepareRead(size)) return {};
    std::uint8_t* buffer = static_cast<std::uint8_t*>(allocate(size, 1));
    if (buffer == nullptr) return {};
    if (!ReadInto(buffer, size)) {
        if (free) free(buffer);
        return {};
    }
    return S_FileData{buffer, size, free};
}

void C_FileReader::Close() {
    if (m_closed) return;
    if (m_file != nullptr) std::fclose(m_file);
    std::free(m_data);
    m_file = nullptr;
    m_data = nullptr;
    m_closed = true;
}

}  // namespace Orvin::File
