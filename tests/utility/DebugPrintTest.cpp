#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/utility/DebugPrint.h"
#include "platform/DebugOutput.h"

namespace {

// Turned off, nothing reaches the debug output, and turned on again the output
// is as before; the fuzz programs rely on the first, every other program on the second.
TEST(DebugPrint, WritesOnlyWhileEnabled) {
    Platform::StartDebugCapture();
    Orvin::DebugPrint("before %d\n", 1);
    Orvin::SetDebugPrintEnabled(false);
    Orvin::DebugPrint("while off %d\n", 2);
    Orvin::SetDebugPrintEnabled(true);
    Orvin::DebugPrint("after %s\n", "on");
    const std::vector<std::string> lines = Platform::StopDebugCapture();
    EXPECT_EQ(lines, (std::vector<std::string>{"before 1\n", "after on\n"}));
}

}  // namespace
