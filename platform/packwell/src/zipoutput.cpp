// Where libzip writes a new archive: straight into the export's temporary file, so that libzip makes
// no temporary file of its own, and with the caller's progress and cancel while it writes.
#include "zipsupport.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zlib::ZipSupport
{
namespace
{
zip_int64_t Fail(CZipOutput& out, int zipError, int sysError)
{
    zip_error_set(&out.error, zipError, sysError);
    return -1;
}

zip_int64_t ReadLength(CZipOutput& out)
{
    struct stat st;
    if (::fstat(out.readFd, &st) != 0)
        return Fail(out, ZIP_ER_READ, errno);
    return st.st_size;
}

zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    CZipOutput& out = *static_cast<CZipOutput*>(state);
    switch (command)
    {
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&out.error, data, length);
    case ZIP_SOURCE_FREE:
        return 0;

    // ---- the archive read: none for a new one
    case ZIP_SOURCE_STAT: {
        if (out.readFd < 0)
            return Fail(out, ZIP_ER_READ, ENOENT);
        zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &out.error);
        if (!st)
            return -1;
        struct stat file;
        if (::fstat(out.readFd, &file) != 0)
            return Fail(out, ZIP_ER_READ, errno);
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(file.st_size);
        st->mtime = file.st_mtime;
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_OPEN:
        out.readOffset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        for (;;)
        {
            const ssize_t n = ::pread(out.readFd, data, length, out.readOffset);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return Fail(out, ZIP_ER_READ, errno);
            out.readOffset += n;
            return n;
        }
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t size = ReadLength(out);
        if (size < 0)
            return -1;
        const zip_int64_t offset = zip_source_seek_compute_offset(
            static_cast<zip_uint64_t>(out.readOffset), static_cast<zip_uint64_t>(size), data, length, &out.error);
        if (offset < 0)
            return -1;
        out.readOffset = offset;
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return out.readOffset;

    // ---- the archive written
    case ZIP_SOURCE_BEGIN_WRITE:
        out.written = true;
        out.removed = false;
        if (::ftruncate(out.writeFd, 0) != 0 || ::lseek(out.writeFd, 0, SEEK_SET) != 0)
            return Fail(out, ZIP_ER_WRITE, errno);
        return 0;
    case ZIP_SOURCE_WRITE: {
        const char* p = static_cast<const char*>(data);
        for (zip_uint64_t left = length; left > 0;)
        {
            const ssize_t w = ::write(out.writeFd, p, left);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return Fail(out, ZIP_ER_WRITE, w < 0 ? errno : EIO);
            p += w;
            left -= static_cast<zip_uint64_t>(w);
        }
        return static_cast<zip_int64_t>(length);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        const auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &out.error);
        if (!args)
            return -1;
        if (::lseek(out.writeFd, args->offset, args->whence) < 0)
            return Fail(out, ZIP_ER_SEEK, errno);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
        const off_t at = ::lseek(out.writeFd, 0, SEEK_CUR);
        return at < 0 ? Fail(out, ZIP_ER_TELL, errno) : at;
    }
    case ZIP_SOURCE_COMMIT_WRITE:
        return 0; // the export's temporary file is committed by its owner
    case ZIP_SOURCE_ROLLBACK_WRITE:
        if (::ftruncate(out.writeFd, 0) != 0)
            return Fail(out, ZIP_ER_WRITE, errno);
        return 0;
    case ZIP_SOURCE_REMOVE:
        // libzip removes an archive left without entries; the caller writes an empty one instead.
        out.removed = true;
        if (::ftruncate(out.writeFd, 0) != 0)
            return Fail(out, ZIP_ER_REMOVE, errno);
        return 0;
    default:
        return Fail(out, ZIP_ER_OPNOTSUPP, 0);
    }
}

// libzip gives each surviving entry an equal share of its fraction and moves through the share as
// the entry's data is written; one large part among small ones would hold the progress still for
// most of the run, so the fraction is turned into the share of the bytes written.
double ByBytes(const std::vector<double>& bytesBefore, double fraction)
{
    const size_t entries = bytesBefore.size() - 1;
    const double total = bytesBefore.back();
    if (entries == 0 || total <= 0)
        return fraction;
    const double at = std::clamp(fraction, 0.0, 1.0) * static_cast<double>(entries);
    const size_t entry = std::min(static_cast<size_t>(at), entries - 1);
    const double within = std::min(at - static_cast<double>(entry), 1.0);
    return (bytesBefore[entry] + within * (bytesBefore[entry + 1] - bytesBefore[entry])) / total;
}

// What each entry that survives the close will write: its data's size (a changed entry's new data,
// an unchanged one's as it stands).
std::vector<double> BytesBefore(zip_t* zip)
{
    std::vector<double> before{0};
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            continue; // deleted
        const double size = (st.valid & ZIP_STAT_SIZE) ? static_cast<double>(st.size) : 0;
        before.push_back(before.back() + size);
    }
    return before;
}

void OnProgress(zip_t*, double fraction, void* state)
{
    CZipOutput& out = *static_cast<CZipOutput*>(state);
    out.fraction = out.bytesBefore.empty() ? fraction : ByBytes(out.bytesBefore, fraction);
}

// No exception may cross libzip: the caller's is kept and raised once zip_close has returned.
int OnCancelCheck(zip_t*, void* state)
{
    CZipOutput& out = *static_cast<CZipOutput*>(state);
    if (out.failure)
        return 1;
    try
    {
        const int percent = static_cast<int>(out.fraction * 100);
        if (!(*out.progress)(percent < 0 ? 0 : percent > 100 ? 100 : percent))
            Korv::ThrowUserException();
    }
    catch (...)
    {
        out.failure = std::current_exception();
    }
    return out.failure ? 1 : 0;
}
} // namespace

CTargetFile::CTargetFile(const Korv::CUnicodeString& target) : file(target)
{
    fd = ::open(NativePath(file.GetTempPath()).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        RaiseErrno(errno, file.GetTargetPath());
}

CTargetFile::~CTargetFile()
{
    if (fd >= 0)
        ::close(fd);
}

void CTargetFile::Commit()
{
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0 && errno != EINTR)
        RaiseErrno(errno, file.GetTargetPath());
    file.Commit();
}

CZipOutput::CZipOutput(int read, int write) : readFd(read), writeFd(write)
{
    zip_error_init(&error);
}

CZipOutput::~CZipOutput()
{
    zip_error_fini(&error);
}

zip_t* OpenOutput(CZipOutput& out, const Korv::CUnicodeString& path, int flags)
{
    return OpenZip(path, flags, [&out](zip_error_t* error) { return zip_source_function_create(&Callback, &out, error); });
}

void CloseOutput(zip_t*& zip, CZipOutput& out, const CZipProgress& progress, const Korv::CUnicodeString& path)
{
    if (progress)
    {
        out.progress = &progress;
        out.bytesBefore = BytesBefore(zip);
        if (zip_register_progress_callback_with_state(zip, 0.001, &OnProgress, nullptr, &out) != 0 ||
            zip_register_cancel_callback_with_state(zip, &OnCancelCheck, nullptr, &out) != 0)
            RaiseZipError(zip_get_error(zip), path);
    }
    if (zip_close(zip) == 0)
    {
        zip = nullptr;
        if (out.failure)
            std::rethrow_exception(out.failure);
        return;
    }
    if (out.failure)
        std::rethrow_exception(out.failure);
    RaiseZipError(zip_get_error(zip), path);
}
} // namespace Zlib::ZipSupport
