#include "engine/file/FileFailPoint.h"

namespace Orvin::File {

namespace Detail {

bool g_file_fail_points[FILE_FAIL_POINT_COUNT] = {};

}  // namespace Detail

void SetFileFailPoint(eFileFailPoint point, bool fail) {
    if (point < FILE_FAIL_POINT_COUNT) Detail::g_file_fail_points[point] = fail;
}

void ClearFileFailPoints() {
    for (bool& point : Detail::g_file_fail_points) point = false;
}

}  // namespace Orvin::File
