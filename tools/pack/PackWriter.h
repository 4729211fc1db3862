#pragma once

#include <string>
#include <vector>

#include "tools/common/FileWrite.h"

namespace DataKit {

struct S_PackInput {
    std::string m_name;  // entry name, a relative path with '/' separators
    Bytes m_data;
};

// Builds a resource pack: the index (scrambled names) followed by the entries'
// data (scrambled) in the given order. False when a name is empty or longer than
// the 260-byte field, or when the pack would not fit 32-bit offsets.
bool BuildResourcePack(const std::vector<S_PackInput>& entries, Bytes& out);

// Collects every regular file under folder (recursively) as entries named by
// their path relative to folder, sorted by name. False when the folder cannot
// be listed or a file cannot be read.
bool CollectPackFolder(const std::string& folder, std::vector<S_PackInput>& entries);

// CollectPackFolder + BuildResourcePack + WriteWholeFile; a pack written inside
// the folder does not take in an earlier pack of the same path.
bool PackFolder(const std::string& folder, const std::string& pack_path);

}  // namespace DataKit
