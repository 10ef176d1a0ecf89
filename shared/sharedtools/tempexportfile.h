// The file an export writes into before it takes the target's place.
#pragma once

#include <korv/string.h>

#include <string>

// A temporary file beside the target, named "~" + the target's name + a random part + ".tmp",
// created empty with mode 0600. The exporter writes it completely, closes it and calls Commit,
// which renames it over the target. Whatever goes wrong before that, the target stays as it
// was and the temporary file is removed. Neither the destructor nor Commit allocates before the
// file is gone or renamed, so both work while memory runs out.
class CTempExportFile
{
public:
    // A relative target is resolved against the current folder now. A missing folder raises
    // the file exception.
    explicit CTempExportFile(const Korv::CUnicodeString& target);
    ~CTempExportFile();
    CTempExportFile(const CTempExportFile&) = delete;
    CTempExportFile& operator=(const CTempExportFile&) = delete;

    const Korv::CUnicodeString& GetTargetPath() const { return m_targetPath; }
    // Internal error after Commit.
    Korv::CUnicodeString GetTempPath() const;
    // Puts the written file in the target's place; a second call is an internal error. The new
    // target keeps the permissions of the file it replaces (a new one gets 0666 less the umask).
    // A failed rename raises the file exception and removes the temporary file.
    void Commit();

private:
    Korv::CUnicodeString m_targetPath;
    Korv::CUnicodeString m_tempPath; // empty once committed
    std::string m_targetNative;      // both paths as the file system takes them
    std::string m_tempNative;
};
