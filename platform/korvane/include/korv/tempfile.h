// Temporary files and folders.
//
// Every name is created exclusively with a random part (mkstemp, mode 0600; mkdtemp, mode 0700),
// so no name is ever predictable. The file exists, empty, once the name is made; callers open it
// again for writing. Without a folder the name goes under $TMPDIR, else /tmp.
//
// A name has the form <prefix>.<random>[.<extension>]. A prefix taken from a document's name is
// cleaned first: characters other than letters, digits and "._-~+" become "_", a leading "." too,
// and it is cut to 64 units; so "~report.docx" in the target's folder gives
// "~report.docx.Ab12Cd.tmp". The extension may be given with or without its dot. A one-argument
// CTemporaryFileName takes its argument as the extension ("tmp"), with the prefix "tmp".
//
// CTemporaryFileName deletes its file when it goes, unless MakePermanent kept it; CTemporaryFolder
// removes its folder. Both do it without allocating through operator new and without raising, so
// that they may go while memory runs out. The TempFile:: functions return plain paths; files and
// folders they make and that are neither made permanent nor deleted are removed when the base
// library unloads. A name that cannot be handed back (memory ran out) is removed at once. Files
// and folders are on one leftover list, so DeleteLeftovers, called by a program that must end at
// once, removes whatever still exists.
#pragma once

#include <korv/base.h>
#include <korv/string.h>

#include <string>

namespace Korv
{
class KORV_API CTemporaryFileName
{
public:
    // In the temporary folder, with the prefix "tmp".
    explicit CTemporaryFileName(const CUnicodeString& extension = u"tmp");
    // In the temporary folder, named after `name`.
    CTemporaryFileName(const CUnicodeString& name, const CUnicodeString& extension);
    // In `folder` (the temporary folder when empty).
    CTemporaryFileName(const CUnicodeString& folder, const CUnicodeString& prefix,
                       const CUnicodeString& extension);
    ~CTemporaryFileName();
    CTemporaryFileName(const CTemporaryFileName&) = delete;
    CTemporaryFileName& operator=(const CTemporaryFileName&) = delete;

    const CUnicodeString& Name() const { return m_name; }
    // Keeps the file: renames it over path (replacing what is there), or just keeps it when path is
    // its own name. Name() is path afterwards. A failure raises the file exception and changes nothing.
    void MakePermanent(const CUnicodeString& path);
    bool IsPermanent() const { return m_permanent; }

private:
    std::string m_native; // the name as the file system takes it, for the destructor; made first
    CUnicodeString m_name;
    bool m_permanent = false;
};

// A new, empty, private folder as TempFile::NewDir makes it, removed with everything in it when
// the holder goes. A folder that cannot be removed then (memory ran out) is left to the unload.
class KORV_API CTemporaryFolder
{
public:
    explicit CTemporaryFolder(const CUnicodeString& name);
    ~CTemporaryFolder();
    CTemporaryFolder(const CTemporaryFolder&) = delete;
    CTemporaryFolder& operator=(const CTemporaryFolder&) = delete;

    const CUnicodeString& Path() const { return m_path; }

private:
    std::string m_native; // made first, as above
    CUnicodeString m_path;
};

namespace TempFile
{
// A new empty file in the temporary folder; answers its path, and its native name in `native`
// when asked (made before the file, so that a caller can remove the file without allocating).
KORV_API CUnicodeString New(const CUnicodeString& prefix, const CUnicodeString& extension,
                            std::string* native = nullptr);
// A new empty file in `folder`.
KORV_API CUnicodeString NewInDir(const CUnicodeString& folder, const CUnicodeString& prefix,
                                 const CUnicodeString& extension, std::string* native = nullptr);
// A new, empty, private folder in the temporary folder, named after `name`.
KORV_API CUnicodeString NewDir(const CUnicodeString& name);
// Removes a file; an absent file is no error.
KORV_API void Delete(const CUnicodeString& path);
// Removes a folder with everything in it, without following symbolic links. Raises on failure.
KORV_API void DeleteDir(const CUnicodeString& folder);
// Keeps a file made by New or NewInDir after the library unloads.
KORV_API void MakePermanent(const CUnicodeString& path);
// Removes what New, NewInDir and NewDir made and nobody kept or deleted (at unload).
KORV_API void DeleteLeftovers();

// The cleaned form of a name used as a prefix.
KORV_API CUnicodeString CleanPrefix(const CUnicodeString& name);
} // namespace TempFile
} // namespace Korv
