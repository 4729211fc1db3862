#pragma once

#include <cstddef>
#include <string>

#include "engine/memory/Allocator.h"

namespace Orvin {

// The engine's wide string: UTF-16 code units over the general pool.
using WideString = std::basic_string<char16_t, std::char_traits<char16_t>, Memory::C_Allocator<char16_t>>;

namespace Text {

// Decodes the UTF-8 sequence whose lead byte is at p into one UTF-16 unit;
// available is the number of bytes of the text from p on (at least 1):
// continuation bytes missing at the end count as 0. Forms longer than three
// bytes and invalid lead bytes give '?'.
char16_t DecodeUtf8Char(const char* p, std::size_t available);

// Converts UTF-8 text up to its first zero byte or length bytes, whichever comes
// first; stray continuation bytes are dropped. Never fails.
WideString Utf8ToWide(const char* text, std::size_t length);

}  // namespace Text

}  // namespace Orvin
