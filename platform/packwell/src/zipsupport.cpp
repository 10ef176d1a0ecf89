/*
 * Turns libzip and system failures into the program's exceptions, opens archives through libzip
 * sources, and builds the sources that feed entry data into an archive. RaiseZipError sorts a
 * libzip error, handing an errno on to RaiseErrno and a damaged archive to RaiseCorrupt. A source
 * from FileSource or DataSource belongs to the caller until libzip accepts it for an entry, and
 * libzip reads it when the archive is closed. SetMethod needs the entry to exist already, since it
 * works by index.
 */
#include "zipsupport.h"

#include <korv/descriptor.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zlib
{
CZipArchiveException::CZipArchiveException(const Korv::CUnicodeString& archive,
                                           const Korv::CUnicodeString& entry,
                                           const Korv::CUnicodeString& reason)
    : Korv::CCheckException(ERR_QLX_FILE_CORRUPT, archive, entry, reason)
{
}

CZipArchiveException::~CZipArchiveException() = default;

namespace ZipSupport
{
namespace
{
// Files up to this size are read into memory when added; larger ones stay open until the archive
// is written, which keeps the number of open descriptors small.
constexpr off_t inMemoryFileSize = 1 << 20;

using CFd = Korv::CFileDescriptor;
} // namespace

// The C calls stop at the first NUL, so a path of a, NUL, b would otherwise open the file a.
std::string NativePath(const Korv::CUnicodeString& path)
{
    if (path.IsEmpty() || path.Find(u'\0') >= 0)
        Korv::ThrowFileException(Korv::CFileException::badPath, path);
    return path.ToUtf8();
}

void RaiseCorrupt(const Korv::CUnicodeString& archive, const Korv::CUnicodeString& entry,
                  const Korv::CUnicodeString& reason)
{
    throw CZipArchiveException(archive, entry, reason);
}

void RaiseErrno(int err, const Korv::CUnicodeString& path)
{
    // Running out of memory is reported as such and not as a file error about path.
    if (err == ENOMEM)
        Korv::ThrowMemoryException();
    Korv::ThrowFileException(Korv::CFileException::KindFromErrno(err), path, err);
}

void RaiseZipError(const zip_error_t* error, const Korv::CUnicodeString& archive,
                   const Korv::CUnicodeString& entry)
{
    zip_error_t copy;
    zip_error_init(&copy);
    // Works on a copy because zip_error_strerror stores the text it builds inside the error
    // object, and the one passed in is const. The text becomes our own string before
    // zip_error_fini frees it.
    zip_error_set(&copy, zip_error_code_zip(error), zip_error_code_system(error));
    const int code = zip_error_code_zip(&copy);
    // The second code is an errno for the kinds libzip marks as system errors; for others, such as
    // zlib failures, it follows a different numbering and must not reach RaiseErrno.
    const int sys = zip_error_system_type(&copy) == ZIP_ET_SYS ? zip_error_code_system(&copy) : 0;
    const Korv::CUnicodeString text = Korv::CUnicodeString::FromUtf8(zip_error_strerror(&copy));
    zip_error_fini(&copy);
    using Korv::CFileException;
    switch (code)
    {
    case ZIP_ER_MEMORY:
        Korv::ThrowMemoryException();
    case ZIP_ER_EXISTS:
        Korv::ThrowFileException(CFileException::alreadyExists, archive, EEXIST);
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_WRITE:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
    case ZIP_ER_CLOSE:
    case ZIP_ER_RENAME:
    case ZIP_ER_REMOVE:
    case ZIP_ER_TMPOPEN:
        // A full disk arrives here as ZIP_ER_WRITE with ENOSPC and leaves through RaiseErrno with
        // that errno. Without a system code there is nothing to classify, so a plain I/O error is
        // raised.
        if (sys != 0)
            RaiseErrno(sys, archive);
        Korv::ThrowFileException(CFileException::hardIO, archive);
    case ZIP_ER_CANCELLED:
        Korv::ThrowUserException();
    default:
        RaiseCorrupt(archive, entry, text);
    }
}

zip_t* OpenZip(const Korv::CUnicodeString& path, int flags)
{
    const std::string native = NativePath(path);
    if (!(flags & ZIP_CREATE))
    {
        // A missing file is told apart here: libzip also answers "no such file" for an entry whose
        // local header lies past the end of a file that does exist.
        struct stat st;
        if (::stat(native.c_str(), &st) != 0)
            RaiseErrno(errno, path);
    }
    return OpenZip(path, flags, [&native](zip_error_t* error) {
        return zip_source_file_create(native.c_str(), 0, -1, error);
    });
}

zip_t* OpenZip(const Korv::CUnicodeString& path, int flags,
               const std::function<zip_source_t*(zip_error_t*)>& makeSource)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = makeSource(&error);
    zip_t* zip = source ? zip_open_from_source(source, flags, &error) : nullptr;
    if (!zip)
    {
        // zip_open_from_source takes over the source when it succeeds; after a failure it is still
        // ours to free.
        if (source)
            zip_source_free(source);
        try
        {
            RaiseZipError(&error, path);
        }
        catch (...)
        {
            zip_error_fini(&error);
            throw;
        }
    }
    zip_error_fini(&error);
    return zip;
}

void WriteEmptyArchive(int fd, const Korv::CUnicodeString& path)
{
    static const unsigned char endOfCentralDirectory[22] = {0x50, 0x4B, 0x05, 0x06};
    // Truncating does not move the file position, so without the seek the record could land behind
    // a gap of zeros.
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        RaiseErrno(errno, path);
    if (::write(fd, endOfCentralDirectory, sizeof endOfCentralDirectory) !=
        static_cast<ssize_t>(sizeof endOfCentralDirectory))
        RaiseErrno(errno ? errno : EIO, path);
}

zip_source_t* FileSource(const Korv::CUnicodeString& path, time_t& mtime)
{
    const std::string native = NativePath(path);
    CFd fd(::open(native.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0)
        RaiseErrno(errno, path);
    // Asks the open descriptor and not the path, so type, size and time belong to the very file
    // that is read, even if the path is replaced meanwhile.
    struct stat st;
    if (::fstat(fd.fd, &st) != 0)
        RaiseErrno(errno, path);
    if (!S_ISREG(st.st_mode))
        Korv::ThrowFileException(Korv::CFileException::accessDenied, path, EISDIR);
    mtime = st.st_mtime;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = nullptr;
    // The limit is 1048576 bytes: a file of exactly that size is read into memory, one byte more
    // keeps its descriptor open.
    if (st.st_size <= inMemoryFileSize)
    {
        const size_t size = static_cast<size_t>(st.st_size);
        if (size == 0)
        {
            // libzip does not free an empty buffer it was given.
            zip_source_t* empty = zip_source_buffer_create(nullptr, 0, 0, &error);
            zip_error_fini(&error);
            if (!empty)
                Korv::ThrowMemoryException();
            return empty;
        }
        void* data = std::malloc(size);
        if (!data)
            Korv::ThrowMemoryException();
        size_t done = 0;
        // A read may deliver less than asked: for 10 bytes, a first read of 6 leaves done at 6,
        // and the next asks for 4 at offset 6.
        while (done < size)
        {
            ssize_t n = ::read(fd.fd, static_cast<char*>(data) + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                const int err = n < 0 ? errno : EIO; // the file shrank while being read
                std::free(data);
                RaiseErrno(err, path);
            }
            done += static_cast<size_t>(n);
        }
        // The 1 lets libzip release the buffer with free, which is why it comes from malloc. If no
        // source is made, the buffer is still ours.
        source = zip_source_buffer_create(data, size, 1, &error);
        if (!source)
            std::free(data);
    }
    else
    {
        FILE* file = ::fdopen(fd.fd, "rb");
        if (!file)
            RaiseErrno(errno, path);
        // The FILE now owns the descriptor, so the wrapper must let go or it would be closed
        // twice. Before this point, when fdopen fails, the wrapper still closes it.
        fd.Release();
        source = zip_source_filep_create(file, 0, -1, &error);
        if (!source)
            std::fclose(file);
    }
    if (!source)
    {
        zip_error_fini(&error);
        Korv::ThrowMemoryException();
    }
    zip_error_fini(&error);
    return source;
}

// Copies the bytes, because libzip reads them when the archive is closed and the caller's string
// may be gone by then.
zip_source_t* DataSource(const Korv::CString& data)
{
    const size_t size = static_cast<size_t>(data.Length());
    // libzip does not free an empty buffer it was given, so none is made for empty data.
    void* copy = size ? std::malloc(size) : nullptr;
    if (size && !copy)
        Korv::ThrowMemoryException();
    if (size)
        std::memcpy(copy, data.Str(), size);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(copy, size, size ? 1 : 0, &error);
    zip_error_fini(&error);
    if (!source)
    {
        std::free(copy);
        Korv::ThrowMemoryException();
    }
    return source;
}

void SetMethod(zip_t* zip, zip_uint64_t index, int method, const Korv::CUnicodeString& archive)
{
    if (method != CZipChanges::stored && method != CZipChanges::deflated)
        KORV_INTERNAL_ERROR();
    // libzip takes 0 for its maximum level, which costs several times the time of zlib's default
    // for a few per cent of size.
    constexpr zip_uint32_t deflateLevel = 6;
    zip_int32_t libzipMethod = ZIP_CM_STORE;
    if (method == CZipChanges::deflated)
    {
        // Naming the method an entry replaced already had makes libzip forget the level; its
        // default method is the same deflate and keeps it.
        zip_stat_t original;
        zip_stat_init(&original);
        // ZIP_FL_UNCHANGED asks for the entry as it was in the opened archive, even after its data
        // was replaced. A newly added entry has no such original, so the stat fails and
        // ZIP_CM_DEFLATE is named.
        const bool deflatedBefore = zip_stat_index(zip, index, ZIP_FL_UNCHANGED, &original) == 0 &&
                                    (original.valid & ZIP_STAT_COMP_METHOD) && original.comp_method == ZIP_CM_DEFLATE;
        libzipMethod = deflatedBefore ? ZIP_CM_DEFAULT : ZIP_CM_DEFLATE;
    }
    if (zip_set_file_compression(zip, index, libzipMethod, method == CZipChanges::stored ? 0 : deflateLevel) != 0)
        RaiseZipError(zip_get_error(zip), archive);
}
} // namespace ZipSupport
} // namespace Zlib
