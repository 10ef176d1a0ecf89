// Zip archives: created and filled from files, folders or memory; listed and unpacked with the
// limits of packwell/limits.h; copied with some entries replaced, added or removed.
#pragma once

#include <packwell/base.h>
#include <packwell/limits.h>

#include <korv/containers.h>
#include <korv/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Zlib
{
// Told the share of an archive written so far, in percent, while it is written (per entry and per
// block of bytes); false stops the writing with the user exception (cancel), as does an exception
// it raises, which passes on.
using CZipProgress = std::function<bool(int percent)>;

struct CZipEntryInfo
{
    Korv::CUnicodeString name;
    std::int64_t size = 0;           // as the archive claims; never trusted for unpacking
    std::int64_t compressedSize = 0; // as the archive claims
    int method = 0;                  // 0 stored, 8 deflated, ...
    bool isFolder = false;           // the name ends with "/"
    bool isSymbolicLink = false;
};

// The changes that CZipArchive::CopyWithChanges applies. A later change of a name overrides an
// earlier one.
class PACKWELL_API CZipChanges
{
public:
    enum TCompressionMethod
    {
        stored = 0,
        deflated = 8,
    };
    // Replaces the entry of that name in place, or adds it at the end.
    void Put(const Korv::CUnicodeString& name, const Korv::CString& data,
             TCompressionMethod method = deflated);
    // Leaves the entry of that name out and adds the bytes at the end.
    void PutAtEnd(const Korv::CUnicodeString& name, const Korv::CString& data, TCompressionMethod method = deflated);
    // The same with a file's bytes, taken when the copy is made.
    void PutFile(const Korv::CUnicodeString& name, const Korv::CUnicodeString& path,
                 TCompressionMethod method = deflated);
    // Leaves the entry out; a name the archive lacks is ignored.
    void Remove(const Korv::CUnicodeString& name);

    struct CChange
    {
        Korv::CUnicodeString name;
        bool remove = false;
        bool fromFile = false;
        bool atEnd = false;
        Korv::CString data;
        Korv::CUnicodeString path;
        TCompressionMethod method = deflated;
    };
    const std::vector<CChange>& Changes() const { return m_changes; }

private:
    CChange& Slot(const Korv::CUnicodeString& name);
    std::vector<CChange> m_changes;
};

// One archive, opened either for reading or as a new archive being written. Not shared between threads.
//
// Reading checks the archive against the limits: the entry count when opening; while unpacking an
// entry, its name (packwell/entryname.h), symbolic links, the inflated size and the compression ratio.
// A bad archive or entry raises CZipArchiveException (ERR_QLX_FILE_CORRUPT); I/O failures raise
// Korv::CFileException.
class PACKWELL_API CZipArchive
{
public:
    using TCompressionMethod = CZipChanges::TCompressionMethod;
    static constexpr TCompressionMethod stored = CZipChanges::stored;
    static constexpr TCompressionMethod deflated = CZipChanges::deflated;
    // Open flags: both read an existing archive (sharing has no meaning here).
    static constexpr int openRead = 32;
    static constexpr int openReadShared = 64;
    // AddTree flags: files are always taken; treeRecursive descends into subfolders.
    static constexpr int treeFiles = 1;
    static constexpr int treeRecursive = 4;
    // The name Extract takes for "every entry, with its folders".
    static constexpr const char16_t* allEntries = u"./";

    CZipArchive();
    CZipArchive(const Korv::CUnicodeString& path, int openFlags, const CZipLimits& limits = CZipLimits());
    // A new archive that was not closed is discarded: nothing is written.
    ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    void Open(const Korv::CUnicodeString& path, int openFlags, const CZipLimits& limits = CZipLimits());
    // Reads an archive from the caller's bytes, which must outlive it; name stands for it in errors.
    void OpenMemory(const void* data, size_t size, const Korv::CUnicodeString& name,
                    const CZipLimits& limits = CZipLimits());
    // Starts a new archive at path, written when Close completes it. The path is an export target
    // (korv/exportfile.h): checked now, written into a temporary file beside it, put in its place by
    // Close; nothing is left behind when the archive is dropped.
    void Create(const Korv::CUnicodeString& path);
    // Starts a new archive held in memory only, never in a file on disk; name stands for it in
    // errors. CloseToMemory completes it.
    void CreateInMemory(const Korv::CUnicodeString& name);
    // Completes an archive started with CreateInMemory, reporting as Close does, and gives its bytes.
    Korv::CArray<unsigned char> CloseToMemory(const CZipProgress& progress = {});
    // Completes a new archive, reporting while it is written, or closes one opened for reading.
    void Close(const CZipProgress& progress = {});
    // Drops a new archive without writing it.
    void Abort();
    bool IsOpen() const { return m_impl != nullptr; }
    const Korv::CUnicodeString& GetPath() const { return m_path; }

    // The archive's root folder for AddFile and AddTree.
    static Korv::CUnicodeString Root() { return Korv::CUnicodeString(); }

    // ---- reading
    // Appends the entry names, in the archive's order; folder entries end with "/".
    void GetContents(Korv::CArray<Korv::CUnicodeString>& names) const;
    int GetEntryCount() const;
    CZipEntryInfo GetEntryInfo(int index) const;
    // Unpacks the entry as folder/<the last segment of its name>, creating folder with its parents;
    // a folder entry becomes a folder there. With allEntries, unpacks every entry under its full
    // name below folder, after checking all of them, so that a bad entry writes nothing.
    // A file left half-written by a failure is removed.
    void Extract(const Korv::CUnicodeString& name, const Korv::CUnicodeString& folder);
    // The entry's bytes, or its first maxBytes: inflating stops there.
    Korv::CString ExtractToMemory(const Korv::CUnicodeString& name, std::int64_t maxBytes = INT64_MAX);

    // ---- writing; entries go into the archive in the order they are added
    // Adds a file under folderInArchive/name. Its bytes are taken now or kept open, so the file may
    // be removed right after.
    void AddFile(const Korv::CUnicodeString& path, const Korv::CUnicodeString& name,
                 const Korv::CUnicodeString& folderInArchive = Root(), TCompressionMethod method = deflated);
    void AddData(const Korv::CUnicodeString& name, const Korv::CString& data,
                 TCompressionMethod method = deflated);
    // Adds every regular file below folder whose name matches mask (a shell pattern, "*" for all),
    // under folderInArchive, in the order of their sorted relative paths. Symbolic links are skipped.
    void AddTree(const Korv::CUnicodeString& folder, const Korv::CUnicodeString& mask,
                 const Korv::CUnicodeString& folderInArchive = Root(), int flags = treeFiles | treeRecursive);

    // Writes target as a copy of source with the changes applied. Entries that are not changed keep
    // their compressed bytes. The target is an export target, as for Create: it appears only once the
    // copy is complete.
    static void CopyWithChanges(const Korv::CUnicodeString& source, const Korv::CUnicodeString& target,
                                const CZipChanges& changes, const CZipLimits& limits = CZipLimits(),
                                const CZipProgress& progress = {});

    struct CImpl;

private:
    void List(const Korv::CUnicodeString& path);
    void RequireReading() const;
    void RequireWriting() const;
    std::unique_ptr<CImpl> m_impl;
    Korv::CUnicodeString m_path;
};
} // namespace Zlib
