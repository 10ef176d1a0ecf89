// Shared between the parts of CZipArchive: its state and the translation of libzip's errors.
#pragma once

#include <packwell/ziparchive.h>

#include <korv/descriptor.h>
#include <korv/exportfile.h>

#include <exception>
#include <vector>
#include <functional>
#include <string>
#include <unordered_map>
#include <zip.h>

namespace Zlib
{
namespace ZipSupport
{
// The state of a libzip source that reads the archive from readFd (none: a new archive) and writes
// the new archive into writeFd; neither descriptor is owned. The progress and cancel callbacks of
// zip_close keep their state here too.
struct CZipOutput
{
    CZipOutput(int read, int write);
    ~CZipOutput();
    CZipOutput(const CZipOutput&) = delete;
    CZipOutput& operator=(const CZipOutput&) = delete;

    int readFd;
    int writeFd;
    zip_int64_t readOffset = 0;
    zip_error_t error;
    bool written = false; // libzip wrote the archive (an unchanged one it leaves alone)
    bool removed = false; // libzip asked to remove an archive left without entries
    const CZipProgress* progress = nullptr;
    double fraction = 0;
    // The bytes written before each surviving entry, in the order libzip writes them, and their
    // sum after the last: libzip's fraction counts entries, the progress counts bytes.
    std::vector<double> bytesBefore;
    std::exception_ptr failure; // what the progress callback raised
};

// An archive opened over the output: flags as zip_open_from_source's.
zip_t* OpenOutput(CZipOutput& out, const Korv::CUnicodeString& path, int flags);
// zip_close with the progress; on success zip is null afterwards. A cancel or an exception of the
// progress callback is raised once libzip has returned.
void CloseOutput(zip_t*& zip, CZipOutput& out, const CZipProgress& progress, const Korv::CUnicodeString& path);

// The file a new archive is written into, and its descriptor.
struct CTargetFile
{
    explicit CTargetFile(const Korv::CUnicodeString& target);
    ~CTargetFile();
    CTargetFile(const CTargetFile&) = delete;
    CTargetFile& operator=(const CTargetFile&) = delete;
    // Closes the descriptor and puts the file in the target's place.
    void Commit();

    Korv::CTempExportFile file;
    int fd = -1;
};
} // namespace ZipSupport

struct CZipArchive::CImpl
{
    ~CImpl()
    {
        if (zip)
            zip_discard(zip);
    }
    zip_t* zip = nullptr;
    bool writing = false;
    // writing: the temporary file the archive goes into, and libzip's view of it
    std::unique_ptr<ZipSupport::CTargetFile> target;
    std::unique_ptr<Korv::CFileDescriptor> memory; // or, for an archive in memory, its memory file
    std::unique_ptr<ZipSupport::CZipOutput> output;
    CZipLimits limits;
    std::vector<std::string> names;                       // reading: UTF-8, by index
    std::unordered_map<std::string, zip_uint64_t> byName; // reading: the first entry of each name
};

namespace ZipSupport
{
// A path for the C library; a NUL inside raises the bad-path file error.
std::string NativePath(const Korv::CUnicodeString& path);

[[noreturn]] void RaiseCorrupt(const Korv::CUnicodeString& archive, const Korv::CUnicodeString& entry,
                               const Korv::CUnicodeString& reason);
// Turns a libzip error into ours: memory, a file error for I/O, cancel, and CZipArchiveException for
// everything else. Our own misuse of libzip is checked before each call, so whatever libzip refuses
// afterwards (an invalid argument or a missing entry included) comes from a damaged archive.
[[noreturn]] void RaiseZipError(const zip_error_t* error, const Korv::CUnicodeString& archive,
                                const Korv::CUnicodeString& entry = Korv::CUnicodeString());
[[noreturn]] void RaiseErrno(int err, const Korv::CUnicodeString& path);

// Opens the archive file at path through a source, so that system errors keep their errno.
zip_t* OpenZip(const Korv::CUnicodeString& path, int flags);
// The same over the source that makeSource creates (null with the error set when it cannot).
zip_t* OpenZip(const Korv::CUnicodeString& path, int flags,
               const std::function<zip_source_t*(zip_error_t*)>& makeSource);
// Writes the 22 bytes of an archive without entries into the file (libzip writes nothing then).
void WriteEmptyArchive(int fd, const Korv::CUnicodeString& path);
// A source over a file's bytes, read now (small files) or through a descriptor kept open.
zip_source_t* FileSource(const Korv::CUnicodeString& path, time_t& mtime);
zip_source_t* DataSource(const Korv::CString& data);
void SetMethod(zip_t* zip, zip_uint64_t index, int method, const Korv::CUnicodeString& archive);

// Reads count bytes at offset of an archive that holds them; false when reading fails.
using CArchiveReader = std::function<bool(std::uint64_t offset, void* buffer, size_t count)>;
// Refuses the archive that zip was opened on (ERR_QLX_FILE_CORRUPT) when two of its entries claim
// the same bytes, or when the central directory libzip listed cannot be found in it again.
void CheckEntriesApart(zip_t* zip, std::uint64_t size, const CArchiveReader& read, const Korv::CUnicodeString& archive);
// The same over the archive's file, read through the descriptor, or over its bytes in memory.
void CheckEntriesApart(zip_t* zip, int fd, const Korv::CUnicodeString& archive);
void CheckEntriesApart(zip_t* zip, const void* data, size_t size, const Korv::CUnicodeString& archive);
} // namespace ZipSupport
} // namespace Zlib
