// Filling new archives, and copying archives with changes.
#include "zipsupport.h"

#include <packwell/entryname.h>

#include <korv/descriptor.h>
#include <korv/filesystem.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zlib
{
using namespace ZipSupport;
using Korv::CUnicodeString;

namespace
{
// Joins folder and name with one slash: "docs//" and "a.txt" give "docs/a.txt", and a folder made
// of slashes alone gives just "a.txt". A result ending in a slash is refused, as it would name a
// folder.
CUnicodeString EntryName(const CUnicodeString& folderInArchive, const CUnicodeString& name)
{
    CUnicodeString full = folderInArchive;
    while (!full.IsEmpty() && full.Last() == u'/')
        full.Delete(full.Length() - 1);
    if (!full.IsEmpty())
        full += u'/';
    full += name;
    // Never write a name that would be refused when unpacked.
    if (!IsSafeEntryName(full) || full.Last() == u'/')
        Korv::ThrowFileException(Korv::CFileException::badPath, full);
    return full;
}

// Adds or replaces an entry from a source the archive then owns.
void PutEntry(zip_t* zip, const CUnicodeString& archive, const CUnicodeString& name, zip_source_t* source,
              int method, time_t mtime, bool replaceExisting)
{
    std::string native;
    try
    {
        native = name.ToUtf8();
    }
    catch (...)
    {
        zip_source_free(source); // the source is ours until libzip takes it
        throw;
    }
    // With replaceExisting off the lookup is skipped, so a name already present makes zip_file_add
    // fail with ZIP_ER_EXISTS. With it on, a replaced entry keeps its index and its place in the
    // archive.
    zip_int64_t index = replaceExisting ? zip_name_locate(zip, native.c_str(), ZIP_FL_ENC_GUESS) : -1;
    if (index >= 0)
    {
        if (zip_file_replace(zip, static_cast<zip_uint64_t>(index), source, 0) != 0)
        {
            zip_source_free(source);
            RaiseZipError(zip_get_error(zip), archive, name);
        }
    }
    else
    {
        index = zip_file_add(zip, native.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
        {
            zip_source_free(source);
            if (zip_error_code_zip(zip_get_error(zip)) == ZIP_ER_EXISTS)
                Korv::ThrowFileException(Korv::CFileException::alreadyExists, name, EEXIST);
            RaiseZipError(zip_get_error(zip), archive, name);
        }
    }
    // From here the archive owns the source, so the failures below must not free it.
    SetMethod(zip, static_cast<zip_uint64_t>(index), method, archive);
    if (zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), mtime, 0) != 0)
        RaiseZipError(zip_get_error(zip), archive, name);
}

// Relative paths of the regular files below folder, links left out.
void CollectFiles(const std::string& folder, const std::string& relative, const std::string& mask,
                  bool recursive, std::vector<std::string>& out)
{
    const std::string path = relative.empty() ? folder : folder + "/" + relative;
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        RaiseErrno(errno, CUnicodeString::FromUtf8(path));
    struct CDirCloser
    {
        DIR* d;
        ~CDirCloser() { ::closedir(d); }
    } closer{dir};
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string childRelative = relative.empty() ? name : relative + "/" + name;
        struct stat st;
        // lstat does not follow links, so a link is neither a directory nor a regular file below
        // and is skipped. This also keeps a link that points upwards from making the recursion
        // endless.
        if (::lstat((folder + "/" + childRelative).c_str(), &st) != 0)
            RaiseErrno(errno, CUnicodeString::FromUtf8(folder + "/" + childRelative));
        // Folders are entered whatever they are called; the mask is matched against a file's own
        // name, so "*.txt" also picks "a/b.txt" when recursive.
        if (S_ISDIR(st.st_mode))
        {
            if (recursive)
                CollectFiles(folder, childRelative, mask, recursive, out);
        }
        else if (S_ISREG(st.st_mode) && ::fnmatch(mask.c_str(), name.c_str(), 0) == 0)
            out.push_back(childRelative);
    }
}

} // namespace

// ---- CZipChanges

CZipChanges::CChange& CZipChanges::Slot(const CUnicodeString& name)
{
    // Keeps one change per name, the latest, at the position of the first. The reset matters:
    // after PutFile and then Put on the same name, a leftover fromFile would make CopyWithChanges
    // read the file and ignore the new data.
    for (CChange& change : m_changes)
        if (change.name == name)
        {
            change = CChange();
            change.name = name;
            return change;
        }
    m_changes.push_back(CChange());
    m_changes.back().name = name;
    return m_changes.back();
}

void CZipChanges::Put(const CUnicodeString& name, const Korv::CString& data, TCompressionMethod method)
{
    CChange& change = Slot(name);
    change.data = data;
    change.method = method;
}

void CZipChanges::PutAtEnd(const CUnicodeString& name, const Korv::CString& data, TCompressionMethod method)
{
    CChange& change = Slot(name);
    change.data = data;
    change.method = method;
    change.atEnd = true;
}

void CZipChanges::PutFile(const CUnicodeString& name, const CUnicodeString& path, TCompressionMethod method)
{
    CChange& change = Slot(name);
    change.fromFile = true;
    change.path = path;
    change.method = method;
}

