#pragma once

namespace Orvin {

// printf-style diagnostic text to the debug output, at most 512 characters a message.
void DebugPrint(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace Orvin
