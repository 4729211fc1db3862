#include "engine/utility/DebugPrint.h"

#include <cstdarg>
#include <cstdio>

#include "platform/DebugOutput.h"

namespace Orvin {

void DebugPrint(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written <= 0) {
        Platform::WriteDebugString("error");
        return;
    }
    Platform::WriteDebugString(buffer);
}

}  // namespace Orvin
