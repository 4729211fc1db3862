/*
 * Turns UTF-8 bytes into UTF-16 units: one loop counts the bytes that can start a character to
 * size the string, and a second decodes each of them with the bytes after it.
 */
#include "engine/text/Utf8.h"

#include <cstdint>
#include <cstring>

namespace Orvin::Text {

namespace {

// Continuation bytes have the form 10xxxxxx, so only a set top bit with 0x40 clear is refused.
bool StartsCharacter(unsigned char b) { return b < 0x80 || (b & 0x40) != 0; }

}  // namespace

char16_t DecodeUtf8Char(const char* p, std::size_t available) {
    const auto at = [&](std::size_t i) -> std::uint32_t {
        return i < available ? static_cast<unsigned char>(p[i]) & 0x3Fu : 0u;
    };
    const std::uint32_t b = static_cast<unsigned char>(p[0]);
    if (b < 0x80) return static_cast<char16_t>(b);
    if (b >= 0xF0) return u'?';
    // Four, six and six payload bits join into one unit: E3 81 82 gives 0x3000 | 0x40 | 0x02 =
    // 0x3042.
    if (b >= 0xE0) return static_cast<char16_t>(((b & 0x0Fu) << 12) | (at(1) << 6) | at(2));
    // 0xC0-0xDF; a continuation byte taken as a lead (0x80-0xBF) never gets here.
    return static_cast<char16_t>(((b & 0x1Fu) << 6) | at(1));
}

WideString Utf8ToWide(const char* text, std::size_t length) {
    WideString wide;
    if (text == nullptr) return wide;
    const std::size_t end = strnlen(text, length);
    std::size_t count = 0;
    for (std::size_t i = 0; i < end; ++i) count += StartsCharacter(static_cast<unsigned char>(text[i])) ? 1 : 0;
    wide.reserve(count);
    for (std::size_t i = 0; i < end; ++i) {
        if (StartsCharacter(static_cast<unsigned char>(text[i]))) wide.push_back(DecodeUtf8Char(text + i, end - i));
    }
    return wide;
}

}  // namespace Orvin::Text
