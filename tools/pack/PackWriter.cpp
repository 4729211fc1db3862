/*
 * Turns a folder tree into a single resource pack file. The files are read into named entries and
 * sorted, then laid out in memory as a count, an index of names, offsets and sizes, and the data,
 * and written in one go. Index and data follow the same entry order, which is what makes the
 * running offsets right.
 */
#include "tools/pack/PackWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "engine/file/ResourcePack.h"

namespace DataKit {

// All checks come before out is touched, so a refused set of entries leaves it as it was.
bool BuildResourcePack(const std::vector<S_PackInput>& entries, Bytes& out) {
    using namespace Orvin::File;
    const std::uint64_t count = entries.size();
    if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    // Summed in 64 bits, so that the total can be held against the 32-bit limit before anything is
    // narrowed.
    std::uint64_t offset = kPackHeaderSize + count * kPackEntrySize;
    for (const S_PackInput& entry : entries) {
        if (entry.m_name.empty() || entry.m_name.size() > kPackNameSize) return false;
        offset += entry.m_data.size();
    }
    if (offset > std::numeric_limits<std::uint32_t>::max()) return false;

    out.clear();
    out.reserve(static_cast<std::size_t>(offset));
    AppendI32(out, static_cast<std::int32_t>(count));
    // Data starts right after the index. Entries of 10, 0 and 5 bytes get this offset plus 0, 10
    // and 10.
    std::uint32_t data_offset = static_cast<std::uint32_t>(kPackHeaderSize + count * kPackEntrySize);
    for (const S_PackInput& entry : entries) {
        // Zero-filled, so short names are padded; a name of the full field size has no terminator.
        std::uint8_t name[kPackNameSize] = {};
        std::memcpy(name, entry.m_name.data(), entry.m_name.size());
        // Run on the plain name, this gives the stored form. It takes the entry count, which
        // therefore has to be final here.
        UnscramblePackName(name, static_cast<std::uint32_t>(count));
        AppendBytes(out, name, sizeof(name));
        AppendU32(out, data_offset);
        AppendU32(out, static_cast<std::uint32_t>(entry.m_data.size()));
        data_offset += static_cast<std::uint32_t>(entry.m_data.size());
    }
    for (const S_PackInput& entry : entries) {
        // The data is appended first and converted in place, which leaves the caller's entries
        // unchanged.
        const std::size_t at = out.size();
        AppendBytes(out, entry.m_data.data(), entry.m_data.size());
        UnscramblePackData(out.data() + at, static_cast<std::uint32_t>(entry.m_data.size()));
    }
    return true;
}

bool CollectPackFolder(const std::string& folder, std::vector<S_PackInput>& entries) {
    namespace fs = std::filesystem;
    entries.clear();
    std::error_code error;
    const fs::path root(folder);
    fs::recursive_directory_iterator it(root, error);
    if (error) return false;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error) return false;
        // Kept apart from the loop's own error: an entry whose type can't be read is skipped and
        // doesn't fail the listing.
        std::error_code type_error;
        if (!it->is_regular_file(type_error)) continue;
        S_PackInput input;
        input.m_name = it->path().lexically_relative(root).generic_string();
        std::ifstream stream(it->path(), std::ios::binary);
        if (!stream) return false;
        input.m_data.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        if (stream.bad()) return false;
        entries.push_back(std::move(input));
    }
    // Directory order is unspecified; sorting makes the same files give the same pack.
    std::sort(entries.begin(), entries.end(),
              [](const S_PackInput& a, const S_PackInput& b) { return a.m_name < b.m_name; });
    return true;
}

bool PackFolder(const std::string& folder, const std::string& pack_path) {
    namespace fs = std::filesystem;
    std::vector<S_PackInput> entries;
    if (!CollectPackFolder(folder, entries)) return false;
    // A pack written inside the folder it packs leaves its own earlier self out.
    std::error_code error;
    // Both paths are made canonical so that different spellings still match, and the pack needn't
    // exist yet. For a pack outside the folder the result begins with ".." or is empty, which
    // matches no entry.
    const fs::path inside = fs::weakly_canonical(pack_path, error).lexically_relative(fs::weakly_canonical(folder, error));
    const std::string own_name = inside.generic_string();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const S_PackInput& entry) { return entry.m_name == own_name; }),
                  entries.end());
    Bytes pack;
    if (!BuildResourcePack(entries, pack)) return false;
    return WriteWholeFile(pack_path, pack);
}

}  // namespace DataKit
