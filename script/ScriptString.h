#pragma once

#include "engine/memory/Allocator.h"

namespace Game::Script {

// The engine string as the scripts' "String" class makes it. The (text, count)
// form stops at the end of the text, whatever the count, so it never reads past
// the characters it was given; a negative count takes none.
struct S_ScriptString : Orvin::String {
    S_ScriptString() = default;
    explicit S_ScriptString(const char* text);
    S_ScriptString(const char* text, int count);
};

}  // namespace Game::Script
