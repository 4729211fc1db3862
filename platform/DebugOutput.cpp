/*
 * Writes debug text to standard error and, while a capture runs, first copies each string into a
 * list that the writers and the capture calls share under one mutex.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <mutex>

namespace Platform {

namespace {
std::mutex g_capture_mutex;
bool g_capturing = false;
std::vector<std::string>* g_captured = nullptr;
}  // namespace

void WriteDebugString(const char* text) {
    {
        std::lock_guard<std::mutex> lock(g_capture_mutex);
        if (g_capturing && g_captured != nullptr) g_captured->emplace_back(text);
    }
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void StartDebugCapture() {
    std::lock_guard<std::mutex> lock(g_capture_mutex);
    // Starting again while a capture runs discards the strings gathered so far.
    delete g_captured;
    g_captured = new std::vector<std::string>();
    g_capturing = true;
}

std::vector<std::string> StopDebugCapture() {
    std::lock_guard<std::mutex> lock(g_capture_mutex);
    std::vector<std::string> result;
    // Without a started capture the result stays empty.
    if (g_captured != nullptr) result.swap(*g_captured);
    delete g_captured;
    g_captured = nullptr;
    g_capturing = false;
    return result;
}

}  // namespace Platform
