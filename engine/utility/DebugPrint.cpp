/*
 * Formats a message into a stack buffer and passes it to the platform's debug output, unless the
 * shared switch is off.
 */
#include "engine/utility/DebugPrint.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "platform/DebugOutput.h"

namespace Orvin {

namespace {
// The mixer's thread prints too.
std::atomic<bool> g_enabled{true};
}  // namespace

void SetDebugPrintEnabled(bool enabled) { g_enabled.store(enabled, std::memory_order_relaxed); }

void DebugPrint(const char* format, ...) {
    if (!g_enabled.load(std::memory_order_relaxed)) return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // A message cut at 511 characters still returns its full positive length and is printed; an
    // error or an empty result lands here.
    if (written <= 0) {
        Platform::WriteDebugString("error");
        return;
    }
    Platform::WriteDebugString(buffer);
}

}  // namespace Orvin
