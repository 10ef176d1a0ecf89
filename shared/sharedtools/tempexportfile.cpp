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
    std::string absolute = MakeAbsolute(target);
    m_targetPath = CUnicodeString::FromUtf8(absolute);
    size_t slash = absolute.rfind('/');
    std::string folder = absolute.substr(0, slash);
    std::string name = absolute.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        ThrowFileException(CFileException::badPath, target);

    std::string pattern = folder + "/~" + CleanName(name) + ".XXXXXX.tmp";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = ::mkostemps(buffer.data(), 4, O_CLOEXEC);
    if (fd < 0)
        ThrowErrno(errno, m_targetPath);
    ::close(fd);
    m_tempPath = CUnicodeString::FromUtf8(buffer.data());
}

CTempExportFile::~CTempExportFile()
{
    if (m_tempPath.IsEmpty())
        return;
    std::string temp = m_tempPath.ToUtf8();
    if (::unlink(temp.c_str()) == 0 || errno == ENOENT)
        return;
    int err = errno;
    try
    {
        if (!IsInsideWarning())
            Warning(CFileException(CFileException::KindFromErrno(err), m_tempPath, err));
    }
    catch (...)
    {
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
    std::string temp = m_tempPath.ToUtf8();
    m_tempPath.Empty();
    std::string target = m_targetPath.ToUtf8();

    // The temporary file was made 0600; the result should look like any file written here.
    struct stat st;
    mode_t mode = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 0777)
                                                                          : (0666 & ~CurrentUmask());
    ::chmod(temp.c_str(), mode);

    if (::rename(temp.c_str(), target.c_str()) != 0)
    {
        int err = errno;
        ::unlink(temp.c_str());
        ThrowErrno(err, m_targetPath);
    }
}
