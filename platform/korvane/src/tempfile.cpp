/*
 * Creates uniquely named temporary files and folders and keeps a process-wide list of them, so
 * that DeleteLeftovers can remove whatever is still listed. The two classes and the TempFile
 * functions all create through CreateListedFile or CreateFolder, which make the entry and list it
 * under one lock. Deleting an entry, making it permanent or sweeping it takes it off the list. The
 * list is keyed by the UTF-16 path as it was handed out, so callers must pass back that same
 * spelling. The classes also keep the native UTF-8 path, which their destructors use without
 * converting again.
 */
#include <korv/exception.h>
#include <korv/filesystem.h>
#include <korv/tempfile.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <ftw.h>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>

namespace Korv
{
namespace
{
// Counted in UTF-16 units. A kept unit takes at most 3 bytes in UTF-8, so a name has at most 192
// bytes of prefix, 7 of ".XXXXXX" and 49 of extension: 248, within the usual limit of 255 bytes.
constexpr int maxPrefixLength = 64;

struct Leftovers
{
    // Guards both sets, and is also held while a file or folder is being created.
    std::mutex lock;
    std::set<std::u16string> files;
    std::set<std::u16string> folders;
};

// Never destroyed: it is made on first use, after the library's start-up object, so a static
// would be gone by the time that object's shut-down removes the leftovers.
Leftovers& GetLeftovers()
{
    // The initialisation of a local static runs once even when several threads arrive together, so
    // they all share one list.
    static Leftovers* l = new Leftovers;
    return *l;
}

bool IsNameChar(char16_t c)
{
    // ASCII is an allow-list: '/', NUL, spaces, quotes and wildcards fall through to the last
    // test, which refuses them as below 0x00C0.
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    if (c == u'.' || c == u'_' || c == u'-' || c == u'~' || c == u'+')
        return true;
    // Letters of other scripts are kept; separators, controls and odd units are not.
    return c >= 0x00C0 && !IsSpace(c) && !(c >= 0xD800 && c < 0xE000) && c != 0xFEFF && c < 0xFFF0;
}

// Drops one leading dot and turns any further dot into '_', so ".tar.gz" becomes "tar_gz". Empty
// input or a lone "." gives an empty result, and CreateFile then adds no extension.
CUnicodeString CleanExtension(const CUnicodeString& extension)
{
    CUnicodeString ext = extension.StartsWith(u".") ? extension.Mid(1) : extension;
    CUnicodeString out;
    for (int i = 0; i < ext.Length() && i < 16; ++i)
        out += IsNameChar(ext[i]) && ext[i] != u'.' ? ext[i] : u'_';
    return out;
}

// Runs made() with the file or folder just made at native; when it raises, what was made is
// removed again, so that no name is lost.
template <class F> auto KeepOrRemove(const std::string& native, bool folder, F&& made)
{
    try
    {
        return made();
    }
    catch (...)
    {
        // The folder was only just made and is still empty, so a plain rmdir is enough.
        if (folder)
            ::rmdir(native.c_str());
        else
            ::unlink(native.c_str());
        throw;
    }
}

// Callback of nftw. FTW_DEPTH reports a folder as FTW_DP after its contents, when it can be
// removed; files and links are unlinked. A nonzero result ends the walk at the first failure.
int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    return type == FTW_DP ? ::rmdir(path) : ::unlink(path);
}

// Removes the tree without following links and without operator new; false when something stays.
bool RemoveTree(const std::string& native) noexcept
{
    if (native.empty())
        return true;
    // The 16 limits how many folders the walk holds open at once, not how deep it goes.
    if (::nftw(native.c_str(), &RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0)
        return true;
    // The walk also fails when the folder is already gone. Only ENOENT counts as removed; any
    // other error means that something may remain.
    return ::access(native.c_str(), F_OK) != 0 && errno == ENOENT;
}

// Creates folder/prefix.XXXXXX[.ext] exclusively; answers the path and its native form.
CUnicodeString CreateFile(const CUnicodeString& folder, const CUnicodeString& prefix,
                          const CUnicodeString& extension, std::string* native = nullptr)
{
    CUnicodeString dir = folder.IsEmpty() ? FileSystem::GetTempDir() : folder;
    CUnicodeString ext = CleanExtension(extension);
    CUnicodeString clean = TempFile::CleanPrefix(prefix.IsEmpty() ? CUnicodeString(u"tmp") : prefix);
    // The X's are added after the cleaning and directly before the extension, where mkstemps looks
    // for them.
    std::string pattern = FileSystem::CombinePath(dir, clean).ToUtf8() + ".XXXXXX";
    int suffix = 0;
    if (!ext.IsEmpty())
    {
        std::string e = "." + ext.ToUtf8();
        pattern += e;
        // Measured in UTF-8 bytes with the dot included, as mkstemps expects: ".txt" gives 4.
        suffix = static_cast<int>(e.size());
    }
    // Writes the chosen letters over the X's inside pattern, so from here on pattern is the real
    // path. The empty file stays after the close and keeps the name taken.
    int fd = ::mkstemps(pattern.data(), suffix);
    if (fd < 0)
    {
        // Saved at once, because the calls that build the exception may change errno.
        int err = errno;
        if (err == ENOMEM)
            ThrowMemoryException();
        ThrowFileException(CFileException::KindFromErrno(err), CUnicodeString::FromUtf8(pattern), err);
    }
    ::close(fd);
    return KeepOrRemove(pattern, false,
                        [&]
                        {
                            CUnicodeString path = CUnicodeString::FromUtf8(pattern);
                            if (native)
                                *native = pattern;
                            return path;
                        });
}

// Made and put on the leftover list under one lock, so that an abrupt end between the two cannot
// leave the file behind unlisted.
CUnicodeString CreateListedFile(const CUnicodeString& folder, const CUnicodeString& prefix,
                                const CUnicodeString& extension, std::string* native = nullptr)
{
    // Fetched before the file exists: if the first use fails to allocate the list, there is
    // nothing to clean up.
    Leftovers& l = GetLeftovers();
    std::lock_guard g(l.lock);
    std::string made;
    CUnicodeString path = CreateFile(folder, prefix, extension, &made);
    // CreateFile's own guard ended when it returned. Inserting into the set can still run out of
    // memory, and this second guard then removes the file.
    KeepOrRemove(made, false,
                 [&]
                 {
                     l.files.insert(path.Std());
                     if (native)
                         *native = made;
                 });
    return path;
}

// Erases from the files only; a path that is not listed is ignored.
void Unlist(const CUnicodeString& path)
{
    Leftovers& l = GetLeftovers();
    std::lock_guard g(l.lock);
    l.files.erase(path.Std());
}

// Makes a private folder named after `name` in the temporary folder and registers it as a
// leftover; answers its path and native form.
CUnicodeString CreateFolder(const CUnicodeString& name, std::string& native)
{
    CUnicodeString clean = TempFile::CleanPrefix(FileSystem::GetNameExt(name));
    std::string pattern = FileSystem::CombinePath(FileSystem::GetTempDir(), clean).ToUtf8() + ".XXXXXX";
    Leftovers& l = GetLeftovers();
    // Taken before mkdtemp, so that DeleteLeftovers cannot swap the lists between the making and
    // the listing.
    std::lock_guard g(l.lock);
    if (!::mkdtemp(pattern.data()))
    {
        int err = errno;
        ThrowFileException(CFileException::KindFromErrno(err), CUnicodeString::FromUtf8(pattern), err);
    }
    return KeepOrRemove(pattern, true,
                        [&]
                        {
                            CUnicodeString path = CUnicodeString::FromUtf8(pattern);
                            l.folders.insert(path.Std());
                            native = pattern;
                            return path;
                        });
}
} // namespace

// Replaces unit by unit, so "a/b c" becomes "a_b_c", and a character outside the basic plane,
// being two surrogates, becomes "__". The result is never empty and holds no separator.
CUnicodeString TempFile::CleanPrefix(const CUnicodeString& name)
{
    CUnicodeString out;
    for (int i = 0; i < name.Length() && out.Length() < maxPrefixLength; ++i)
        out += IsNameChar(name[i]) ? name[i] : u'_';
    // A leading dot would hide the file; ".." becomes "_.".
    if (out.StartsWith(u"."))
        out.SetAt(0, u'_');
    return out.IsEmpty() ? CUnicodeString(u"tmp") : out;
}

// m_native is filled in while m_name is being initialised, so the class must declare m_native
// before m_name. The other constructors here, and m_path in CTemporaryFolder, depend on the same
// order.
CTemporaryFileName::CTemporaryFileName(const CUnicodeString& extension)
    : m_name(CreateListedFile({}, u"tmp", extension, &m_native))
{
}

// The file goes to the temporary folder whatever folder `name` mentions, since the folder argument
// is empty.
CTemporaryFileName::CTemporaryFileName(const CUnicodeString& name, const CUnicodeString& extension)
    : m_name(CreateListedFile({}, FileSystem::GetNameExt(name), extension, &m_native))
{
}

CTemporaryFileName::CTemporaryFileName(const CUnicodeString& folder, const CUnicodeString& prefix,
                                       const CUnicodeString& extension)
    : m_name(CreateListedFile(folder, prefix, extension, &m_native))
{
}

CTemporaryFileName::~CTemporaryFileName()
{
    if (m_permanent || m_native.empty())
        return;
    ::remove(m_native.c_str());
    // Comes after the removal, so that the list names the file for as long as it exists.
    Unlist(m_name);
}

// Ends the ownership, after moving the file over `path` unless it already has that name. If the
// move raises, the object is unchanged and its destructor still removes the temporary file.
void CTemporaryFileName::MakePermanent(const CUnicodeString& path)
{
    CUnicodeString name = path; // copied first: nothing may fail after the move
    if (!(path == m_name))
        FileSystem::MoveReplaceExisting(m_name, path);
    // Must come before the swap, because the list knows the file by its old name.
    Unlist(m_name);
    m_name.Std().swap(name.Std());
    // m_native still holds the old path; this flag keeps the destructor from removing whatever has
    // that name later.
    m_permanent = true;
}

CTemporaryFolder::CTemporaryFolder(const CUnicodeString& name) : m_path(CreateFolder(name, m_native))
{
}

CTemporaryFolder::~CTemporaryFolder()
{
    if (!RemoveTree(m_native))
        return; // left to the unload
    // Reached only once the tree is gone; a folder that could not be removed stays listed for
    // DeleteLeftovers.
    Leftovers& l = GetLeftovers();
    std::lock_guard g(l.lock);
    l.folders.erase(m_path.Std());
}

namespace TempFile
{
CUnicodeString New(const CUnicodeString& prefix, const CUnicodeString& extension, std::string* native)
{
    return NewInDir({}, prefix, extension, native);
}

// An empty folder means the temporary one. No object owns the result: it stays listed until
// Delete, MakePermanent or DeleteLeftovers.
CUnicodeString NewInDir(const CUnicodeString& folder, const CUnicodeString& prefix,
                        const CUnicodeString& extension, std::string* native)
{
    return CreateListedFile(folder, prefix, extension, native);
}

CUnicodeString NewDir(const CUnicodeString& name)
{
    std::string native;
    return CreateFolder(name, native);
}

void Delete(const CUnicodeString& path)
{
    {
        // The inner block releases the lock before the file system is called.
        Leftovers& l = GetLeftovers();
        std::lock_guard g(l.lock);
        l.files.erase(path.Std());
    }
    // c_str() would end at an embedded NUL, and unlink would then hit the shorter path in front of
    // it.
    if (path.IsEmpty() || path.Find(u'\0') >= 0)
        return;
    // A file that is already gone counts as deleted.
    if (::unlink(path.ToUtf8().c_str()) != 0 && errno != ENOENT)
    {
        int err = errno;
        ThrowFileException(CFileException::KindFromErrno(err), path, err);
    }
}

void DeleteDir(const CUnicodeString& folder)
{
    // Raises an error instead of returning quietly, since a recursive delete of the root, or of a
    // path cut short at a NUL, could not be undone.
    if (folder.IsEmpty() || folder.Find(u'\0') >= 0 || FileSystem::CanonicalizePath(folder) == u"/")
        KORV_INTERNAL_ERROR();
    std::error_code ec;
    std::filesystem::remove_all(folder.ToUtf8(), ec); // removes links, never follows them
    // A missing folder is no error for remove_all. A real failure throws before the erase below,
    // so the folder stays listed for a later sweep.
    if (ec)
    {
        if (ec.value() == ENOMEM)
            ThrowMemoryException();
        ThrowFileException(CFileException::KindFromErrno(ec.value()), folder, ec.value());
    }
    Leftovers& l = GetLeftovers();
    std::lock_guard g(l.lock);
    l.folders.erase(folder.Std());
}

// Only changes the list and leaves the disk alone. The path may be a file or a folder, so both
// sets are tried.
void MakePermanent(const CUnicodeString& path)
{
    Leftovers& l = GetLeftovers();
    std::lock_guard g(l.lock);
    l.files.erase(path.Std());
    l.folders.erase(path.Std());
}

void DeleteLeftovers()
{
    // Swapping the sets out keeps the lock short and gives each entry to one sweep. Entries made
    // meanwhile go into the emptied sets and wait for the next call.
    std::set<std::u16string> files, folders;
    {
        Leftovers& l = GetLeftovers();
        std::lock_guard g(l.lock);
        files.swap(l.files);
        folders.swap(l.folders);
    }
    for (const std::u16string& f : files)
        FileSystem::RemoveIgnoreErrors(f);
    for (const std::u16string& d : folders)
    {
        // The error is dropped on purpose, so that one stubborn folder does not stop the others.
        std::error_code ec;
        std::filesystem::remove_all(CUnicodeString(d).ToUtf8(), ec);
    }
}
} // namespace TempFile
} // namespace Korv
