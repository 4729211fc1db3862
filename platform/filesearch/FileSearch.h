#pragma once

#include <string>
#include <vector>

namespace Platform {

// Lists what a folder holds other than folders (following links): its files, and
// links that lead to a file or to nothing, so that a reader of the list can say
// that a listed name cannot be opened rather than not see it. Names beginning
// with a dot are included; sorted by name byte for byte so that the order never
// depends on the file system. False when the folder cannot be listed.
bool ListFiles(const char* folder, std::vector<std::string>& names);

// True when the path names a regular file (following links). A folder opens
// like a file on this platform, so readers check before they read.
bool IsRegularFile(const char* path);

// True when the path names a folder (following links).
bool IsFolder(const char* path);

}  // namespace Platform
