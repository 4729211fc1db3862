/*
 * Cuts a comma-separated list of texture names into strings.
 */
#include "script/TextureNameList.h"

#include <cstring>

namespace Game::Script {

Orvin::Vector<Orvin::String> SplitTextureNames(const char* names) {
    Orvin::Vector<Orvin::String> entries;
    if (names == nullptr) return entries;
    const char* current = names;
    while (*current != '\0' && entries.size() < kMaxListedTextures) {
        // Steps over one separator only: "a,,b" gives "a", an empty entry and "b", because the
        // second comma ends the empty entry.
        if (*current == ',') ++current;
        const std::size_t length = std::strcspn(current, ",");
        entries.emplace_back(current, length);
        current += length;
    }
    return entries;
}

}  // namespace Game::Script
