/*
 * Holds, in plain globals, the switches by which a test steers a file save, and a log of the steps
 * noted. A test sets them beforehand; the saving code consults them and calls RunFileHook and
 * NoteFileStep as it goes. ClearFileFailPoints leaves the step log alone, which only
 * ClearFileSteps empties.
 */
#include "engine/file/FileFailPoint.h"

namespace Orvin::File {

namespace Detail {

bool g_file_fail_points[FILE_FAIL_POINT_COUNT] = {};

}  // namespace Detail

namespace {

char g_steps[kFileStepCapacity + 1] = {};
std::size_t g_step_count = 0;
FileHook g_hook = nullptr;
const char* const* g_suffixes = nullptr;
std::size_t g_suffix_count = 0;

}  // namespace

void SetFileFailPoint(eFileFailPoint point, bool fail) {
    if (point < FILE_FAIL_POINT_COUNT) Detail::g_file_fail_points[point] = fail;
}

void ClearFileFailPoints() {
    for (bool& point : Detail::g_file_fail_points) point = false;
    g_hook = nullptr;
    g_suffixes = nullptr;
    g_suffix_count = 0;
}

void NoteFileStep(eFileStep step) {
    // Steps beyond the capacity are dropped, so the array's extra last byte stays zero and
    // GetFileSteps can hand it out as a string.
    if (g_step_count < kFileStepCapacity) g_steps[g_step_count++] = static_cast<char>(step);
}

const char* GetFileSteps() { return g_steps; }

void ClearFileSteps() {
    for (char& step : g_steps) step = '\0';
    g_step_count = 0;
}

void SetFileHook(FileHook hook) { g_hook = hook; }

void RunFileHook(eFileHookPoint point, int temporary_fd) {
    if (g_hook != nullptr) g_hook(point, temporary_fd);
}

void SetTemporarySuffixes(const char* const* suffixes, std::size_t count) {
    g_suffixes = suffixes;
    g_suffix_count = suffixes != nullptr ? count : 0;
}

const char* GetTemporarySuffix(unsigned attempt) {
    return attempt < g_suffix_count ? g_suffixes[attempt] : nullptr;
}

}  // namespace Orvin::File
