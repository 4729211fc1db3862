/*
 * Reads the indexes of resource packs and undoes their scrambling. ReadPackFile does the reading
 * for two users: ReadPackIndex, which fills g_pack_index, and CheckResourcePack, which only judges
 * a pack and leaves the index alone. FindInResourcePack sees just what earlier ReadPackIndex calls
 * added, so a scan has to come before the look-ups. It yields a place in a pack, not the data:
 * whoever reads the bytes there passes them to UnscramblePackData.
 */
#include "engine/file/ResourcePack.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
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

bool LiesInside(const S_PackRecord& record, long long file_size) {
    // The sum is made in 64 bits: offset 0xFFFFFFFF with size 2 gives 0x100000001, where 32 bits
    // would wrap to 1 and pass.
    return static_cast<unsigned long long>(record.m_offset) + record.m_size <=
           static_cast<unsigned long long>(file_size);
}

// A pack's index as read from its file.
struct S_PackFile {
    bool m_opened = false;
    int m_error = 0;  // why it was not opened; 0 when it is no regular file
    bool m_counted = false;  // the entry count could be read
    long long m_size = 0;
    std::int32_t m_stored_count = 0;
    std::vector<S_PackRecord> m_records;
};

// The pack comes from outside: the count is bounded by what the file can hold,
// so a cut or foreign file yields fewer records than it claims, never a read
// past its end.
void ReadIndexRecords(std::FILE* file, S_PackFile& pack) {
    // Whole records that fit after the header: a file of 1000 bytes has room for (1000 - 4) / 268
    // = 3, whatever its count claims. A negative count makes the loop below run zero times.
    const long long room =
        (pack.m_size - static_cast<long long>(kPackHeaderSize)) / static_cast<long long>(kPackEntrySize);
    const long long count = pack.m_stored_count < room ? pack.m_stored_count : room;
    std::uint8_t record[kPackEntrySize];
    for (long long i = 0; i < count; ++i) {
        if (std::fread(record, 1, sizeof(record), file) != sizeof(record)) return;
        // The key is the count as stored, not the bounded one, since the names were scrambled with
        // it; the bounded count would garble the names of a cut pack.
        UnscramblePackName(record, static_cast<std::uint32_t>(pack.m_stored_count));
        const char* name = reinterpret_cast<const char*>(record);
        // A name that fills all 260 bytes has no ending zero, so strnlen stops at the field's end.
        pack.m_records.push_back({std::string(name, strnlen(name, kPackNameSize)), ReadU32(record + kPackNameSize),
                                  ReadU32(record + kPackNameSize + 4)});
    }
}

S_PackFile ReadPackFile(const char* path) {
    S_PackFile pack;
    if (!Platform::IsRegularFile(path, pack.m_error)) return pack;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        pack.m_error = errno;
        return pack;
    }
    pack.m_opened = true;
    pack.m_size = QueryFileSize(file);
    std::uint8_t header[kPackHeaderSize];
    // QueryFileSize has left the file at its start, so this reads the count and leaves the
    // position at the first record for ReadIndexRecords. An unknown size of -1 fails the first
    // test.
    pack.m_counted = pack.m_size >= static_cast<long long>(kPackHeaderSize) &&
                     std::fread(header, 1, sizeof(header), file) == sizeof(header);
    if (pack.m_counted) {
        pack.m_stored_count = static_cast<std::int32_t>(ReadU32(header));
        ReadIndexRecords(file, pack);
    }
    std::fclose(file);
    return pack;
}

// A name no pack writer makes, since names are relative paths: foreign bytes
// read as an index.
bool IsForeignName(const std::string& name) {
    if (name.empty()) return true;
    for (const char c : name) {
        // As unsigned, bytes from 0x80 up pass; as a signed char they would be negative and count
        // as control characters.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return true;
    }
    return false;
}

bool LooksLikePack(const S_PackFile& pack) {
    if (!pack.m_counted || pack.m_stored_count < 0) return false;
    // A count above zero without a single record is no pack at all, so INDEX_CUT_SHORT later means
    // that at least one record was read.
    if (pack.m_stored_count > 0 && pack.m_records.empty()) return false;
    for (const S_PackRecord& record : pack.m_records) {
        if (IsForeignName(record.m_name)) return false;
    }
    return true;
}

// What a user may have meant as a pack: "ovpak" in the name in any letter case.
bool LooksLikePackName(const std::string& name) {
    static const std::string kExtension = "ovpak";
    const auto same = [](char in_name, char in_extension) {
        // Only the file name's letter is lowered, so the extension searched for must stay in lower
        // case. The cast keeps tolower from getting a negative value.
        return std::tolower(static_cast<unsigned char>(in_name)) == in_extension;
    };
    return std::search(name.begin(), name.end(), kExtension.begin(), kExtension.end(), same) != name.end();
}

