#pragma once

#include <cstdint>

namespace Orvin::File {

// Steps of the saved-file writer that tests can make fail on purpose, for
// refusals that a test folder on an ordinary disk never gives.
enum eFileFailPoint : std::uint32_t {
    FAIL_CHANGE_MODE,  // fchmod refused, as on FUSE, network and FAT mounts
    FILE_FAIL_POINT_COUNT,
};

void SetFileFailPoint(eFileFailPoint point, bool fail);
void ClearFileFailPoints();

namespace Detail {
extern bool g_file_fail_points[FILE_FAIL_POINT_COUNT];
}  // namespace Detail

inline bool IsFileFailPointSet(eFileFailPoint point) {
    return point < FILE_FAIL_POINT_COUNT && Detail::g_file_fail_points[point];
}

}  // namespace Orvin::File