void CZipChanges::Remove(const CUnicodeString& name)
{
    Slot(name).remove = true;
}

// ---- CZipArchive

void CZipArchive::AddFile(const CUnicodeString& path, const CUnicodeString& name,
                          const CUnicodeString& folderInArchive, TCompressionMethod method)
{
    RequireWriting();
    // The name is checked before the source is made, so a refused name throws with no source to
    // free.
    const CUnicodeString entry = EntryName(folderInArchive, name);
    time_t mtime = 0;
    zip_source_t* source = FileSource(path, mtime);
    PutEntry(m_impl->zip, m_path, entry, source, method, mtime, false);
}

void CZipArchive::AddData(const CUnicodeString& name, const Korv::CString& data, TCompressionMethod method)
{
    RequireWriting();
    const CUnicodeString entry = EntryName(Root(), name);
    PutEntry(m_impl->zip, m_path, entry, DataSource(data), method, ::time(nullptr), false);
}

void CZipArchive::AddTree(const CUnicodeString& folder, const CUnicodeString& mask,
                          const CUnicodeString& folderInArchive, int flags)
{
    RequireWriting();
    std::string base = NativePath(folder);
    // Stops at one character so that the root folder "/" is not reduced to an empty path.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::vector<std::string> files;
    CollectFiles(base, std::string(), mask.IsEmpty() ? std::string("*") : mask.ToUtf8(),
                 (flags & treeRecursive) != 0, files);
    // readdir returns names in no fixed order; sorting makes the entry order depend on the names
    // alone.
    std::sort(files.begin(), files.end());
    for (const std::string& relative : files)
        AddFile(CUnicodeString::FromUtf8(base + "/" + relative), CUnicodeString::FromUtf8(relative),
                folderInArchive, deflated);
}

void CZipArchive::CopyWithChanges(const CUnicodeString& source, const CUnicodeString& target,
                                  const CZipChanges& changes, const CZipLimits& limits,
                                  const CZipProgress& progress)
{
    const std::string nativeSource = NativePath(source);
    // The source is opened first, so a missing one fails before a temporary file is set up for
    // target.
    Korv::CFileDescriptor in(::open(nativeSource.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        RaiseErrno(errno, source);
    CTargetFile output(target);
    // libzip reads the source and writes the new archive into our temporary file; the entries it was
    // not asked to change keep their compressed bytes.
    CZipOutput out(in.fd, output.fd);
    zip_t* zip = OpenOutput(out, source, 0);
    // Declared after in, output and out, so it is destroyed before them and zip_discard still
    // finds them alive. It holds a reference to zip, which CloseOutput sets to null on success,
    // leaving nothing to discard.
    struct CDiscard
    {
        zip_t*& zip;
        ~CDiscard()
        {
            if (zip)
                zip_discard(zip);
        }
    } discard{zip};
    // The entry limit and the overlap check look at the archive as opened, before deletions and
    // additions alter its listing.
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0 || count > limits.maxEntries)
        RaiseCorrupt(source, {}, tooManyEntriesReason);
    CheckEntriesApart(zip, in.fd, source);
    for (const CZipChanges::CChange& change : changes.Changes())
    {
        if (change.remove)
        {
            // The name is looked up as given, without EntryName, so an entry whose name would be
            // refused for writing can still be removed. A name that is not found is passed over
            // silently.
            const zip_int64_t index = zip_name_locate(zip, change.name.ToUtf8().c_str(), ZIP_FL_ENC_GUESS);
            if (index >= 0 && zip_delete(zip, static_cast<zip_uint64_t>(index)) != 0)
                RaiseZipError(zip_get_error(zip), source, change.name);
            continue;
        }
        const CUnicodeString entry = EntryName(Root(), change.name);
        if (change.atEnd)
        {
            // Replacing in place would keep the old position, so the old entry is deleted here and
            // PutEntry, told not to look for it, adds a new one at the end.
            const zip_int64_t index = zip_name_locate(zip, entry.ToUtf8().c_str(), ZIP_FL_ENC_GUESS);
            if (index >= 0 && zip_delete(zip, static_cast<zip_uint64_t>(index)) != 0)
                RaiseZipError(zip_get_error(zip), source, change.name);
        }
        // The current time serves data held in memory; FileSource overwrites it with the file's
        // own modification time.
        time_t mtime = ::time(nullptr);
        zip_source_t* data = change.fromFile ? FileSource(change.path, mtime) : DataSource(change.data);
        PutEntry(zip, source, entry, data, change.method, mtime, !change.atEnd);
    }
    CloseOutput(zip, out, progress, target);
    // When the changes leave no entries, libzip asks for the archive's removal, which Callback
    // records in removed after cutting the temporary file to zero length.
    if (out.removed)
        WriteEmptyArchive(output.fd, target); // an empty archive is still an archive
    else if (!out.written)
        Korv::FileSystem::Copy(source, output.file.GetTempPath()); // nothing changed: libzip wrote nothing
    // Has to come last: it closes the descriptor that WriteEmptyArchive writes through and puts
    // the file in target's place. An exception earlier on skips it.
    output.Commit();
}
} // namespace Zlib
