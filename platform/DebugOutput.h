#pragma once

#include <string>
#include <vector>

namespace Platform {

// The debugger-output sink: standard error. Tests may capture what is written.
void WriteDebugString(const char* text);

// Captures every string written from now on until StopDebugCapture (tests only).
void StartDebugCapture();
std::vector<std::string> StopDebugCapture();

}  // namespace Platform
