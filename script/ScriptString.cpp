/*
 * Builds engine strings from C text, taking a null pointer as empty text.
 */
#include "script/ScriptString.h"

#include <cstring>

namespace Game::Script {

S_ScriptString::S_ScriptString(const char* text) : Orvin::String(text != nullptr ? text : "") {}

S_ScriptString::S_ScriptString(const char* text, int count) {
    if (text == nullptr || count <= 0) return;
    // ("abc", 2) gives "ab" and ("abc", 5) gives "abc".
    assign(text, ::strnlen(text, static_cast<std::size_t>(count)));
}

}  // namespace Game::Script