S_PackCheck JudgePack(S_PackFile&& pack) {
    S_PackCheck check{ePackFault::NONE, 0, {}, {}};
    if (!pack.m_opened) return S_PackCheck{ePackFault::CANNOT_OPEN, pack.m_error, {}, {}};
    if (!LooksLikePack(pack)) return S_PackCheck{ePackFault::NOT_A_PACK, 0, {}, {}};
    // LooksLikePack has already refused negative counts, so this cast cannot turn one into a huge
    // number.
    if (pack.m_records.size() < static_cast<std::size_t>(pack.m_stored_count)) {
        check.m_fault = ePackFault::INDEX_CUT_SHORT;
    }
    for (const S_PackRecord& record : pack.m_records) {
        // Only the first fault is kept: a short index hides entries that run past the end, and
        // m_entry then stays empty.
        if (check.m_fault == ePackFault::NONE && !LiesInside(record, pack.m_size)) {
            check.m_fault = ePackFault::ENTRY_CUT_SHORT;
            check.m_entry = record.m_name;
        }
    }
    check.m_records = std::move(pack.m_records);
    return check;
}

}  // namespace

S_PackCheck CheckResourcePack(const char* path) { return JudgePack(ReadPackFile(path)); }

bool ListResourcePacks(const char* folder, S_PackListing& listing) {
    std::vector<std::string> names;
    // Emptied before the folder is listed, so a failed listing leaves no old names behind.
    listing = S_PackListing();
    std::vector<std::string> folders;
    if (!Platform::ListFiles(folder, names, &folders)) return false;
    for (const std::string& name : folders) {
        if (IsResourcePackName(name.c_str())) listing.m_folders.push_back(name);
    }
    for (const std::string& name : names) {
        if (!IsResourcePackName(name.c_str())) {
            // Names that neither follow the rule nor resemble a pack's are dropped without a
            // trace.
            if (LooksLikePackName(name)) listing.m_look_alikes.push_back(name);
        } else if (name.size() < kPackFileNameSize) {
            listing.m_packs.push_back(name);
        } else {
            listing.m_long_names.push_back(name);
        }
    }
    return true;
}

bool IsResourcePackName(const char* file_name) {
    const char* dot = std::strchr(file_name, '.');
    if (dot == nullptr) return false;
    const char* extension = dot + 1;
    if (std::strlen(extension) > kMaxExtensionLength) return false;
    return std::strcmp(extension, "ovpak") == 0;
}

void ScanResourcePacks() {
    S_PackListing listing;
    if (!ListResourcePacks(".", listing)) {
        std::fputs("\n!! ERROR !! no file", stdout);
        std::fflush(stdout);
        return;
    }
    for (const std::string& pack : listing.m_packs) ReadPackIndex(pack.c_str());
}

void ReadPackIndex(const char* pack_file_name) {
    // The name must fit its field with the ending zero, so 63 characters is the longest taken; the
    // copy below relies on this check.
    if (std::strlen(pack_file_name) >= kPackFileNameSize) return;
    const S_PackFile pack = ReadPackFile(pack_file_name);
    S_PackEntry entry{};
    std::memcpy(entry.m_pack_file_name, pack_file_name, std::strlen(pack_file_name) + 1);
    for (const S_PackRecord& record : pack.m_records) {
        // An entry whose data would pass the end of the file is refused.
        if (!LiesInside(record, pack.m_size)) continue;
        entry.m_offset = record.m_offset;
        entry.m_size = record.m_size;
        // emplace leaves an existing key untouched, so the first entry of a name wins, within one
        // pack as well as between packs.
        g_pack_index.emplace(record.m_name, entry);
    }
}

bool FindInResourcePack(const char* path, S_PackEntry* out) {
    const auto found = g_pack_index.find(std::string(path));
    if (found == g_pack_index.end()) return false;
    if (out != nullptr) *out = found->second;
    return true;
}

void UnscramblePackData(void* data, std::uint32_t size) {
    std::uint8_t* bytes = static_cast<std::uint8_t*>(data);
    // The keystream starts from the entry's full size, so data must be passed whole and from its
    // first byte; a part read alone would come out wrong.
    std::uint32_t s = size;
    // The counter has 64 bits because a 32-bit one would wrap from 0xFFFFFFFC to 0 for sizes near
    // the limit and never end.
    for (std::uint64_t at = 0; at < size; at += 4) {
        // Each state covers four bytes, lowest byte first; the last may cover fewer, so 10 bytes
        // take three states used for 4, 4 and 2.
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
        // Unlike the data, a name takes a new state for every byte and uses only its low eight
        // bits. The state restarts from the count for each name, so names can be unscrambled in
        // any order.
        s = NextScrambleState(s);
        name[i] ^= static_cast<std::uint8_t>(s);
    }
}

}  // namespace Orvin::File
