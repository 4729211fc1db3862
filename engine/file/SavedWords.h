#pragma once

#include <cstddef>
#include <cstdint>

namespace Orvin::File {

// The game's saved-state files ("config", "record"): a fixed run of 32-bit
// little-endian words in the working folder, no header.

// Reads the file and copies the whole words it holds, at most count, over
// words from the start; the rest keep their values and a trailing part of a
// word is ignored. False, with nothing changed, when the file cannot be read.
bool LoadSavedWords(const char* file_name, std::uint32_t* words, std::size_t count);

// Writes the words to a temporary file beside it and renames that over the
// file, so that a save cut short (a full disk, the process killed) leaves the
// previous file whole. False when the file could not be replaced.
bool SaveSavedWords(const char* file_name, const std::uint32_t* words, std::size_t count);

}  // namespace Orvin::File
