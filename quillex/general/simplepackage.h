// A zip package listed once and unpacked entry by entry, on request, into a private temporary
// folder: for the probes, previews and metadata readers that need only a few parts.
#pragma once

#include "general/fileprobes.h"

#include <packwell/ziparchive.h>

#include <korv/tempfile.h>

namespace Quillex
{
class CSimplePackage : public CReadablePath
{
public:
    // Errors of opening and listing the archive pass to the caller.
    explicit CSimplePackage(const Korv::CUnicodeString& path);
    // Deletes the temporary folder with everything unpacked into it.
    ~CSimplePackage() override;
    CSimplePackage(const CSimplePackage&) = delete;
    CSimplePackage& operator=(const CSimplePackage&) = delete;

    // The full path of the unpacked file, or empty when the archive has no such file entry. An entry
    // whose file would land outside the temporary folder raises "ERR_QLX_FILE_CORRUPT".
    Korv::CUnicodeString ExtractEntry(const Korv::CUnicodeString& name);
    // The name in the archive's form: a path inside the temporary folder becomes relative to it,
    // backslashes become "/".
    Korv::CUnicodeString NormalizeEntryName(const Korv::CUnicodeString& name) const;
    const Korv::CArray<Korv::CUnicodeString>& GetEntries() const { return m_entries; }
    const Korv::CUnicodeString& GetTempFolder() const { return m_tempFolder; }

private:
    Korv::CTemporaryFolder m_temporary; // removed when the package goes, also while memory runs out
    Korv::CUnicodeString m_tempFolder;
    Zlib::CZipArchive m_archive;
    Korv::CArray<Korv::CUnicodeString> m_entries;
};
} // namespace Quillex
