#include <korv/file.h>
#include <korv/filesystem.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Korv::FileSystem
{
namespace
{
[[noreturn]] void Fail(int err, const CUnicodeString& path)
{
    if (err == ENOMEM)
        ThrowMemoryException();
    ThrowFileException(CFileException::KindFromErrno(err), path, err);
}

std::string Native(const CUnicodeString& path)
{
    if (path.Find(u'\0') >= 0)
        ThrowFileException(CFileException::badPath, path, EINVAL);
    return path.ToUtf8();
}

int LastSlash(const CUnicodeString& path)
{
    return path.ReverseFind(u'/');
}

// Resolves ".", ".." and repeated "/" without touching the disk. ".." at the root stays there; in a
// relative path leading ".." parts are kept.
CUnicodeString Normalize(const CUnicodeString& path)
{
    bool absolute = path.StartsWith(u"/");
    std::vector<CUnicodeString> parts;
    int start = 0;
    for (int i = 0; i <= path.Length(); ++i)
    {
        if (i < path.Length() && path[i] != u'/')
            continue;
        CUnicodeString part = path.Mid(start, i - start);
        start = i + 1;
        if (part.IsEmpty() || part == u".")
            continue;
        if (part == u"..")
        {
            if (!parts.empty() && !(parts.back() == u".."))
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    CUnicodeString out = absolute ? CUnicodeString(u"/") : CUnicodeString();
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i)
            out += u'/';
        out += parts[i];
    }
    if (out.IsEmpty() && !path.IsEmpty())
        out = u".";
    return out;
}

CUnicodeString CurrentFolder()
{
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec)
        Fail(ec.value(), u".");
    return CUnicodeString::FromUtf8(cwd.string());
}

std::vector<CUnicodeString> Split(const CUnicodeString& canonical)
{
    std::vector<CUnicodeString> parts;
    int start = 1;
    for (int i = 1; i <= canonical.Length(); ++i)
        if (i == canonical.Length() || canonical[i] == u'/')
        {
            if (i > start)
                parts.push_back(canonical.Mid(start, i - start));
            start = i + 1;
        }
    return parts;
}

void CopyFile(const CUnicodeString& from, const CUnicodeString& to)
{
    std::error_code ec;
    std::filesystem::copy_file(Native(from), Native(to), std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (ec)
        Fail(ec.value(), ec.value() == ENOENT && AccessFile(from) ? to : from);
}
} // namespace

CUnicodeString GetDrivePath(const CUnicodeString& path)
{
    return path.Left(LastSlash(path) + 1);
}
CUnicodeString GetPath(const CUnicodeString& path)
{
    return GetDrivePath(path);
}
CUnicodeString GetNameExt(const CUnicodeString& path)
{
    return path.Mid(LastSlash(path) + 1);
}

CUnicodeString GetExt(const CUnicodeString& path)
{
    CUnicodeString name = GetNameExt(path);
    int dot = name.ReverseFind(u'.');
    return dot < 0 ? CUnicodeString() : name.Mid(dot);
}

CUnicodeString GetName(const CUnicodeString& path)
{
    CUnicodeString name = GetNameExt(path);
    return name.Left(name.Length() - GetExt(name).Length());
}

CUnicodeString GetPathWithoutExt(const CUnicodeString& path)
{
    return path.Left(path.Length() - GetExt(path).Length());
}

int GetPathType(const CUnicodeString& path)
{
    return path.StartsWith(u"/") ? pathFull : pathRelative;
}

CUnicodeString CanonicalizePath(const CUnicodeString& path)
{
    if (path.StartsWith(u"/"))
        return Normalize(path);
    return Normalize(CurrentFolder() + u"/" + path);
}

CUnicodeString MakeFullPath(const CUnicodeString& path)
{
    return CanonicalizePath(path);
}

CUnicodeString MergePath(const CUnicodeString& folder, const CUnicodeString& relative)
{
    if (relative.StartsWith(u"/") || folder.IsEmpty())
        return Normalize(relative);
    return Normalize(folder + u"/" + relative);
}

CUnicodeString CombinePath(const CUnicodeString& first, const CUnicodeString& second)
{
    if (second.StartsWith(u"/") || first.IsEmpty())
        return second;
    if (second.IsEmpty())
        return first;
    return first.EndsWith(u"/") ? first + second : first + u"/" + second;
}

CUnicodeString RelativePath(const CUnicodeString& folder, const CUnicodeString& file)
{
    std::vector<CUnicodeString> from = Split(CanonicalizePath(folder));
    std::vector<CUnicodeString> to = Split(CanonicalizePath(file));
    size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    CUnicodeString out;
    for (size_t i = common; i < from.size(); ++i)
        out += out.IsEmpty() ? CUnicodeString(u"..") : CUnicodeString(u"/..");
    for (size_t i = common; i < to.size(); ++i)
    {
        if (!out.IsEmpty())
            out += u'/';
        out += to[i];
    }
    return out.IsEmpty() ? CUnicodeString(u".") : out;
}

bool IsInsideFolder(const CUnicodeString& folder, const CUnicodeString& path)
{
    CUnicodeString f = CanonicalizePath(folder);
    CUnicodeString p = CanonicalizePath(path);
    if (p == f)
        return true;
    return p.StartsWith(f == u"/" ? f : f + u"/");
}

bool AccessDir(const CUnicodeString& folder)
{
    struct stat st;
    return !folder.IsEmpty() && folder.Find(u'\0') < 0 && ::stat(folder.ToUtf8().c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

void MakeDir(const CUnicodeString& folder, bool withParents)
{
    if (folder.IsEmpty())
        ThrowFileException(CFileException::badPath, folder, ENOENT);
    std::string p = Native(folder);
    std::error_code ec;
    if (withParents)
        std::filesystem::create_directories(p, ec);
    else
        std::filesystem::create_directory(p, ec);
    if (AccessDir(folder))
        return;
    Fail(ec ? ec.value() : EEXIST, folder);
}

bool AccessFile(const CUnicodeString& path, int mode)
{
    if (path.IsEmpty() || path.Find(u'\0') >= 0)
        return false;
    std::string p = path.ToUtf8();
    struct stat st;
    bool exists = ::stat(p.c_str(), &st) == 0;
    if (mode == 0 || mode == accessExists)
        return exists;
    if (mode & (CFile::modeWrite | CFile::modeReadWrite))
    {
        if (exists)
            return !S_ISDIR(st.st_mode) && ::access(p.c_str(), W_OK) == 0;
        CUnicodeString parent = GetDrivePath(path);
        std::string folder = parent.IsEmpty() ? std::string(".") : parent.ToUtf8();
        return ::access(folder.c_str(), W_OK | X_OK) == 0;
    }
    if (!exists || S_ISDIR(st.st_mode))
        return false;
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void Copy(const CUnicodeString& from, const CUnicodeString& to)
{
    CopyFile(from, to);
}

void MoveReplaceExisting(const CUnicodeString& from, const CUnicodeString& to)
{
    std::string f = Native(from), t = Native(to);
    if (::rename(f.c_str(), t.c_str()) == 0)
        return;
    int err = errno;
    if (err != EXDEV)
        Fail(err, err == ENOENT && !AccessFile(from) ? from : to);
    // Another file system: copy next to the target under a private name, then rename over it.
    CUnicodeString folder = GetDrivePath(to);
    std::string pattern = (folder.IsEmpty() ? std::string("./") : folder.ToUtf8()) + ".~move.XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        Fail(errno, to);
    ::close(fd);
    CUnicodeString temp = CUnicodeString::FromUtf8(pattern);
    try
    {
        CopyFile(from, temp);
        if (::rename(pattern.c_str(), t.c_str()) != 0)
            Fail(errno, to);
    }
    catch (...)
    {
        ::unlink(pattern.c_str());
        throw;
    }
    ::unlink(f.c_str());
}

void Remove(const CUnicodeString& path)
{
    if (::remove(Native(path).c_str()) != 0)
        Fail(errno, path);
}

void RemoveIgnoreErrors(const CUnicodeString& path)
{
    if (!path.IsEmpty() && path.Find(u'\0') < 0)
        ::remove(path.ToUtf8().c_str());
}

CArray<CUnicodeString> GetFilesInDirEx(const CUnicodeString& folder, const CUnicodeString& pattern, int flags)
{
    std::string wanted = pattern.IsEmpty() ? std::string("*") : pattern.ToUtf8();
    std::vector<std::string> found;
    std::vector<std::string> pending{Native(folder)};
    while (!pending.empty())
    {
        std::string dir = pending.back();
        pending.pop_back();
        std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), &::closedir);
        if (!d)
            Fail(errno, CUnicodeString::FromUtf8(dir));
        std::string prefix = dir.ends_with('/') ? dir : dir + "/";
        while (dirent* e = ::readdir(d.get()))
        {
            std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            std::string full = prefix + name;
            struct stat st;
            if (::lstat(full.c_str(), &st) != 0)
                continue; // gone meanwhile
            bool match = ::fnmatch(wanted.c_str(), name.c_str(), 0) == 0;
            if (S_ISDIR(st.st_mode))
            {
                if ((flags & foldersFlag) && match)
                    found.push_back(full);
                if (flags & recursiveFlag)
                    pending.push_back(full);
            }
            else if (S_ISREG(st.st_mode) && (flags & filesFlag) && match)
                found.push_back(full);
        }
    }
    CArray<CUnicodeString> out;
    out.Reserve(static_cast<int>(found.size()));
    for (const std::string& f : found)
        out.Add(CUnicodeString::FromUtf8(f));
    std::sort(out.begin(), out.end());
    return out;
}

CUnicodeString GetWindowsDir()
{
    return {};
}

CUnicodeString GetTempDir()
{
    const char* t = std::getenv("TMPDIR");
    std::string dir = t && *t == '/' ? std::string(t) : std::string("/tmp");
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return CUnicodeString::FromUtf8(dir);
}
} // namespace Korv::FileSystem
