#include "engine/file/SavedWords.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/file/PlainFile.h"

namespace Orvin::File {

namespace {

constexpr const char* kTemporarySuffix = ".tmp";

// Writes the bytes and makes sure they reached the disk before the rename, so
// that the new name never points at a file that is not complete.
bool WriteAndSync(C_PlainFile& file, const std::uint32_t* words, std::size_t count) {
    std::FILE* stream = file.GetFile();
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t bytes[4];
        for (int k = 0; k < 4; ++k) bytes[k] = static_cast<std::uint8_t>(words[i] >> (8 * k));
        if (std::fwrite(bytes, 1, sizeof(bytes), stream) != sizeof(bytes)) return false;
    }
    if (std::fflush(stream) != 0) return false;
    return ::fsync(::fileno(stream)) == 0;
}

}  // namespace

bool LoadSavedWords(const char* file_name, std::uint32_t* words, std::size_t count) {
    C_PlainFile file(file_name);
    if (!file.Open("rb")) return false;
    // Only the words wanted are read: whatever the file's length, nothing
    // beyond them is buffered.
    std::FILE* stream = file.GetFile();
    std::uint8_t b[4];
    for (std::size_t i = 0; i < count && std::fread(b, 1, sizeof(b), stream) == sizeof(b); ++i) {
        words[i] = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                   std::uint32_t{b[3]} << 24;
    }
    return true;
}

bool SaveSavedWords(const char* file_name, const std::uint32_t* words, std::size_t count) {
    const std::size_t name_length = std::strlen(file_name);
    // The temporary name must fit the plain file's name field whole.
    if (name_length + std::strlen(kTemporarySuffix) >= C_PlainFile::kFileNameSize) return false;
    char temporary_name[C_PlainFile::kFileNameSize];
    std::snprintf(temporary_name, sizeof(temporary_name), "%s%s", file_name, kTemporarySuffix);

    C_PlainFile file(temporary_name);
    if (!file.Open("wb")) return false;
    const bool written = WriteAndSync(file, words, count);
    file.Close();
    if (!written || std::rename(temporary_name, file_name) != 0) {
        std::remove(temporary_name);
        return false;
    }
    return true;
}

}  // namespace Orvin::File
