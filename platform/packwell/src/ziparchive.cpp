// Opening, creating, closing and listing.
#include "zipsupport.h"

#include <korv/descriptor.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace Zlib
{
using namespace ZipSupport;

CZipArchive::CZipArchive() = default;

CZipArchive::CZipArchive(const Korv::CUnicodeString& path, int openFlags, const CZipLimits& limits)
{
    Open(path, openFlags, limits);
}

CZipArchive::~CZipArchive() = default;

// A null m_impl means never opened, closed, aborted or failed to open; reading calls treat that
// like an archive being written.
void CZipArchive::RequireReading() const
{
    if (!m_impl || m_impl->writing)
        KORV_INTERNAL_ERROR();
}

void CZipArchive::RequireWriting() const
{
    if (!m_impl || !m_impl->writing)
        KORV_INTERNAL_ERROR();
}

// List works on m_impl, so it is set before anything is known to be good. The catch resets it,
// which leaves the object closed and free for another Open after a failure.
void CZipArchive::Open(const Korv::CUnicodeString& path, int openFlags, const CZipLimits& limits)
{
    if (m_impl || (openFlags != openRead && openFlags != openReadShared))
        KORV_INTERNAL_ERROR();
    m_impl = std::make_unique<CImpl>();
    m_impl->limits = limits;
    try
    {
        m_impl->zip = OpenZip(path, ZIP_RDONLY);
        List(path);
        // CheckEntriesApart needs the raw bytes, which it reads with pread, so the path is opened
        // a second time beside libzip's own handle.
        Korv::CFileDescriptor fd(::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.fd < 0)
            RaiseErrno(errno, path);
        CheckEntriesApart(m_impl->zip, fd.fd, path);
    }
    catch (...)
    {
        m_impl.reset();
        throw;
    }
}

// The 0 passed to libzip as its free flag leaves the data with the caller: it is neither copied
// nor freed, so it must stay valid and unchanged until the archive is closed.
void CZipArchive::OpenMemory(const void* data, size_t size, const Korv::CUnicodeString& name, const CZipLimits& limits)
{
    if (m_impl)
        KORV_INTERNAL_ERROR();
    m_impl = std::make_unique<CImpl>();
    m_impl->limits = limits;
    try
    {
        m_impl->zip = OpenZip(name, ZIP_RDONLY, [&](zip_error_t* error) {
            return zip_source_buffer_create(size ? data : nullptr, size, 0, error);
        });
        List(name);
        CheckEntriesApart(m_impl->zip, data, size, name);
    }
    catch (...)
    {
        m_impl.reset();
        throw;
    }
}

void CZipArchive::List(const Korv::CUnicodeString& path)
{
    CImpl* impl = m_impl.get();
    const zip_int64_t count = zip_get_num_entries(impl->zip, 0);
    // The cap is tested before reserve, so an archive's claimed count cannot drive the allocation.
    if (count < 0 || count > impl->limits.maxEntries)
        RaiseCorrupt(path, {}, tooManyEntriesReason);
    impl->names.reserve(static_cast<size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i)
    {
        const char* name = zip_get_name(impl->zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!name)
            RaiseZipError(zip_get_error(impl->zip), path);
        // Names are appended in libzip's order, so a position in names is also the libzip index
        // that the other methods pass on.
        impl->names.emplace_back(name);
        impl->byName.emplace(impl->names.back(), static_cast<zip_uint64_t>(i));
    }
    m_path = path;
}

// Everything is built in a local impl, and m_impl is set only once all steps have worked; an
// exception leaves the object closed. The target is committed in Close alone.
void CZipArchive::Create(const Korv::CUnicodeString& path)
{
    if (m_impl)
        KORV_INTERNAL_ERROR();
    auto impl = std::make_unique<CImpl>();
    impl->writing = true;
    impl->target = std::make_unique<CTargetFile>(path);
    impl->output = std::make_unique<CZipOutput>(-1, impl->target->fd);
    impl->zip = OpenOutput(*impl->output, path, ZIP_CREATE | ZIP_TRUNCATE);
    m_impl = std::move(impl);
    m_path = path;
}

// The archive grows in an anonymous memory file. It must be finished with CloseToMemory, as Close
// raises an internal error for it.
void CZipArchive::CreateInMemory(const Korv::CUnicodeString& name)
{
    if (m_impl)
        KORV_INTERNAL_ERROR();
    auto impl = std::make_unique<CImpl>();
    impl->writing = true;
    impl->memory = std::make_unique<Korv::CFileDescriptor>(::memfd_create("zip", MFD_CLOEXEC));
    if (impl->memory->fd < 0)
        RaiseErrno(errno, name);
    impl->output = std::make_unique<CZipOutput>(-1, impl->memory->fd);
    impl->zip = OpenOutput(*impl->output, name, ZIP_CREATE | ZIP_TRUNCATE);
    m_impl = std::move(impl);
    m_path = name;
}

Korv::CArray<unsigned char> CZipArchive::CloseToMemory(const CZipProgress& progress)
{
    if (!m_impl || !m_impl->memory)
        KORV_INTERNAL_ERROR();
    // Taking m_impl out first closes the object whatever happens below, so a second call fails the
    // check above.
    std::unique_ptr<CImpl> impl = std::move(m_impl);
    const int fd = impl->memory->fd;
    // libzip does not write an archive without entries, so the empty one is written separately.
    if (zip_get_num_entries(impl->zip, 0) == 0)
        WriteEmptyArchive(fd, m_path);
    else
        CloseOutput(impl->zip, *impl->output, progress, m_path);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        RaiseErrno(errno, m_path);
    if (st.st_size >= INT_MAX)
        Korv::ThrowMemoryException(); // more than an array holds
    Korv::CArray<unsigned char> bytes;
    bytes.SetSize(static_cast<int>(st.st_size));
    // pread takes its own offset, so the position left by the writer does not matter. A short read
    // continues at the new offset; an end before st_size is reported as EIO.
    for (off_t at = 0; at < st.st_size;)
    {
        const ssize_t n = ::pread(fd, bytes.Data() + at, static_cast<size_t>(st.st_size - at), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            RaiseErrno(n < 0 ? errno : EIO, m_path);
        at += n;
    }
    return bytes;
}

// Closing a closed archive does nothing.
void CZipArchive::Close(const CZipProgress& progress)
{
    if (!m_impl)
        return;
    if (m_impl->memory)
        KORV_INTERNAL_ERROR(); // its bytes would be lost: CloseToMemory
    std::unique_ptr<CImpl> impl = std::move(m_impl);
    if (!impl->writing)
        return; // the destructor discards
    if (zip_get_num_entries(impl->zip, 0) == 0)
        WriteEmptyArchive(impl->target->fd, m_path);
    else
        CloseOutput(impl->zip, *impl->output, progress, m_path);
    // Commit comes last: an exception from the writing above destroys impl without reaching it.
    impl->target->Commit();
}

void CZipArchive::Abort()
{
    m_impl.reset();
}

// Appends to names and keeps what the array already holds.
void CZipArchive::GetContents(Korv::CArray<Korv::CUnicodeString>& names) const
{
    RequireReading();
    names.Reserve(names.GetSize() + static_cast<int>(m_impl->names.size()));
    for (const std::string& name : m_impl->names)
        names.Add(Korv::CUnicodeString::FromUtf8(name));
}

int CZipArchive::GetEntryCount() const
{
    RequireReading();
    return static_cast<int>(m_impl->names.size());
}

CZipEntryInfo CZipArchive::GetEntryInfo(int index) const
{
    RequireReading();
    KORV_ASSERT(index >= 0 && index < GetEntryCount());
    const auto i = static_cast<zip_uint64_t>(index);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_impl->zip, i, 0, &st) != 0)
        RaiseZipError(zip_get_error(m_impl->zip), m_path);
    CZipEntryInfo info;
    info.name = Korv::CUnicodeString::FromUtf8(m_impl->names[i]);
    // libzip flags which fields it could fill in; one without its flag is reported as -1, so that
    // it differs from a true zero.
    info.size = (st.valid & ZIP_STAT_SIZE) ? static_cast<std::int64_t>(st.size) : -1;
    info.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? static_cast<std::int64_t>(st.comp_size) : -1;
    info.method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : -1;
    info.isFolder = !m_impl->names[i].empty() && m_impl->names[i].back() == '/';
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // Entries made on Unix or OS X keep the file mode in the upper 16 bits. For 0xA1FF0000 the
    // shift gives 0xA1FF, octal 120777, whose type bits are S_IFLNK. For other systems, or when
    // the call fails, the field keeps its default.
    if (zip_file_get_external_attributes(m_impl->zip, i, 0, &opsys, &attributes) == 0 &&
        (opsys == ZIP_OPSYS_UNIX || opsys == ZIP_OPSYS_OS_X))
        info.isSymbolicLink = ((attributes >> 16) & S_IFMT) == S_IFLNK;
    return info;
}
} // namespace Zlib
