#include "engine/file/SavedWords.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/file/FileFailPoint.h"
#include "engine/file/PlainFile.h"
#include "engine/utility/DebugPrint.h"

namespace Orvin::File {

namespace {

constexpr std::size_t kPathSize = 4096;
constexpr int kMaxLinks = 40;  // as the kernel allows before ELOOP

// Save outcomes besides 0 (saved) and an errno value.
constexpr int kReadOnly = -1;
constexpr int kNotAFile = -2;
constexpr int kNoTemporary = -3;  // no temporary file could be made or renamed beside the file
constexpr int kNoFreeName = -4;   // every name tried for a temporary file was taken

const char* Reason(int error) {
    if (error == kReadOnly) return "it is read-only";
    if (error == kNotAFile) return "it is not a regular file";
    if (error == kNoFreeName) return "every name tried for its temporary file was taken";
    return std::strerror(error);
}

// Fills the bytes the stream holds, up to count words; a partial last word
// replaces only its own low bytes. False on a read error.
bool ReadWords(std::FILE* stream, std::uint32_t* words, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t b[4];
        const std::size_t got = std::fread(b, 1, sizeof(b), stream);
        for (std::size_t k = 0; k < got; ++k) {
            words[i] = (words[i] & ~(std::uint32_t{0xFF} << (8 * k))) | std::uint32_t{b[k]} << (8 * k);
        }
        if (got < sizeof(b)) return std::ferror(stream) == 0;
    }
    return true;
}

// The bytes go out in as few writes as possible: an overwrite in place that
// another save meets then lands whole rather than word by word.
bool WriteAll(int fd, const std::uint32_t* words, std::size_t count) {
    constexpr std::size_t kWordsAWrite = 64;
    for (std::size_t first = 0; first < count; first += kWordsAWrite) {
        const std::size_t words_now = count - first < kWordsAWrite ? count - first : kWordsAWrite;
        std::uint8_t bytes[kWordsAWrite * 4];
        for (std::size_t i = 0; i < words_now; ++i) {
            for (int k = 0; k < 4; ++k) bytes[i * 4 + k] = static_cast<std::uint8_t>(words[first + i] >> (8 * k));
        }
        std::size_t done = 0;
        while (done < words_now * 4) {
            const ssize_t n = ::write(fd, bytes + done, words_now * 4 - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
    }
    return true;
}

bool Concatenate(char (&out)[kPathSize], const char* a, std::size_t a_length, const char* b) {
    const std::size_t b_length = std::strlen(b);
    if (a_length + b_length >= kPathSize) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memmove(out, a, a_length);
    std::memcpy(out + a_length, b, b_length + 1);
    return true;
}

// Length of the folder part of path, its last slash included; 0 for a name
// in the working folder.
std::size_t FolderLength(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? static_cast<std::size_t>(slash + 1 - path) : 0;
}

// The folder path is in, "." for the working folder.
bool FolderOf(const char* path, char (&folder)[kPathSize]) {
    const std::size_t length = FolderLength(path);
    return length > 0 ? Concatenate(folder, path, length, "") : Concatenate(folder, ".", 1, "");
}

// The file that name ends at once its symbolic links are followed (it may not
// exist yet: a dangling link names the file to create). False, with errno,
// when a link cannot be read or the links loop.
bool ResolveLinks(const char* name, char (&path)[kPathSize]) {
    if (!Concatenate(path, "", 0, name)) return false;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat status;
        if (::lstat(path, &status) != 0) return errno == ENOENT;
        if (!S_ISLNK(status.st_mode)) return true;
        char target[kPathSize];
        const ssize_t n = ::readlink(path, target, sizeof(target) - 1);
        if (n < 0) return false;
        target[n] = '\0';
        // A relative target is relative to the link's own folder.
        if (!Concatenate(path, path, target[0] == '/' ? 0 : FolderLength(path), target)) return false;
    }
    errno = ELOOP;
    return false;
}

constexpr int kTemporaryFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
constexpr char kTemporaryInfix[] = ".tmp.";
constexpr char kSuffixLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kSuffixLetterCount = sizeof(kSuffixLetters) - 1;

// Letters another program cannot foretell, so that it cannot lay files in the
// way of every name a save tries. Where the kernel gives no random bytes, the
// clock, the process and a count still keep two saves apart.
void RandomSuffix(char (&suffix)[kTemporarySuffixLength + 1]) {
    std::uint8_t bytes[kTemporarySuffixLength];
    if (::getrandom(bytes, sizeof(bytes), 0) != static_cast<ssize_t>(sizeof(bytes))) {
        static std::uint64_t count = 0;
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        std::uint64_t mix = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                            (static_cast<std::uint64_t>(::getpid()) << 20) ^ ++count;
        for (std::uint8_t& byte : bytes) {
            mix = mix * 6364136223846793005u + 1442695040888963407u;
            byte = static_cast<std::uint8_t>(mix >> 56);
        }
    }
    for (std::size_t i = 0; i < kTemporarySuffixLength; ++i) suffix[i] = kSuffixLetters[bytes[i] % kSuffixLetterCount];
    suffix[kTemporarySuffixLength] = '\0';
}

bool MakeTemporaryName(const char* path, unsigned attempt, char (&temporary)[kPathSize]) {
    char suffix[kTemporarySuffixLength + 1];
    const char* given = GetTemporarySuffix(attempt);
    if (given != nullptr) {
        std::snprintf(suffix, sizeof(suffix), "%s", given);
    } else {
        RandomSuffix(suffix);
    }
    return Concatenate(temporary, path, std::strlen(path), kTemporaryInfix) &&
           Concatenate(temporary, temporary, std::strlen(temporary), suffix);
}

// Whether name is one of a save's temporary names for the file called base.
bool IsTemporaryName(const char* name, const char* base) {
    const std::size_t base_length = std::strlen(base);
    const std::size_t infix_length = sizeof(kTemporaryInfix) - 1;
    if (std::strncmp(name, base, base_length) != 0) return false;
    if (std::strncmp(name + base_length, kTemporaryInfix, infix_length) != 0) return false;
    const char* suffix = name + base_length + infix_length;
    if (std::strlen(suffix) != kTemporarySuffixLength) return false;
    for (const char* c = suffix; *c != '\0'; ++c) {
        if (std::strchr(kSuffixLetters, *c) == nullptr) return false;
    }
    return true;
}

bool IsSameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A save holds a lock on its temporary from the moment it is made until it
// has been renamed, so that a temporary whose lock is free is known to be a
// left-over. Where the file system has no locks the save goes on without.
void LockTemporary(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// Whether name in folder (AT_FDCWD for the working folder) still is the open
// file fd: a left-over is removed only while its lock is held, and a save
// only renames a temporary that no one removed in the moment before it
// locked it.
bool IsStillNamed(int fd, int folder, const char* name) {
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           IsSameFile(held, named);
}

// Removes one left-over of a save that ended before its rename (a crash, a
// kill): a regular file that no save holds. A save in flight, and anything else
// of the name (a folder, a link, a file this user may not write), stays.
void RemoveIfAbandoned(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        IsStillNamed(fd, folder, name)) {
        (void)::unlinkat(folder, name, 0);
    }
    ::close(fd);
}

// Every save clears the left-overs of earlier ones, so that saves cut short
// do not pile up beside the file.
void RemoveLeftOvers(const char* path) {
    char folder[kPathSize];
    if (!FolderOf(path, folder)) return;
    DIR* listing = ::opendir(folder);
    if (listing == nullptr) return;
    const char* base = path + FolderLength(path);
    while (const struct dirent* entry = ::readdir(listing)) {
        if (IsTemporaryName(entry->d_name, base)) RemoveIfAbandoned(::dirfd(listing), entry->d_name);
    }
    ::closedir(listing);
}

// A fresh file of this save's own beside path, made with mode less the mask
// and locked until its rename: "<path>.tmp." and random letters, a new name
// for each name already taken. -1 with errno EEXIST when every name tried was
// taken, with the folder's refusal otherwise.
int OpenTemporary(const char* path, mode_t mode, char (&temporary)[kPathSize]) {
    for (unsigned attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        if (!MakeTemporaryName(path, attempt, temporary)) return -1;
        const int fd = ::open(temporary, kTemporaryFlags, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        LockTemporary(fd);
        if (IsStillNamed(fd, AT_FDCWD, temporary)) return fd;
        ::close(fd);  // taken for a left-over before it was locked
    }
    errno = EEXIST;
    return -1;
}

// Removes a temporary of this save's own: the lock still held, its name is
// known to be this save's.
void DiscardTemporary(int fd, const char* temporary) {
    ::unlink(temporary);
    ::close(fd);
}

int SyncAndClose(int fd, bool written) {
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// The owner first: a change of owner may clear mode bits. Where the owner
// cannot be kept (an ordinary user saving a file of another), the group still
// can be when the user is in it. Compared with the temporary's own, not the
// process's: a folder may hand its files its group.
void KeepOwner(int fd, const struct stat& old) {
    struct stat made;
    if (::fstat(fd, &made) == 0 && made.st_uid == old.st_uid && made.st_gid == old.st_gid) return;
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
    (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);  // only where allowed
}

// fchmod, or the refusal a test asks for.
int ChangeMode(int fd, mode_t mode) {
    if (IsFileFailPointSet(FAIL_CHANGE_MODE)) {
        errno = EPERM;
        return -1;
    }
    return ::fchmod(fd, mode);
}

// fsync of an open folder, noted for the tests that check it follows the
// rename, or the refusal a test asks for.
int SyncFolderHandle(int fd) {
    NoteFileStep(STEP_SYNC_FOLDER);
    if (IsFileFailPointSet(FAIL_SYNC_FOLDER)) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

// Makes the rename itself durable: without it a power cut soon after a save
// may bring the old file back. The save has landed whatever this finds.
void SyncFolder(const char* path) {
    char folder[kPathSize];
    if (!FolderOf(path, folder)) return;
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)SyncFolderHandle(fd);
    ::close(fd);
}

// The old file's mode, for the temporary as its owner and group now stand.
// Where its group could not be made the old file's (a user who has left that
// group), the group it has instead is given no more than others had: the
// group's bits were meant for the old group's members alone.
mode_t KeptMode(int fd, const struct stat& old) {
    const mode_t mode = old.st_mode & 07777;
    struct stat made;
    if (::fstat(fd, &made) != 0 || made.st_gid == old.st_gid) return mode;
    const mode_t group = mode & ((mode & 07) << 3);
    return (mode & ~static_cast<mode_t>(02070)) | group;
}

bool HasMode(int fd, mode_t mode) {
    struct stat status;
    return ::fstat(fd, &status) == 0 && (status.st_mode & 07777) == mode;
}

// The temporary of a save over old (nullptr for a new file), with the owner,
// group and mode it is to end with as far as the mount allows. -1, errno set,
// when none could be made.
int MakeTemporary(const char* path, const struct stat* old, char (&temporary)[kPathSize]) {
    if (old == nullptr) {
        // A new file takes what the mask leaves of 0666, as any program's would.
        const int fd = OpenTemporary(path, 0666, temporary);
        if (fd >= 0) RunFileHook(HOOK_TEMPORARY_MADE, fd);
        return fd;
    }
    // Owner-only until it has the old file's owner and group: made with a
    // group's bits, it could be opened by the folder's group, or the process's,
    // and that handle would write into the file after the rename.
    int fd = OpenTemporary(path, 0600, temporary);
    if (fd < 0) return -1;
    RunFileHook(HOOK_TEMPORARY_MADE, fd);
    KeepOwner(fd, *old);
    const mode_t mode = KeptMode(fd, *old);
    if (ChangeMode(fd, mode) == 0 || HasMode(fd, mode)) return fd;
    // FUSE, network and FAT mounts refuse mode changes; those that keep the
    // mode a file is made with are given one made with the file's mode, so that
    // a shared file is not narrowed to its owner for good. Such mounts mostly
    // give every file their own owner and group, so the moment before its group
    // is set gives no group more than the file will. The special bits wait for
    // the owner to be set.
    DiscardTemporary(fd, temporary);
    fd = OpenTemporary(path, mode & 0777, temporary);
    if (fd < 0) return -1;
    RunFileHook(HOOK_TEMPORARY_MADE, fd);
    KeepOwner(fd, *old);
    return fd;
}

int ReplaceThroughTemporary(const char* path, const struct stat* old, const std::uint32_t* words,
                            std::size_t count) {
    RemoveLeftOvers(path);
    char temporary[kPathSize];
    const int fd = MakeTemporary(path, old, temporary);
    if (fd < 0) return errno == EEXIST ? kNoFreeName : kNoTemporary;
    errno = 0;
    int error = WriteAll(fd, words, count) ? 0 : (errno != 0 ? errno : EIO);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (error != 0) {
        DiscardTemporary(fd, temporary);
        return error;  // the disk refused the bytes: overwriting the file would likely cut it short
    }
    RunFileHook(HOOK_TEMPORARY_WRITTEN, fd);
    if (::rename(temporary, path) != 0) {
        DiscardTemporary(fd, temporary);
        return kNoTemporary;
    }
    NoteFileStep(STEP_RENAME);
    ::close(fd);  // held locked until its name was gone
    SyncFolder(path);
    return 0;
}

int WriteInPlace(const char* path, const std::uint32_t* words, std::size_t count) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    errno = 0;
    bool written = WriteAll(fd, words, count);
    written = written && ::ftruncate(fd, static_cast<off_t>(count * 4)) == 0;
    return SyncAndClose(fd, written);
}

int SaveWords(const char* name, const std::uint32_t* words, std::size_t count) {
    char path[kPathSize];
    if (!ResolveLinks(name, path)) return errno;
    struct stat old;
    const bool exists = ::stat(path, &old) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists) {
        if (!S_ISREG(old.st_mode)) return kNotAFile;
        // The write bits say what the user wants, whoever runs the game (root too).
        if ((old.st_mode & 0222) == 0) return kReadOnly;
        if (::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) return errno;
    }
    const int replaced = ReplaceThroughTemporary(path, exists ? &old : nullptr, words, count);
    if (replaced != kNoTemporary) return replaced;
    return WriteInPlace(path, words, count);
}

}  // namespace

C_SavedWordsFile::eLoadResult C_SavedWordsFile::Load(std::uint32_t* words, std::size_t count) {
    m_refused = false;
    const char* reason = nullptr;
    struct stat status;
    if (::stat(m_file_name, &status) != 0) {
        if (errno == ENOENT) return eLoadResult::MISSING;
        reason = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        reason = Reason(kNotAFile);
    } else {
        C_PlainFile file(m_file_name);
        errno = 0;
        if (!file.Open("rb")) {
            reason = errno != 0 ? std::strerror(errno) : Reason(kNotAFile);
        } else if (!ReadWords(file.GetFile(), words, count)) {
            reason = std::strerror(errno != 0 ? errno : EIO);
        }
    }
    if (reason == nullptr) return eLoadResult::LOADED;
    m_refused = true;
    DebugPrint("\"%s\" could not be read (%s): it is left as it is, and nothing is saved in it\n", m_file_name,
               reason);
    return eLoadResult::REFUSED;
}

bool C_SavedWordsFile::Save(const std::uint32_t* words, std::size_t count) const {
    if (m_refused) return false;  // told at load
    const int error = SaveWords(m_file_name, words, count);
    if (error != 0) {
        ReportSaveFailure(Reason(error));
        return false;
    }
    m_save_failure_reported = false;
    return true;
}

void C_SavedWordsFile::ReportSaveFailure(const char* reason) const {
    if (m_save_failure_reported) return;
    m_save_failure_reported = true;
    DebugPrint("\"%s\" was not saved: %s\n", m_file_name, reason);
}

}  // namespace Orvin::File
