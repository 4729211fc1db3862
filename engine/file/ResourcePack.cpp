#include "engine/file/ResourcePack.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/file/FileSize.h"
#include "platform/filesearch/FileSearch.h"

namespace Orvin::File {

std::unordered_map<std::string, S_PackEntry> g_pack_index;

namespace {

constexpr std::size_t kMaxExtensionLength = 255;

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads the index of an open pack of file_size bytes. The pack comes from
// outside: the count is bounded by what the file can hold, and an entry whose
// data would pass the end of the file is refused.
void IndexPack(std::FILE* file, long long file_size, const char* pack_file_name) {
    std::uint8_t header[kPackHeaderSize];
    if (std::fread(header, 1, sizeof(header), file) != sizeof(header)) return;
    const std::int32_t stored_count = static_cast<std::int32_t>(ReadU32(header));
    if (stored_count <= 0) return;
    const long long room = (file_size - static_cast<long long>(kPackHeaderSize)) /
                           static_cast<long long>(kPackEntrySize);
    const long long count = stored_count < room ? stored_count : room;

    S_PackEntry entry{};
    std::memcpy(entry.m_pack_file_name, pack_file_name, std::strlen(pack_file_name) + 1);
    std::uint8_t record[kPackEntrySize];
    for (long long i = 0; i < count; ++i) {
        if (std::fread(record, 1, sizeof(record), file) != sizeof(record)) return;
        UnscramblePackName(record, static_cast<std::uint32_t>(stored_count));
        const char* name = reinterpret_cast<const char*>(record);
        const std::size_t name_length = strnlen(name, kPackNameSize);
        entry.m_offset = ReadU32(record + kPackNameSize);
        entry.m_size = ReadU32(record + kPackNameSize + 4);
        const unsigned long long end = static_cast<unsigned long long>(entry.m_offset) + entry.m_size;
        if (end > static_cast<unsigned long long>(file_size)) continue;
        g_pack_index.emplace(std::string(name, name_length), entry);
    }
}

}  // namespace

bool IsResourcePackName(const char* file_name) {
    const char* dot = std::strchr(file_name, '.');
    if (dot == nullptr) return false;
    const char* extension = dot + 1;
    if (std::strlen(extension) > kMaxExtensionLength) return false;
    return std::strcmp(extension, "ovpak") == 0;
}

void ScanResourcePacks() {
    std::vector<std::string> names;
    if (!Platform::ListFiles(".", names)) {
        std::fputs("\n!! ERROR !! no file", stdout);
        std::fflush(stdout);
        return;
    }
    for (const std::string& name : names) {
        if (IsResourcePackName(name.c_str())) ReadPackIndex(name.c_str());
    }
}

void ReadPackIndex(const char* pack_file_name) {
    if (std::strlen(pack_file_name) >= kPackFileNameSize) return;
    if (!Platform::IsRegularFile(pack_file_name)) return;
    std::FILE* file = std::fopen(pack_file_name, "rb");
    if (file == nullptr) return;
    const long long size = QueryFileSize(file);
    if (size >= static_cast<long long>(kPackHeaderSize)) IndexPack(file, size, pack_file_name);
    std::fclose(file);
}

bool FindInResourcePack(const char* path, S_PackEntry* out) {
    const auto found = g_pack_index.find(std::string(path));
    if (found == g_pack_index.end()) return false;
    if (out != nullptr) *out = found->second;
    return true;
}

void UnscramblePackData(void* data, std::uint32_t size) {
    std::uint8_t* bytes = static_cast<std::uint8_t*>(data);
    std::uint32_t s = size;
    for (std::uint64_t at = 0; at < size; at += 4) {
        const std::uint64_t count = size - at < 4 ? size - at : 4;
        s = NextScrambleState(s);
        for (std::uint64_t k = 0; k < count; ++k) {
            bytes[at + k] ^= static_cast<std::uint8_t>(s >> (8 * k));
        }
    }
}

void UnscramblePackName(std::uint8_t* name, std::uint32_t entry_count) {
    std::uint32_t s = entry_count;
    for (std::size_t i = 0; i < kPackNameSize; ++i) {
        s = NextScrambleState(s);
        name[i] ^= static_cast<std::uint8_t>(s);
    }
}

}  // namespace Orvin::File
