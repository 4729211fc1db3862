#pragma once

#include <string>
#include <vector>

namespace Platform {

// Lists the plain files of a folder (no sub-folders; names beginning with a dot
// included), sorted by name byte for byte so that the order never depends on
// the file system. False when the folder cannot be listed.
bool ListFiles(const char* folder, std::vector<std::string>& names);

// True when the path names a regular file (following links). A folder opens
// like a file on this platform, so readers check before they read.
bool IsRegularFile(const char* path);

// True when the path names a folder (following links).
bool IsFolder(const char* path);

}  // namespace Platform
