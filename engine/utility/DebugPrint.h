#pragma once

namespace Orvin {

// printf-style diagnostic text to the debug output, at most 512 characters a message.
void DebugPrint(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// DebugPrint writes unless this turned it off. A fuzzer feeds the loaders broken
// files thousands of times a second, and their failure lines would bury its own
// report; everything else keeps them on.
void SetDebugPrintEnabled(bool enabled);

}  // namespace Orvin
