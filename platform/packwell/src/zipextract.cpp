// Unpacking, with the checks that untrusted archives need.
#include "zipsupport.h"

#include <packwell/entryname.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace Zlib
{
using namespace ZipSupport;

namespace
{
using Korv::CUnicodeString;

// The name's segments, without empty and "." ones.
std::vector<std::string> Segments(const std::string& name)
{
    // "a//./b/" gives "a" and "b". The trailing slash is lost here, so callers ask IsFolderName
    // about the original name.
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string segment = name.substr(start, end - start);
        if (!segment.empty() && segment != ".")
            out.push_back(std::move(segment));
        start = end + 1;
    }
    return out;
}

bool IsFolderName(const std::string& name)
{
    return !name.empty() && name.back() == '/';
}

// Creates folder and its missing parents. The folder is the caller's, so links on its way are theirs.
void MakeFolders(const std::string& folder, const CUnicodeString& shownName)
{
    // Tries ever longer prefixes: "/srv/out" gives "/srv", then "/srv/out". Searching from start +
    // 1 steps over the slash that ended the previous prefix, and prefixes ending in a slash, from
    // doubled or trailing ones, are skipped.
    std::string path;
    size_t start = 0;
    while (start < folder.size())
    {
        size_t end = folder.find('/', start + 1);
        if (end == std::string::npos)
            end = folder.size();
        path = folder.substr(0, end);
        start = end;
        if (path.empty() || path == "/" || path.back() == '/')
            continue;
        if (::mkdir(path.c_str(), 0777) == 0)
            continue;
        // errno is saved because stat may overwrite it. An existing folder is fine, also through a
        // link, since stat follows links; anything else in the way is reported as ENOTDIR.
        const int err = errno;
        struct stat st;
        if (err != EEXIST || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            RaiseErrno(err == EEXIST ? ENOTDIR : err, shownName);
    }
}

// Creates one folder below a folder of ours. Something else in its place, a link included, is refused,
// so that nothing is ever written through a link.
void MakeSubfolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0777) == 0)
        return;
    const int err = errno;
    struct stat st;
    // lstat does not follow links, so a link to a folder fails S_ISDIR and ends in alreadyExists.
    if (err == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return;
    Korv::ThrowFileException(err == EEXIST ? Korv::CFileException::alreadyExists
                                           : Korv::CFileException::KindFromErrno(err),
                             CUnicodeString::FromUtf8(path), err);
}

// Reads one entry by its libzip index. It keeps references to the archive's state and path, so it
// must not outlive the open archive.
class CEntryReader
{
public:
    CEntryReader(CZipArchive::CImpl& impl, const CUnicodeString& archive, zip_uint64_t index)
        : m_impl(impl), m_archive(archive), m_index(index),
          m_name(CUnicodeString::FromUtf8(impl.names[index]))
    {
    }

    const CUnicodeString& Name() const { return m_name; }
    [[noreturn]] void Refuse(const CUnicodeString& reason) const { RaiseCorrupt(m_archive, m_name, reason); }

    void CheckLink() const
    {
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // Unlike GetEntryInfo, a failed query raises here, so an entry of unknown type is not
        // unpacked.
        if (zip_file_get_external_attributes(m_impl.zip, m_index, 0, &opsys, &attributes) != 0)
            RaiseZipError(zip_get_error(m_impl.zip), m_archive, m_name);
        if ((opsys == ZIP_OPSYS_UNIX || opsys == ZIP_OPSYS_OS_X) && ((attributes >> 16) & S_IFMT) == S_IFLNK)
            Refuse(u"symbolic link");
    }

    // Must pass before the entry's name is used to build a path on disk.
    void CheckForDisk() const
    {
        const TEntryNameProblem problem = CheckEntryName(m_name);
        if (problem != TEntryNameProblem::none)
            Refuse(DescribeEntryNameProblem(problem));
        CheckLink();
    }

