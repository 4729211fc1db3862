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
// Clears the fail points, the hook and the suffixes below too.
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

// Moments of a save at which a test may look at the temporary file through
// its handle, or hold the save there while another one runs.
enum eFileHookPoint : std::uint32_t {
    HOOK_TEMPORARY_MADE,     // just made: its owner and group not yet the old file's
    HOOK_TEMPORARY_WRITTEN,  // written whole and synced, not yet renamed
};

using FileHook = void (*)(eFileHookPoint point, int temporary_fd);
// nullptr removes the hook.
void SetFileHook(FileHook hook);
void RunFileHook(eFileHookPoint point, int temporary_fd);

// A temporary file is named "<file>.tmp." and kTemporarySuffixLength random
// letters or digits; a save tries at most kTemporaryNameTries names.
constexpr std::size_t kTemporarySuffixLength = 6;
constexpr unsigned kTemporaryNameTries = 100;

// Suffixes a test makes every save try first, in order, so that it can lay
// left-overs in their way; nullptr (or fewer than kTemporaryNameTries) leaves
// the rest random. The array and its strings must outlive the saves.
void SetTemporarySuffixes(const char* const* suffixes, std::size_t count);
// The suffix a test gave for this try of a save, or nullptr.
const char* GetTemporarySuffix(unsigned attempt);

namespace Detail {
extern bool g_file_fail_points[FILE_FAIL_POINT_COUNT];
}  // namespace Detail

inline bool IsFileFailPointSet(eFileFailPoint point) {
    return point < FILE_FAIL_POINT_COUNT && Detail::g_file_fail_points[point];
}

}  // namespace Orvin::File
