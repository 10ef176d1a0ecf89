#include <korv/descriptor.h>
#include <korv/exception.h>
#include <korv/exportfile.h>
#include <korv/filesystem.h>
#include <korv/tempfile.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace Korv
{
namespace
{
// Links followed before the target counts as a loop, as the kernel does.
constexpr int maxLinks = 40;

[[noreturn]] void ThrowErrno(int err, const std::string& path)
{
    if (err == ENOMEM)
        ThrowMemoryException();
    ThrowFileException(CFileException::KindFromErrno(err), CUnicodeString::FromUtf8(path), err);
}

std::string CurrentFolder(const CUnicodeString& target)
{
    std::vector<char> cwd(PATH_MAX);
    while (!::getcwd(cwd.data(), cwd.size()))
    {
        if (errno != ERANGE || cwd.size() > (1u << 20))
            ThrowErrno(errno, target.ToUtf8());
        cwd.resize(cwd.size() * 2);
    }
    return cwd.data();
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The target made absolute; a name that cannot be a file is a bad path.
std::string Absolute(const CUnicodeString& target)
{
    std::string path = target.ToUtf8();
    if (path.empty() || path.find('\0') != std::string::npos || path.back() == '/')
        ThrowFileException(CFileException::badPath, target);
    if (path[0] != '/')
        path = Join(CurrentFolder(target), path);
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name == "." || name == "..")
        ThrowFileException(CFileException::badPath, target);
    return path;
}

// The path with its last name's symbolic links followed; the folders on the way are left to the
// kernel, which follows them anyway.
std::string ResolveLinks(std::string path, const CUnicodeString& target)
{
    for (int links = 0;; ++links)
    {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (links == maxLinks)
            ThrowFileException(CFileException::badPath, target, ELOOP);
        std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            ThrowErrno(errno, path);
        const std::string link(buffer.data(), static_cast<size_t>(n));
        if (link.empty() || link.back() == '/')
            ThrowFileException(CFileException::badPath, target);
        path = link[0] == '/' ? link : Join(FolderOf(path), link);
        const std::string name = path.substr(path.rfind('/') + 1);
        if (name == "." || name == "..")
            ThrowFileException(CFileException::badPath, target);
    }
}

mode_t CurrentUmask()
{
    // umask() itself can only be read by changing it, which races with other threads.
    if (FILE* f = std::fopen("/proc/self/status", "re"))
    {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found)
            return static_cast<mode_t>(mask);
    }
    return 022;
}

// Writes the staged bytes into the existing target, which is not a regular file.
void WriteThrough(const std::string& from, const std::string& to)
{
    Korv::CFileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        ThrowErrno(errno, from);
    Korv::CFileDescriptor out(::open(to.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (out.fd < 0)
        ThrowErrno(errno, to);
    std::vector<char> buffer(64 * 1024);
    for (;;)
    {
        ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowErrno(errno, from);
        if (n == 0)
            break;
        for (const char* p = buffer.data(); n > 0;)
        {
            const ssize_t w = ::write(out.fd, p, static_cast<size_t>(n));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                ThrowErrno(w < 0 ? errno : EIO, to);
            p += w;
            n -= w;
        }
    }
    const int fd = out.Release();
    if (::close(fd) != 0 && errno != EINTR)
        ThrowErrno(errno, to);
}

struct CChecked
{
    std::string path;
    bool inPlace = false;
};

CChecked Check(const CUnicodeString& target)
{
    CChecked checked{Absolute(target)};
    struct stat st;
    if (::stat(checked.path.c_str(), &st) == 0)
    {
        if (S_ISDIR(st.st_mode))
            ThrowErrno(EISDIR, checked.path);
        if (::access(checked.path.c_str(), W_OK) != 0)
            ThrowErrno(errno, checked.path);
        // A device or FIFO is opened where it is named, links and all (/dev/stdout included).
        checked.inPlace = !S_ISREG(st.st_mode);
        if (checked.inPlace)
            return checked;
    }
    else if (errno == ELOOP)
        ThrowFileException(CFileException::badPath, target, ELOOP);
    else if (errno != ENOENT && errno != ENOTDIR)
        ThrowErrno(errno, checked.path);

    // A new or replaced file comes through a temporary file in the folder of the file a link names.
    checked.path = ResolveLinks(checked.path, target);
    const std::string folder = FolderOf(checked.path);
    if (::stat(folder.c_str(), &st) != 0)
    {
        if (errno != ENOENT && errno != ENOTDIR)
            ThrowErrno(errno, folder);
        throw CFileException(CFileException::fileNotFound, CUnicodeString::FromUtf8(folder), errno, true);
    }
    if (!S_ISDIR(st.st_mode))
        throw CFileException(CFileException::fileNotFound, CUnicodeString::FromUtf8(folder), ENOTDIR, true);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        ThrowErrno(errno, folder);
    return checked;
}
} // namespace

CUnicodeString CheckExportTarget(const CUnicodeString& target)
{
    return CUnicodeString::FromUtf8(Check(target).path);
}

CTempExportFile::CTempExportFile(const CUnicodeString& target)
{
    const CChecked checked = Check(target);
    m_targetPath = CUnicodeString::FromUtf8(checked.path);
    m_inPlace = checked.inPlace;
    const CUnicodeString prefix = u"~" + FileSystem::GetNameExt(m_targetPath);
    try
    {
        m_tempPath = m_inPlace ? TempFile::New(prefix, u"tmp", &m_tempNative)
                               : TempFile::NewInDir(CUnicodeString::FromUtf8(FolderOf(checked.path)), prefix, u"tmp",
                                                    &m_tempNative);
    }
    catch (const CFileException& e)
    {
        // The temporary name means nothing to the user; the target does.
        ThrowFileException(e.Kind(), m_targetPath, static_cast<int>(e.Code()));
    }
    try
    {
        m_targetNative = checked.path;
    }
    catch (...)
    {
        // Removed without allocating: memory may be what ran out.
        ::unlink(m_tempNative.c_str());
        TempFile::MakePermanent(m_tempPath); // off the leftover list
        throw;
    }
}

CTempExportFile::~CTempExportFile()
{
    if (m_tempPath.IsEmpty())
        return;
    // Removed through its native name, so that nothing is allocated while memory may be out.
    if (::unlink(m_tempNative.c_str()) == 0 || errno == ENOENT)
    {
        TempFile::MakePermanent(m_tempPath); // off the leftover list
        return;
    }
    const int err = errno;
    try
    {
        if (!IsInsideWarning())
            Warning(CFileException(CFileException::KindFromErrno(err), m_tempPath, err));
    }
    catch (...)
    {
        // The report needs memory; without it the leftover goes unreported (the unload removes it).
    }
}

void CTempExportFile::Discard() noexcept
{
    ::unlink(m_tempNative.c_str());
    TempFile::MakePermanent(m_tempPath); // off the leftover list
    m_tempPath.Empty();
}

CUnicodeString CTempExportFile::GetTempPath() const
{
    KORV_ASSERT(!m_tempPath.IsEmpty());
    return m_tempPath;
}

void CTempExportFile::Commit()
{
    KORV_ASSERT(!m_tempPath.IsEmpty());
    const std::string& temp = m_tempNative;
    const std::string& target = m_targetNative;
    if (m_inPlace)
    {
        try
        {
            WriteThrough(temp, target);
        }
        catch (...)
        {
            Discard();
            throw;
        }
        ::unlink(temp.c_str());
        TempFile::MakePermanent(m_tempPath);
        m_tempPath.Empty();
        return;
    }

    // The temporary file was made 0600; the result should look like any file written here.
    struct stat st;
    const mode_t mode = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777)
                                                                                : (0666 & ~CurrentUmask());
    ::chmod(temp.c_str(), mode);
    if (::rename(temp.c_str(), target.c_str()) != 0)
    {
        const int err = errno;
        Discard();
        ThrowErrno(err, target);
    }
    TempFile::MakePermanent(m_tempPath); // off the leftover list, now that it is the target
    m_tempPath.Empty();
}
} // namespace Korv