    // Inflates the entry into sink, counting what comes out rather than believing the header;
    // stops once stopAfter bytes came out.
    void Stream(const std::function<void(const char*, size_t)>& sink, std::int64_t stopAfter = INT64_MAX) const
    {
        const CZipLimits& limits = m_impl.limits;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_impl.zip, m_index, 0, &st) != 0)
            RaiseZipError(zip_get_error(m_impl.zip), m_archive, m_name);
        // An unknown compressed size counts as 0, the strictest value for the ratio test below.
        const zip_uint64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        // This refuses early on the declared size; the running count below catches entries that
        // declare too little or nothing.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > static_cast<zip_uint64_t>(limits.maxEntrySize))
            Refuse(u"entry too large");
        zip_file_t* file = zip_fopen_index(m_impl.zip, m_index, 0);
        if (!file)
            RaiseZipError(zip_get_error(m_impl.zip), m_archive, m_name);
        // Closes the entry on every way out, including exceptions thrown by the sink.
        struct CCloser
        {
            zip_file_t* f;
            ~CCloser() { zip_fclose(f); }
        } closer{file};
        std::vector<char> buffer(64 * 1024);
        std::int64_t produced = 0;
        for (;;)
        {
            const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
            if (n < 0)
                RaiseZipError(zip_file_get_error(file), m_archive, m_name);
            if (n == 0)
                break;
            // Both limits are tested before the sink is called, so the chunk that crosses one is
            // never passed on.
            produced += n;
            if (produced > limits.maxEntrySize)
                Refuse(u"entry inflates past the size limit");
            // The ratio matters only past ratioCheckSize, so small, highly compressible entries
            // pass. With minRatioPercent 1 and 1000 compressed bytes, 100000 is compared with
            // produced, so output above 100000 bytes is refused. The bound of INT64_MAX / 100
            // keeps the multiplication from overflowing.
            if (produced > limits.ratioCheckSize && compressed < static_cast<zip_uint64_t>(INT64_MAX / 100) &&
                static_cast<std::int64_t>(compressed) * 100 < produced * limits.minRatioPercent)
                Refuse(u"entry inflates too far for its compressed size");
            sink(buffer.data(), static_cast<size_t>(n));
            // Chunks are handed over whole, so the sink can get up to one buffer more than
            // stopAfter; the caller trims.
            if (produced >= stopAfter)
                break;
        }
    }

    // Writes the entry as a new file at path; a failure removes what was written.
    void WriteFile(const std::string& path) const
    {
        const CUnicodeString shown = CUnicodeString::FromUtf8(path);
        // O_NOFOLLOW makes open fail when the last part of the path is a link; MakeSubfolder
        // covers the folders above it. An existing file is truncated, so of two entries with the
        // same path the later one remains. The open stands before the try, so a failed open
        // unlinks nothing.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            RaiseErrno(errno, shown);
        bool closed = false;
        try
        {
            Stream(
                [&](const char* data, size_t size)
                {
                    // write may take only part of the data, so the loop advances by what was
                    // accepted.
                    while (size)
                    {
                        const ssize_t n = ::write(fd, data, size);
                        if (n < 0 && errno == EINTR)
                            continue;
                        if (n <= 0)
                            RaiseErrno(n < 0 ? errno : EIO, shown);
                        data += n;
                        size -= static_cast<size_t>(n);
                    }
                });
            const int result = ::close(fd);
            closed = true; // closed even when close fails: never close the number again
            // EINTR from close is not treated as a failure.
            if (result != 0 && errno != EINTR)
                RaiseErrno(errno, shown);
        }
        catch (...)
        {
            if (!closed)
                ::close(fd);
            ::unlink(path.c_str());
            throw;
        }
    }

private:
    CZipArchive::CImpl& m_impl;
    const CUnicodeString& m_archive;
    zip_uint64_t m_index;
    CUnicodeString m_name;
};

// The match is on the exact UTF-8 name as listed, so a folder needs its trailing slash. An unknown
// name raises fileNotFound.
zip_uint64_t Locate(const CZipArchive::CImpl& impl, const CUnicodeString& name)
{
    auto it = impl.byName.find(name.ToUtf8());
    if (it == impl.byName.end())
        Korv::ThrowFileException(Korv::CFileException::fileNotFound, name, ENOENT);
    return it->second;
}

std::string JoinPath(std::string folder, const std::string& name)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + name;
}
} // namespace

void CZipArchive::Extract(const Korv::CUnicodeString& name, const Korv::CUnicodeString& folder)
{
    RequireReading();
    const std::string base = NativePath(folder);
    if (name == allEntries)
    {
        // Check everything first, so that a hostile archive leaves nothing behind.
        for (zip_uint64_t i = 0; i < m_impl->names.size(); ++i)
            CEntryReader(*m_impl, m_path, i).CheckForDisk();
        MakeFolders(base, folder);
        for (zip_uint64_t i = 0; i < m_impl->names.size(); ++i)
        {
            const std::vector<std::string> segments = Segments(m_impl->names[i]);
            const bool isFolder = IsFolderName(m_impl->names[i]);
            std::string path = base;
            // Parents are made from each name itself, so folders need no entries of their own:
            // "a/b/c.txt" makes a and a/b, then writes the file. For "a/b/" the last segment is
            // made as a folder too.
            for (size_t k = 0; k < segments.size(); ++k)
            {
                path = JoinPath(path, segments[k]);
                if (k + 1 < segments.size() || isFolder)
                    MakeSubfolder(path);
            }
            if (!isFolder)
                CEntryReader(*m_impl, m_path, i).WriteFile(path);
        }
        return;
    }
    const zip_uint64_t index = Locate(*m_impl, name);
    CEntryReader reader(*m_impl, m_path, index);
    reader.CheckForDisk();
    MakeFolders(base, folder);
    // A single entry lands directly in the folder under its last segment: "a/b/c.txt" becomes
    // "c.txt". back() needs at least one segment, which CheckForDisk has ensured by refusing names
    // without any.
    const std::string path = JoinPath(base, Segments(m_impl->names[index]).back());
    if (IsFolderName(m_impl->names[index]))
        MakeSubfolder(path);
    else
        reader.WriteFile(path);
}

// Nothing reaches the disk, so the name rules are not applied, but links are still refused. An
// entry longer than maxBytes is cut to its first maxBytes bytes without an error.
Korv::CString CZipArchive::ExtractToMemory(const Korv::CUnicodeString& name, std::int64_t maxBytes)
{
    RequireReading();
    CEntryReader reader(*m_impl, m_path, Locate(*m_impl, name));
    reader.CheckLink();
    Korv::CString out;
    reader.Stream([&](const char* data, size_t size) { out.Append(data, static_cast<int>(size)); }, maxBytes);
    if (out.Length() > maxBytes)
        out.Std().resize(static_cast<size_t>(maxBytes));
    return out;
}
} // namespace Zlib
