// Shared between the parts of CZipArchive: its state and the translation of libzip's errors.
#pragma once

#include <packwell/ziparchive.h>

#include <string>
#include <unordered_map>
#include <zip.h>

namespace Zlib
{
struct CZipArchive::CImpl
{
    ~CImpl()
    {
        if (zip)
            zip_discard(zip);
    }
    zip_t* zip = nullptr;
    bool writing = false;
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
// Writes the 22 bytes of an archive without entries (libzip writes no file then).
void WriteEmptyArchive(const Korv::CUnicodeString& path);
// A source over a file's bytes, read now (small files) or through a descriptor kept open.
zip_source_t* FileSource(const Korv::CUnicodeString& path, time_t& mtime);
zip_source_t* DataSource(const Korv::CString& data);
void SetMethod(zip_t* zip, zip_uint64_t index, int method, const Korv::CUnicodeString& archive);
} // namespace ZipSupport
} // namespace Zlib
