// Cheap looks into files, shared by format detection and the package readers.
#pragma once

#include <quillex/filters.h>

#include <korv/file.h>
#include <korv/string.h>
#include <korv/tempfile.h>

#include <memory>

namespace Quillex
{
// The path's extension (without its dot) equals one of the filter's extensions, without regard to
// case; a path without an extension is refused. A null filter is an internal error.
bool CanReadFileByExtension(const Korv::CUnicodeString& path, const IFormatFilter* filter);
// The file is at least 5 bytes long and starts with a zip local file header.
bool IsZipFile(const Korv::CUnicodeString& path);
// The zip archive's directory can be read (a cut or damaged archive cannot).
bool CanListZipArchive(const Korv::CUnicodeString& path);
// Whether the file begins with the compound-file signature, sound or not.
bool BeginsLikeCompoundFile(const Korv::CUnicodeString& path);
// Exactly count bytes from the file's position; a short file raises the end-of-file exception.
Korv::CString ReadBytesAsString(Korv::CBaseFile& file, int count);
// The OpenDocument media type stored as the first entry of a zip, or empty.
Korv::CString ReadOdfMimetype(const Korv::CUnicodeString& path);

// The path from which a source file is read. Files that another program holds open can be read in
// place here, so this is always the path itself.
class CReadablePath
{
public:
    explicit CReadablePath(const Korv::CUnicodeString& path);
    virtual ~CReadablePath();
    Korv::CUnicodeString GetPath() const { return m_path; }

private:
    Korv::CUnicodeString m_path;
};
} // namespace Quillex
