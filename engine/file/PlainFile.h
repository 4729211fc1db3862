#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace Orvin::File {

// What C_PlainFile::ReadAll gives; the buffer stays owned by the C_PlainFile.
// m_size counts the bytes actually read. When the file gave fewer than it held
// at the open (cut meanwhile), those bytes still come back with m_cut_short set:
// the callers know their format and decide what a short file is worth.
struct S_PlainFileData {
    std::uint8_t* m_data = nullptr;
    std::uint32_t m_size = 0;
    bool m_cut_short = false;
};

// One named file of the working folder, read whole or written by the caller
// through the open stream. Never looks into resource packs. Made on the
// caller's stack for one file.
class C_PlainFile {
public:
    static constexpr std::size_t kFileNameSize = 256;

    C_PlainFile() = default;
    explicit C_PlainFile(const char* file_name) { SetFileName(file_name); }
    ~C_PlainFile();
    C_PlainFile(const C_PlainFile&) = delete;
    C_PlainFile& operator=(const C_PlainFile&) = delete;

    // Sets the file name (cut to fit its 256-byte field).
    void SetFileName(const char* file_name);
    const char* GetFileName() const { return m_file_name; }

    // Gives back any buffer, closes any open file, then opens the file with the
    // standard mode given; true when the open succeeded.
    bool Open(const char* mode);

    // Reopens the file for binary reading and reads it whole into a general-pool
    // buffer, byte for byte. No data when the file cannot be opened; an empty file
    // gives an empty buffer; a read cut short gives what it read (see above).
    S_PlainFileData ReadAll();

    // Gives back the buffer and closes the file if open.
    void Close();

    // The open stream, for the callers' own writes; null when closed.
    std::FILE* GetFile() const { return m_file; }

private:
    void FreeBuffer();

    std::FILE* m_file = nullptr;
    std::uint8_t* m_data = nullptr;
    std::uint32_t m_size = 0;
    char m_file_name[kFileNameSize] = {};
    bool m_closed = true;
};

}  // namespace Orvin::File
