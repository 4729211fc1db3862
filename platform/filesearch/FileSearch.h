#pragma once

#include <string>
#include <vector>

namespace Platform {

// Lists what a folder holds other than folders (following links): its files, and
// links that lead to a file or to nothing, so that a reader of the list can say
// that a listed name cannot be opened rather than not see it. Names beginning
// with a dot are included; sorted by name byte for byte so that the order never
// depends on the file system. False when the folder cannot be listed.
// The folders it holds (following links) go to folders where given, sorted the
// same way, from the same one pass over the folder.
bool ListFiles(const char* folder, std::vector<std::string>& names, std::vector<std::string>* folders = nullptr);

// True when the path names a regular file (following links). A folder opens
// like a file on this platform, so readers check before they read.
bool IsRegularFile(const char* path);

// As IsRegularFile; when false, error is the system's error number for why the
// path cannot be looked up (a link to nothing, a loop of links, a folder on the
// way that may not be searched), or 0 when it names something that is not a
// regular file.
bool IsRegularFile(const char* path, int& error);

// True when the path names a folder (following links).
bool IsFolder(const char* path);

}  // namespace Platform
