// Where an export may write, and the file it writes into before its result takes the target's place.
//
// Every writer goes through CTempExportFile, so one policy holds for all of them:
// - A symbolic link is resolved (its chain, to the last name); the file it points to is what gets
//   written, and the link stays.
// - A directory is refused ("access denied"). A missing folder is "file not found" naming the folder;
//   it is never created. An existing target or a folder the user may not write (access(W_OK)) is
//   "access denied".
// - A regular or new target is written into "~NAME.XXXXXX.tmp" beside the resolved target, mode 0600,
//   and Commit renames it over the target.
// - An existing target that is not a regular file (a device, a FIFO) is never replaced: the bytes are
//   gathered in a temporary file under $TMPDIR and Commit writes them through into the target, in place.
// Whatever goes wrong before Commit, cancel included, leaves the target as it was and removes the
// temporary file. Temporary files are kept on the base library's leftover list while they exist, so
// TempFile::DeleteLeftovers also removes one that an abrupt end left.
#pragma once

#include <string>

#include <korv/base.h>
#include <korv/string.h>

namespace Korv
{
// The checks above, without writing anything; answers the resolved absolute target. A relative target
// is taken against the current folder now. Raises the file exception.
KORV_API CUnicodeString CheckExportTarget(const CUnicodeString& target);

class KORV_API CTempExportFile
{
public:
    // Checks the target (CheckExportTarget) and creates the empty temporary file.
    explicit CTempExportFile(const CUnicodeString& target);
    ~CTempExportFile();
    CTempExportFile(const CTempExportFile&) = delete;
    CTempExportFile& operator=(const CTempExportFile&) = delete;

    // The resolved absolute target.
    const CUnicodeString& GetTargetPath() const { return m_targetPath; }
    // The file to write; internal error after Commit.
    CUnicodeString GetTempPath() const;
    // True when Commit writes through into the existing target instead of replacing it.
    bool IsInPlace() const { return m_inPlace; }
    // Puts the written file in the target's place; a second call is an internal error. A replaced
    // target's permissions are kept (a new one gets 0666 less the umask). A failure raises the file
    // exception, naming the target, and removes the temporary file.
    void Commit();

private:
    // Removes the temporary file at once, when committing it failed.
    void Discard() noexcept;
    CUnicodeString m_targetPath;
    CUnicodeString m_tempPath; // empty once committed
    std::string m_targetNative; // both paths as the file system takes them, so that neither the
    std::string m_tempNative;   // destructor nor Commit allocates before the file is gone or renamed
    bool m_inPlace = false;
};
} // namespace Korv
