#include "engine/file/FileFailPoint.h"

namespace Orvin::File {

namespace Detail {

bool g_file_fail_points[FILE_FAIL_POINT_COUNT] = {};

}  // namespace Detail

namespace {

char g_steps[kFileStepCapacity + 1] = {};
std::size_t g_step_count = 0;

}  // namespace

void SetFileFailPoint(eFileFailPoint point, bool fail) {
    if (point < FILE_FAIL_POINT_COUNT) Detail::g_file_fail_points[point] = fail;
}

void ClearFileFailPoints() {
    for (bool& point : Detail::g_file_fail_points) point = false;
}

void NoteFileStep(eFileStep step) {
    if (g_step_count < kFileStepCapacity) g_steps[g_step_count++] = static_cast<char>(step);
}

const char* GetFileSteps() { return g_steps; }

void ClearFileSteps() {
    for (char& step : g_steps) step = '\0';
    g_step_count = 0;
}

}  // namespace Orvin::File
