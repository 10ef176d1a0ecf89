#include "tempexportfile.h"

#include <korv/exception.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace Korv;

namespace
{
// Longest part of the target's name kept in the temporary name, so that "~", the random part
// and ".tmp" still fit into NAME_MAX.
constexpr size_t maxNameBytes = 200;

[[noreturn]] void ThrowErrno(int err, const CUnicodeString& path)
{
    ThrowFileException(CFileException::KindFromErrno(err), path, err);
}

std::string MakeAbsolute(const CUnicodeString& target)
{
    std::string path = target.ToUtf8();
    if (path.empty() || path.find('\0') != std::string::npos)
        ThrowFileException(CFileException::badPath, target);
    if (path[0] == '/')
        return path;
    std::vector<char> cwd(PATH_MAX);
    while (!::getcwd(cwd.data(), cwd.size()))
    {
        if (errno != ERANGE || cwd.size() > (1u << 20))
            ThrowErrno(errno, target);
        cwd.resize(cwd.size() * 2);
    }
    std::string base = cwd.data();
    if (base.empty() || base.back() != '/')
        base += '/';
    return base + path;
}

// The target's name without control characters, cut at a character boundary.
std::string CleanName(const std::string& name)
{
    std::string clean;
    for (char ch : name)
    {
        unsigned char c = static_cast<unsigned char>(ch);
        clean += (c < 0x20 || c == 0x7F) ? '_' : ch;
    }
    if (clean.size() > maxNameBytes)
    {
        size_t cut = maxNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80)
            --cut;
        clean.resize(cut);
    }
    return clean;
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
} // namespace

CTempExportFile::CTempExportFile(const CUnicodeString& target)
{
    m_targetNative = MakeAbsolute(target);
    m_targetPath = CUnicodeString::FromUtf8(m_targetNative);
    size_t slash = m_targetNative.rfind('/');
    std::string folder = m_targetNative.substr(0, slash);
    std::string name = m_targetNative.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        ThrowFileException(CFileException::badPath, target);

    std::string pattern = folder + "/~" + CleanName(name) + ".XXXXXX.tmp";
    int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
    if (fd < 0)
        ThrowErrno(errno, m_targetPath);
    ::close(fd);
    try
    {
        m_tempPath = CUnicodeString::FromUtf8(pattern);
    }
    catch (...)
    {
        ::unlink(pattern.c_str()); // its name would be lost
        throw;
    }
    m_tempNative.swap(pattern);
}

CTempExportFile::~CTempExportFile()
{
    if (m_tempPath.IsEmpty())
        return;
    if (::unlink(m_tempNative.c_str()) == 0 || errno == ENOENT)
        return;
    int err = errno;
    try
    {
        if (!IsInsideWarning())
            Warning(CFileException(CFileException::KindFromErrno(err), m_tempPath, err));
    }
    catch (...)
    {
        // The report needs memory; without it the leftover goes unreported.
    }
}

CUnicodeString CTempExportFile::GetTempPath() const
{
    KORV_ASSERT(!m_tempPath.IsEmpty());
    return m_tempPath;
}

void CTempExportFile::Commit()
{
    KORV_ASSERT(!m_tempPath.IsEmpty());
    const char* temp = m_tempNative.c_str();
    const char* target = m_targetNative.c_str();

    // The temporary file was made 0600; the result should look like any file written here.
    struct stat st;
    mode_t mode = ::stat(target, &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 0777) : (0666 & ~CurrentUmask());
    ::chmod(temp, mode);

    if (::rename(temp, target) != 0)
    {
        int err = errno;
        ::unlink(temp);
        m_tempPath.Empty();
        ThrowErrno(err, m_targetPath);
    }
    m_tempPath.Empty();
}
