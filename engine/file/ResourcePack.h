#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Orvin::File {

// Layout of a resource pack: a signed 32-bit entry count, then per entry a
// scrambled 260-byte name, the data's offset from the start of the pack and its
// size (all little-endian); the entries' data, scrambled, anywhere in the file.
constexpr std::size_t kPackNameSize = 260;
constexpr std::size_t kPackEntrySize = kPackNameSize + 4 + 4;
constexpr std::size_t kPackHeaderSize = 4;
constexpr std::size_t kPackFileNameSize = 64;

// Where one entry's data lives.
struct S_PackEntry {
    char m_pack_file_name[kPackFileNameSize];  // as listed in the working folder, zero-terminated
    std::uint32_t m_offset;
    std::uint32_t m_size;
};

// Every pack entry of the working folder by entry name (exact, case-sensitive).
// Lives on the runtime heap: it exists before the general pool and after it.
extern std::unordered_map<std::string, S_PackEntry> g_pack_index;

// One step of the scrambling keystream (xorshift32).
inline std::uint32_t NextScrambleState(std::uint32_t s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Indexes every ".ovpak" file of the working folder, first listed wins.
void ScanResourcePacks();

// Adds one pack's entries to g_pack_index; an existing name keeps its entry.
// A pack that cannot be opened adds nothing; of a malformed one only the entries
// that lie wholly inside the file are added.
void ReadPackIndex(const char* pack_file_name);

// Exact look-up; copies the entry out when found and out is given.
bool FindInResourcePack(const char* path, S_PackEntry* out);

// Scrambles or unscrambles (the same operation) one entry's data in place.
void UnscramblePackData(void* data, std::uint32_t size);

// Scrambles or unscrambles one 260-byte name field of a pack of entry_count entries.
void UnscramblePackName(std::uint8_t* name, std::uint32_t entry_count);

// What a pack holds as far as its index tells, for a start that must not run
// on data that is not whole.
enum class ePackFault {
    NONE,
    CANNOT_OPEN,
    NOT_A_PACK,       // no entry count, a negative one, or an index no pack writer makes
    INDEX_CUT_SHORT,  // the index lists more entries than the file holds
    ENTRY_CUT_SHORT,  // an entry's data runs past the end of the file
};

// One entry as a pack's index lists it, its name unscrambled.
struct S_PackRecord {
    std::string m_name;
    std::uint32_t m_offset;
    std::uint32_t m_size;
};

struct S_PackCheck {
    ePackFault m_fault;
    // Why it cannot be opened, as the system's error number; 0 when it names
    // something other than a regular file.
    int m_error;
    std::string m_entry;                  // the first entry that runs past the end
    std::vector<S_PackRecord> m_records;  // every listed entry, unless the file is no pack
};

// Reads a pack's index (not its data) and says whether every entry lies inside it.
S_PackCheck CheckResourcePack(const char* path);

// A folder's listing as the pack scan takes it, every list sorted by name.
struct S_PackListing {
    std::vector<std::string> m_packs;  // what ScanResourcePacks indexes there
    // Packs by their name whose names do not fit S_PackEntry: the scan passes
    // them over.
    std::vector<std::string> m_long_names;
    // Names that look like a pack's ("ovpak" in any letter case) but are not one
    // by the rule, such as "talvira.ovpak.bak", "TALVIRA.OVPAK", "talvira.v2.ovpak".
    std::vector<std::string> m_look_alikes;
    // Folders by a pack's name: the scan passes them over.
    std::vector<std::string> m_folders;
};

// Lists a folder for the pack scan; false when the folder cannot be listed.
// The one rule by which the scan and the check at start take packs.
bool ListResourcePacks(const char* folder, S_PackListing& listing);

// True when a file name is a pack's: the text after its first '.' is "ovpak".
bool IsResourcePackName(const char* file_name);

}  // namespace Orvin::File
