#pragma once

#include <cstddef>
#include <cstdint>

namespace Orvin::File {

// Steps of the saved-file writer that tests can make fail on purpose, for
// refusals that a test folder on an ordinary disk never gives.
enum eFileFailPoint : std::uint32_t {
    FAIL_CHANGE_MODE,  // fchmod refused, as on FUSE, network and FAT mounts
    FAIL_SYNC_FOLDER,  // fsync of the file's folder refused, as by an I/O error
    FILE_FAIL_POINT_COUNT,
};

void SetFileFailPoint(eFileFailPoint point, bool fail);
void ClearFileFailPoints();

// Steps of the saved-file writer whose order decides what a power cut leaves,
// noted one letter each so that a test can read back what a save did and when.
enum eFileStep : char {
    STEP_RENAME = 'R',       // the temporary renamed over the file
    STEP_SYNC_FOLDER = 'S',  // the file's folder handed to fsync
};

void NoteFileStep(eFileStep step);
// The steps noted since the last clear, oldest first; the first
// kFileStepCapacity only.
const char* GetFileSteps();
void ClearFileSteps();

constexpr std::size_t kFileStepCapacity = 32;

namespace Detail {
extern bool g_file_fail_points[FILE_FAIL_POINT_COUNT];
}  // namespace Detail

inline bool IsFileFailPointSet(eFileFailPoint point) {
    return point < FILE_FAIL_POINT_COUNT && Detail::g_file_fail_points[point];
}

}  // namespace Orvin::File
