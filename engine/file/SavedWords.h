#pragma once

#include <cstddef>
#include <cstdint>

namespace Orvin::File {

// One of the game's saved-state files ("config", "record"): a fixed run of
// 32-bit little-endian words in the working folder, no header. The object
// remembers what its load found, because that decides what a save may do: a
// file that exists but could not be read is never replaced, so a player's
// ranking or pad assignment is not lost to a passing permission fault.
// Each problem is told on the debug output (stderr) once, naming the file.
// Main thread only.
class C_SavedWordsFile {
public:
    enum class eLoadResult { LOADED, MISSING, REFUSED };

    // file_name must outlive the object (the callers pass their constants).
    explicit C_SavedWordsFile(const char* file_name) : m_file_name(file_name) {}

    // Copies the file's bytes over words from the start, little-endian: a file
    // of count words or more fills them all (the rest of it is not read), a
    // shorter one fills only its first bytes, its last partial word included,
    // and the other bytes keep their values. MISSING when there is no file.
    // REFUSED when it exists but could not be read (permission, not a regular
    // file, an I/O error): words may be partly written, and every later Save
    // leaves the file alone until a load reads it.
    eLoadResult Load(std::uint32_t* words, std::size_t count);

    // Writes the words whole to a temporary file of this save's own beside the
    // file ("<file>.tmp." and random letters, a new name for each one taken),
    // renames that over it, then syncs the folder so the rename survives a
    // power cut. Two saves at once each rename only their own whole file, so
    // the file ends whole with the last one's words. The temporary is
    // owner-only until it has the file's owner (where allowed, else its group
    // where allowed), then takes the file's mode (a group other than the
    // file's, where its group could not be kept, gets no more than others
    // had); where the mount refuses mode
    // changes it is made anew with that mode, which only the mask can narrow.
    // A new file gets 0666 less the mask. A save holds a lock on its temporary
    // until the rename, and removes the temporaries of saves cut short, which
    // no one holds. Symbolic links are followed to the end of the chain and
    // the file there is replaced. Where the folder refuses a new file, or the
    // rename, an existing writable file is overwritten in place. False, with
    // the file untouched, when it was refused at load, is read-only or is not a
    // regular file, or when every name tried for the temporary was taken;
    // false too when writing failed. A save that keeps failing is reported
    // once.
    bool Save(const std::uint32_t* words, std::size_t count) const;

    const char* GetFileName() const { return m_file_name; }

private:
    void ReportSaveFailure(const char* reason) const;

    const char* m_file_name;
    bool m_refused = false;
    mutable bool m_save_failure_reported = false;
};

}  // namespace Orvin::File
