#include <korv/file.h>
#include <korv/utf8.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Korv
{
CBaseFile::~CBaseFile() = default;

bool CBaseFile::IsEndOfFile() const
{
    std::int64_t length = GetLength();
    return length >= 0 && GetPosition() >= length;
}

int CBaseFile::GetLength32() const
{
    std::int64_t length = GetLength();
    if (length < 0 || length > INT_MAX)
        ThrowFileException(CFileException::invalidFile, GetFileName());
    return static_cast<int>(length);
}

void CBaseFile::ReadExact(void* buffer, int count)
{
    unsigned char* p = static_cast<unsigned char*>(buffer);
    while (count > 0)
    {
        int n = Read(p, count);
        if (n <= 0)
            ThrowFileException(CFileException::endOfFile, GetFileName());
        p += n;
        count -= n;
    }
}

std::uint32_t CBaseFile::ReadDWord()
{
    unsigned char b[4];
    ReadExact(b, 4);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

void CBaseFile::WriteDWord(std::uint32_t v)
{
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    Write(b, 4);
}

CString CBaseFile::ReadAll()
{
    CString out;
    char buf[65536];
    for (;;)
    {
        int n = Read(buf, sizeof buf);
        if (n <= 0)
            break;
        out.Append(buf, n);
    }
    return out;
}

// ---- CFile

CFile::~CFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void CFile::Fail(int err) const
{
    ThrowFileException(CFileException::KindFromErrno(err), m_path, err);
}

void CFile::Open(const CUnicodeString& path, int mode)
{
    if (m_fd >= 0)
        KORV_INTERNAL_ERROR();
    m_path = path;
    if (path.IsEmpty() || path.Find(u'\0') >= 0)
        ThrowFileException(CFileException::badPath, path);
    int flags = O_CLOEXEC;
    if (mode & modeReadWrite)
        flags |= O_RDWR;
    else if (mode & modeWrite)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (mode & modeCreate)
        flags |= O_CREAT | O_TRUNC;
    std::string p = path.ToUtf8();
    int fd = ::open(p.c_str(), flags, 0666);
    if (fd < 0)
        Fail(errno);
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    {
        ::close(fd);
        ThrowFileException(CFileException::accessDenied, path, EISDIR);
    }
    m_fd = fd;
}

int CFile::Read(void* buffer, int count)
{
    KORV_ASSERT(m_fd >= 0 && count >= 0);
    unsigned char* p = static_cast<unsigned char*>(buffer);
    int total = 0;
    while (total < count)
    {
        ssize_t n = ::read(m_fd, p + total, static_cast<size_t>(count - total));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        if (n == 0)
            break;
        total += static_cast<int>(n);
    }
    return total;
}

void CFile::Write(const void* buffer, int count)
{
    KORV_ASSERT(m_fd >= 0 && count >= 0);
    const unsigned char* p = static_cast<const unsigned char*>(buffer);
    while (count > 0)
    {
        ssize_t n = ::write(m_fd, p, static_cast<size_t>(count));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        p += n;
        count -= static_cast<int>(n);
    }
}

std::int64_t CFile::GetPosition() const
{
    KORV_ASSERT(m_fd >= 0);
    off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        Fail(errno);
    return pos;
}

std::int64_t CFile::Seek(std::int64_t offset, int origin)
{
    KORV_ASSERT(m_fd >= 0);
    int whence = origin == begin ? SEEK_SET : origin == current ? SEEK_CUR : origin == end ? SEEK_END : -1;
    if (whence < 0)
        KORV_INTERNAL_ERROR();
    off_t pos = ::lseek(m_fd, offset, whence);
    if (pos < 0)
        ThrowFileException(CFileException::badSeek, m_path, errno);
    return pos;
}

void CFile::SetLength(std::int64_t length)
{
    KORV_ASSERT(m_fd >= 0);
    if (::ftruncate(m_fd, length) != 0)
        Fail(errno);
}

std::int64_t CFile::GetLength() const
{
    KORV_ASSERT(m_fd >= 0);
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        Fail(errno);
    return st.st_size;
}

void CFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CFile::Flush()
{
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        Fail(errno);
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        Fail(errno);
}

CString CFile::ReadANSIText()
{
    Seek(0, begin);
    return ReadAll();
}

CUnicodeString CFile::ReadText(int codePage)
{
    CString bytes = ReadANSIText();
    const CByteOrderMark mark = DetectByteOrderMark(bytes.Bytes(), static_cast<size_t>(bytes.Length()));
    if (!mark)
        return bytes.CreateUnicodeString(codePage);
    if (mark.CodePage != CP_UTF8 && bytes.Length() % 2)
        GenerateCheck(ERR_BAD_TEXT_FILE, m_path);
    return bytes.Mid(mark.Length).CreateUnicodeString(mark.CodePage);
}

void CFile::WriteANSIText(const CString& text)
{
    Write(text.Str(), text.Length());
}

void CFile::WriteText(const CUnicodeString& text)
{
    static const unsigned char bom[2] = {0xFF, 0xFE};
    Write(bom, 2);
    CString bytes = text.CreateString(1200);
    Write(bytes.Str(), bytes.Length());
}

std::int64_t CFile::GetFileSize(const CUnicodeString& path)
{
    struct stat st;
    if (::stat(path.ToUtf8().c_str(), &st) != 0)
        ThrowFileException(CFileException::KindFromErrno(errno), path, errno);
    return st.st_size;
}

// ---- CMemoryFile

CMemoryFile::CMemoryFile(int growStep) : m_growStep(growStep > 0 ? growStep : 1024) {}

CMemoryFile::CMemoryFile(const void* data, int length) : m_growStep(1024)
{
    if (length > 0)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        m_buffer.assign(p, p + length);
        m_length = static_cast<size_t>(length);
    }
}

CMemoryFile::~CMemoryFile() = default;

const unsigned char* CMemoryFile::Data() const
{
    return m_external ? m_external : m_buffer.data();
}

void CMemoryFile::Grow(size_t needed)
{
    if (needed <= m_buffer.size())
        return;
    size_t step = static_cast<size_t>(m_growStep);
    size_t size = (needed + step - 1) / step * step;
    size = std::max(size, m_buffer.size() + m_buffer.size() / 2);
    m_buffer.resize(size);
}

int CMemoryFile::Read(void* buffer, int count)
{
    KORV_ASSERT(count >= 0);
    if (m_pos >= static_cast<std::int64_t>(m_length))
        return 0;
    size_t n = std::min(static_cast<size_t>(count), m_length - static_cast<size_t>(m_pos));
    if (n)
        std::memcpy(buffer, Data() + m_pos, n);
    m_pos += static_cast<std::int64_t>(n);
    return static_cast<int>(n);
}

void CMemoryFile::Write(const void* buffer, int count)
{
    KORV_ASSERT(count >= 0);
    if (m_external)
        KORV_INTERNAL_ERROR();
    if (count == 0)
        return;
    size_t end = static_cast<size_t>(m_pos) + static_cast<size_t>(count);
    Grow(end);
    if (static_cast<size_t>(m_pos) > m_length)
        std::memset(m_buffer.data() + m_length, 0, static_cast<size_t>(m_pos) - m_length);
    std::memcpy(m_buffer.data() + m_pos, buffer, static_cast<size_t>(count));
    m_pos = static_cast<std::int64_t>(end);
    m_length = std::max(m_length, end);
}

std::int64_t CMemoryFile::Seek(std::int64_t offset, int origin)
{
    std::int64_t base = origin == begin ? 0 : origin == current ? m_pos : origin == end ? GetLength() : -1;
    if (base < 0)
        KORV_INTERNAL_ERROR();
    std::int64_t pos = base + offset;
    if (pos < 0 || pos > INT_MAX)
        ThrowFileException(CFileException::badSeek, m_name);
    m_pos = pos;
    return pos;
}

void CMemoryFile::SetLength(std::int64_t length)
{
    if (m_external)
        KORV_INTERNAL_ERROR();
    if (length < 0 || length > INT_MAX)
        ThrowFileException(CFileException::badSeek, m_name);
    size_t n = static_cast<size_t>(length);
    Grow(n);
    if (n > m_length)
        std::memset(m_buffer.data() + m_length, 0, n - m_length);
    m_length = n;
    if (m_pos > length)
        m_pos = length;
}

void CMemoryFile::Attach(const void* data, int length)
{
    KORV_ASSERT(length >= 0 && (data || length == 0));
    m_buffer.clear();
    m_external = data ? static_cast<const unsigned char*>(data) : reinterpret_cast<const unsigned char*>("");
    m_length = static_cast<size_t>(length);
    m_pos = 0;
}

void CMemoryFile::Detach()
{
    m_external = nullptr;
    m_length = 0;
    m_pos = 0;
}
} // namespace Korv
