// The part files of an open package, held by the package instead of a folder on disk.
//
// A package keeps its part paths: a folder name of its own that exists nowhere on disk, with each
// part a path below it, so that relationships, content types and part names work on paths as they
// always did. Reading and writing such a path goes to the package that owns its folder: an entry
// of the source zip is inflated only when it is read, and what is written stays in memory until
// the package is saved. Paths that no open package owns are ordinary files.
#pragma once

#include "general/storage.h"

#include <packwell/ziparchive.h>

#include <korv/string.h>

#include <functional>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

class IProgressCallback;

namespace OXml
{
class CPackageFiles
{
public:
    // A package without parts, owning a folder name no other package holds.
    CPackageFiles();
    ~CPackageFiles();
    CPackageFiles(const CPackageFiles&) = delete;
    CPackageFiles& operator=(const CPackageFiles&) = delete;

    const Korv::CUnicodeString& GetFolder() const { return m_folder; }

    // Takes the zip archive read through the descriptor (owned from now on, kept open) as the
    // package's source and lists its entries, reporting entry by entry. An entry with an unsafe
    // name, a link, or a name that a part or a folder of the package holds already is left out; two
    // names that differ only in case are "ERR_QLX_FILE_CORRUPT".
    void OpenSource(int descriptor, IProgressCallback* progress);
    bool HasSource() const { return m_descriptor >= 0; }
    // The source archive's path for readers that take one (valid while the package is open).
    Korv::CUnicodeString GetSourcePath() const;

    bool Exists(const Korv::CUnicodeString& path) const;
    // Whether the path is a folder of the package: one that holds parts, or a folder entry.
    bool IsFolder(const Korv::CUnicodeString& path) const;
    // The bytes the entry claims for a part not read yet: inflating never goes past them.
    std::int64_t GetSize(const Korv::CUnicodeString& path) const;
    // A part's bytes. A part missing, or one whose entry is damaged or over the zip limits, raises
    // the file-not-found exception on its path; such an entry is then gone for readers, while a
    // save of the zip form carries its bytes through.
    std::string Read(const Korv::CUnicodeString& path);
    // Its first maxBytes only, inflating no further.
    std::string ReadPrefix(const Korv::CUnicodeString& path, std::int64_t maxBytes);
    void Write(const Korv::CUnicodeString& path, std::string bytes);
    void Remove(const Korv::CUnicodeString& path);
    // Removes the part and its place among the source's entries: a part written at the path later
    // is a new one, saved after the entries that stay.
    void Drop(const Korv::CUnicodeString& path);
    // Whether a part's entry turned out damaged (and nothing was written in its place).
    bool HasFailedParts() const;
    // Reads every entry that a zip save would copy as it is and that was not read whole yet, so
    // that a writer refuses a kept entry that cannot be read ("ERR_QLX_FILE_CORRUPT") before
    // anything is written, instead of carrying it on. Reports entry by entry.
    void CheckCopiedEntries(IProgressCallback* progress = nullptr);
    // Every part's path, sorted.
    std::vector<Korv::CUnicodeString> List() const;
    // The entry name the part has in the source archive; empty for a part of this run.
    Korv::CUnicodeString GetSourceEntryName(const Korv::CUnicodeString& path) const;

    // What a zip save must change in the source: parts written with bytes other than their
    // entry's, parts removed, entries left out and new parts, in the order of their paths.
    // Unchanged entries stay out of it, so that their compressed bytes are copied.
    void CollectChanges(Zlib::CZipChanges& changes, IProgressCallback* progress);

    // A copy of the source's bytes that outlives the package (the document keeps it for the
    // writer), so that pictures can be inflated from it later, when they are written; none by default.
    void SetSourceCopy(const Korv::CPtr<Quillex::CFileStorage>& copy) { m_sourceCopy = copy; }
    const Korv::CPtr<Quillex::CFileStorage>& GetSourceCopy() const { return m_sourceCopy; }
    // The one way an importer keeps its package for the writer: the source archive's bytes as they
    // are, read once through the open source (nothing unpacked, nothing written), set as the source
    // copy and returned; the writer reopens them in place. A second call returns the same copy;
    // null for a package without a source. A source of 2 GiB or more is "ERR_QLX_FILE_CORRUPT",
    // as much as a document keeps.
    Korv::CPtr<Quillex::CFileStorage> KeepSource();
    // The bytes of the entry of a zip archive held in memory.
    static std::string InflateEntry(const Quillex::CFileStorage& zip, const Korv::CUnicodeString& entry);

    // Told the name of every entry a package inflates, for tests that look at what a conversion
    // reads; none by default.
    static std::function<void(const Korv::CUnicodeString& entry)> inflationHook;

private:
    struct CPart
    {
        int entry = -1;       // the source entry it comes from, or none
        bool written = false; // bytes holds what was written
        std::string bytes;
    };
    struct CEntry
    {
        enum TState
        {
            part,
            failed,  // damaged or over the limits: carried through by the zip form
            refused, // an unsafe name, a link or a taken name: left out
            dropped, // its part was dropped with its place
            folder,  // kept as it is
        };
        Korv::CUnicodeString name;
        Korv::CUnicodeString path;
        TState state = part;
        bool readWhole = false; // inflated to its end once: its checksum held
    };

    const CPart* Find(const Korv::CUnicodeString& path) const;
    std::string Inflate(int entry, std::int64_t maxBytes = INT64_MAX);
    bool SameAsSource(int entry, const std::string& bytes);

    Korv::CUnicodeString m_folder;
    int m_descriptor = -1;
    std::unique_ptr<Zlib::CZipArchive> m_source;
    std::vector<CEntry> m_entries;
    std::map<Korv::CUnicodeString, CPart> m_parts; // by canonical path
    std::set<Korv::CUnicodeString> m_folders;       // folder entries and the folders of source parts
    Korv::CPtr<Quillex::CFileStorage> m_sourceCopy;
};

// The part files of open packages, or else the file system, by path. Whether something is at the
// path, a part or a folder, as for a file on disk.
bool PartFileExists(const Korv::CUnicodeString& path);
// A folder of an open package, or a folder on disk.
bool PartFolderExists(const Korv::CUnicodeString& path);
std::int64_t GetPartFileSize(const Korv::CUnicodeString& path);
Korv::CString ReadPartFile(const Korv::CUnicodeString& path);
Korv::CString ReadPartFilePrefix(const Korv::CUnicodeString& path, std::int64_t maxBytes);
// The document type declaration of the part's prolog, from "<!DOCTYPE" to the end of the
// prolog's window (64 KiB), or empty when there is none; a writer does not carry one on unread,
// since its entities could expand or name files. A prolog too long to look through gives
// "<!DOCTYPE" alone, so that it counts as holding one.
std::string FindPartDocumentType(const Korv::CUnicodeString& path);
// Makes the missing folders of a file on disk.
void WritePartFile(const Korv::CUnicodeString& path, Korv::CString bytes);
// A part or file that is not there is no error.
void RemovePartFile(const Korv::CUnicodeString& path);
// The package whose folder holds the path, or null.
CPackageFiles* FindPackageFiles(const Korv::CUnicodeString& path);
} // namespace OXml
