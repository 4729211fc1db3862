#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace Orvin::File {

// What a read gives: the bytes, their count and, when the caller owns the
// buffer, how to free it. No data is {nullptr, 0}.
struct S_FileData {
    std::uint8_t* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::function<void(void*)> m_deleter;
};

// Reads one file whole: from a resource pack when one holds the path, from the
// disk otherwise. Made on the caller's stack for one file.
class C_FileReader {
public:
    using AllocateFunction = std::function<void*(std::size_t size, std::size_t count)>;
    using FreeFunction = std::function<void(void*)>;

    C_FileReader() = default;
    ~C_FileReader();
    C_FileReader(const C_FileReader&) = delete;
    C_FileReader& operator=(const C_FileReader&) = delete;

    // Prepares to read the path, closing what was open before.
    void Open(const char* path);

    // Prepares to read one entry of a pack, given where its index puts it, as
    // Open does for a path the pack index holds.
    void OpenInPack(const char* pack_path, std::uint32_t offset, std::uint32_t size);

    // The whole content in a buffer the reader keeps and frees on Close; a second
    // call gives the same buffer.
    S_FileData ReadAll();

    // The whole content in a buffer from allocate(size, 1), owned by the caller and
    // freed with free (carried as the result's deleter). Every call reads again.
    S_FileData ReadAllWith(const AllocateFunction& allocate, const FreeFunction& free);

    // Closes the file and frees the reader's buffer.
    void Close();

private:
    // Positions the file and gives the byte count to read; false when there is
    // nothing that can be read whole.
    bool PrepareRead(std::uint32_t& size);
    // Reads exactly size bytes into buffer and unscrambles pack data.
    bool ReadInto(std::uint8_t* buffer, std::uint32_t size);

    std::uint8_t* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::FILE* m_file = nullptr;
    std::uint32_t m_offset = 0;
    bool m_in_pack = false;
    bool m_closed = true;
};

}  // namespace Orvin::File
