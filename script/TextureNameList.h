#pragma once

#include "engine/memory/Allocator.h"

namespace Game::Script {

// The most textures one list gives a sprite object.
constexpr std::size_t kMaxListedTextures = 16;

// The entries of a comma-separated texture list, each exactly its own
// characters (blanks included), at most kMaxListedTextures. One comma at the
// very start is stepped over; two commas in a row give an empty entry, and so
// does a comma at the very end.
Orvin::Vector<Orvin::String> SplitTextureNames(const char* names);

}  // namespace Game::Script
