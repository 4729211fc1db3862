#include "engine/file/SavedWords.h"

#include <fcntl.h>
#include <sys/stat.h>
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

const char* Reason(int error) {
    if (error == kReadOnly) return "it is read-only";
    if (error == kNotAFile) return "it is not a regular file";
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

bool WriteAll(int fd, const std::uint32_t* words, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t bytes[4];
        for (int k = 0; k < 4; ++k) bytes[k] = static_cast<std::uint8_t>(words[i] >> (8 * k));
        std::size_t done = 0;
        while (done < sizeof(bytes)) {
            const ssize_t n = ::write(fd, bytes + done, sizeof(bytes) - done);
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
constexpr unsigned kUniqueNameTries = 100;

// A fresh file of our own beside path, made with mode less the mask:
// "<path>.tmp" (a left-over of a save cut short is removed first), or a
// unique name when that one is blocked (a folder of that name, say). Made
// with its final mode, not mkstemp's 0600: a mount that refuses mode changes
// keeps the mode a file is made with. -1 when none can be made.
int OpenTemporary(const char* path, mode_t mode, char (&temporary)[kPathSize]) {
    if (!Concatenate(temporary, path, std::strlen(path), ".tmp")) return -1;
    ::unlink(temporary);
    int fd = ::open(temporary, kTemporaryFlags, mode);
    for (unsigned attempt = 0; fd < 0 && attempt < kUniqueNameTries; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof(suffix), ".tmp.%ld.%u", static_cast<long>(::getpid()), attempt);
        if (!Concatenate(temporary, path, std::strlen(path), suffix)) return -1;
        fd = ::open(temporary, kTemporaryFlags, mode);
        if (fd < 0 && errno != EEXIST) return -1;  // a left-over of the same number is stepped over
    }
    return fd;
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
    char folder[kPathSize] = ".";
    const std::size_t length = FolderLength(path);
    if (length > 0 && !Concatenate(folder, path, length, "")) return;
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)SyncFolderHandle(fd);
    ::close(fd);
}

int ReplaceThroughTemporary(const char* path, const struct stat* old, const std::uint32_t* words,
                            std::size_t count) {
    char temporary[kPathSize];
    // A new file takes what the mask leaves of 0666, as any program's would.
    // An old file's special bits wait for the owner to be set.
    const int fd = OpenTemporary(path, old != nullptr ? old->st_mode & 0777 : 0666, temporary);
    if (fd < 0) return kNoTemporary;
    if (old != nullptr) {
        KeepOwner(fd, *old);
        // Undoes what the mask took. FUSE, network and FAT mounts refuse mode
        // changes: the save goes on with the mode the file was made with (or
        // the mount's own) rather than never landing.
        (void)ChangeMode(fd, old->st_mode & 07777);
    }
    errno = 0;
    const bool written = WriteAll(fd, words, count);
    const int error = SyncAndClose(fd, written);
    if (error != 0) {
        ::unlink(temporary);
        return error;  // the disk refused the bytes: overwriting the file would likely cut it short
    }
    if (::rename(temporary, path) != 0) {
        ::unlink(temporary);
        return kNoTemporary;
    }
    NoteFileStep(STEP_RENAME);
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
