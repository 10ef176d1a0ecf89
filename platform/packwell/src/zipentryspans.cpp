// The check that no two entries of an archive share bytes. libzip takes every central directory
// record at its word, so a few kilobytes of compressed data can stand for any number of entries
// (one deflate stream named forty times inflates forty times); no writer makes such an archive,
// and zip's own consistency rules allow none.
#include "zipsupport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace Zlib::ZipSupport
{
namespace
{
constexpr size_t endRecordSize = 22;
constexpr size_t zip64LocatorSize = 20;
constexpr size_t zip64EndRecordSize = 56;
constexpr size_t centralHeaderSize = 46;
constexpr size_t localHeaderSize = 30;
constexpr std::uint64_t maxCommentLength = 0xFFFF;
constexpr int maxEndRecordsTried = 16;
constexpr std::uint32_t saturated32 = 0xFFFFFFFF;
constexpr std::uint16_t zip64ExtraId = 0x0001;

std::uint16_t Get16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Get32(const unsigned char* p)
{
    return Get16(p) | static_cast<std::uint32_t>(Get16(p + 2)) << 16;
}

std::uint64_t Get64(const unsigned char* p)
{
    return Get32(p) | static_cast<std::uint64_t>(Get32(p + 4)) << 32;
}

bool HasSignature(const unsigned char* p, unsigned char third, unsigned char fourth)
{
    return p[0] == 'P' && p[1] == 'K' && p[2] == third && p[3] == fourth;
}

// Where a central directory record says its entry lies.
struct CRecord
{
    std::string rawName;
    std::uint64_t compressedSize = 0;
    std::uint64_t localHeader = 0;
};

// Reads from the archive only what it holds.
class CBytes
{
public:
    CBytes(const CArchiveReader& read, std::uint64_t size) : m_read(read), m_size(size) {}
    std::uint64_t Size() const { return m_size; }
    bool Read(std::uint64_t offset, size_t count, std::vector<unsigned char>& out) const
    {
        if (offset > m_size || count > m_size - offset)
            return false;
        out.resize(count);
        return count == 0 || m_read(offset, out.data(), count);
    }

private:
    const CArchiveReader& m_read;
    std::uint64_t m_size;
};

// The sizes that a record saturates come from its zip64 extra field, in the order the format fixes.
bool ApplyZip64Extra(const unsigned char* extra, size_t length, std::uint32_t uncompressed, CRecord& record)
{
    const bool wantsCompressed = record.compressedSize == saturated32;
    const bool wantsOffset = record.localHeader == saturated32;
    size_t at = 0;
    while (at + 4 <= length)
    {
        const std::uint16_t id = Get16(extra + at);
        const size_t size = Get16(extra + at + 2);
        if (at + 4 + size > length)
            return false;
        if (id == zip64ExtraId)
        {
            const unsigned char* field = extra + at + 4;
            size_t used = 0;
            auto take = [&](std::uint64_t& value) {
                if (used + 8 > size)
                    return false;
                value = Get64(field + used);
                used += 8;
                return true;
            };
            std::uint64_t ignored = 0;
            if (uncompressed == saturated32 && !take(ignored))
                return false;
            if (wantsCompressed && !take(record.compressedSize))
                return false;
            return !wantsOffset || take(record.localHeader);
        }
        at += 4 + size;
    }
    return !wantsCompressed && !wantsOffset;
}

// Whether the record is the one libzip listed at that index: the same name. libzip hands out names
// as C strings, so a name with a NUL inside compares up to it.
bool IsLibzipsRecord(zip_t* zip, zip_uint64_t index, const CRecord& record)
{
    const char* name = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
    return name && std::string_view(name) == std::string_view(record.rawName.c_str());
}

// The central directory that the end record at `end` describes, when it holds the records that
// libzip listed, all of them whole.
std::optional<std::vector<CRecord>> ReadDirectory(zip_t* zip, const CBytes& bytes, std::uint64_t end, std::uint64_t count)
{
    std::vector<unsigned char> buffer;
    if (!bytes.Read(end, endRecordSize, buffer))
        return std::nullopt;
    std::uint64_t entries = Get16(&buffer[10]);
    std::uint64_t directorySize = Get32(&buffer[12]);
    std::uint64_t directoryOffset = Get32(&buffer[16]);
    std::uint64_t directoryLimit = end;
    if (end >= zip64LocatorSize && bytes.Read(end - zip64LocatorSize, zip64LocatorSize, buffer) &&
        HasSignature(buffer.data(), 6, 7))
    {
        const std::uint64_t zip64End = Get64(&buffer[8]);
        if (!bytes.Read(zip64End, zip64EndRecordSize, buffer) || !HasSignature(buffer.data(), 6, 6))
            return std::nullopt;
        entries = Get64(&buffer[32]);
        directorySize = Get64(&buffer[40]);
        directoryOffset = Get64(&buffer[48]);
        directoryLimit = zip64End;
    }
    if (entries != count || directoryOffset > directoryLimit || directorySize > directoryLimit - directoryOffset)
        return std::nullopt;
    std::vector<CRecord> records;
    records.reserve(static_cast<size_t>(count));
    std::uint64_t at = directoryOffset;
    const std::uint64_t directoryEnd = directoryOffset + directorySize;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        if (at > directoryEnd || directoryEnd - at < centralHeaderSize || !bytes.Read(at, centralHeaderSize, buffer) ||
            !HasSignature(buffer.data(), 1, 2))
            return std::nullopt;
        CRecord record;
        const std::uint32_t uncompressed = Get32(&buffer[24]);
        record.compressedSize = Get32(&buffer[20]);
        record.localHeader = Get32(&buffer[42]);
        const size_t nameLength = Get16(&buffer[28]);
        const size_t extraLength = Get16(&buffer[30]);
        const size_t commentLength = Get16(&buffer[32]);
        const std::uint64_t recordSize = centralHeaderSize + nameLength + extraLength + commentLength;
        if (directoryEnd - at < recordSize || !bytes.Read(at + centralHeaderSize, nameLength + extraLength, buffer))
            return std::nullopt;
        record.rawName.assign(reinterpret_cast<const char*>(buffer.data()), nameLength);
        if ((uncompressed == saturated32 || record.compressedSize == saturated32 || record.localHeader == saturated32) &&
            !ApplyZip64Extra(buffer.data() + nameLength, extraLength, uncompressed, record))
            return std::nullopt;
        if (!IsLibzipsRecord(zip, i, record))
            return std::nullopt;
        records.push_back(std::move(record));
        at += recordSize;
    }
    return records;
}

// The central directory that libzip read: of the end records in the archive's tail, the one
// whose directory lists the same entries. Only the last few are tried, so that a tail full of
// signatures costs little; no writer puts one in an archive's comment.
std::optional<std::vector<CRecord>> FindDirectory(zip_t* zip, const CBytes& bytes, std::uint64_t count)
{
    if (bytes.Size() < endRecordSize)
        return std::nullopt;
    const std::uint64_t lowest = bytes.Size() - endRecordSize > maxCommentLength ? bytes.Size() - endRecordSize - maxCommentLength : 0;
    std::vector<unsigned char> tail;
    if (!bytes.Read(lowest, static_cast<size_t>(bytes.Size() - lowest), tail))
        return std::nullopt;
    int tried = 0;
    for (std::uint64_t end = bytes.Size() - endRecordSize + 1; end-- > lowest && tried < maxEndRecordsTried;)
    {
        if (!HasSignature(&tail[static_cast<size_t>(end - lowest)], 5, 6))
            continue;
        ++tried;
        if (std::optional<std::vector<CRecord>> records = ReadDirectory(zip, bytes, end, count))
            return records;
    }
    return std::nullopt;
}
} // namespace

void CheckEntriesApart(zip_t* zip, std::uint64_t size, const CArchiveReader& read, const Korv::CUnicodeString& archive)
{
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count <= 1)
        return;
    const CBytes bytes(read, size);
    const std::optional<std::vector<CRecord>> records = FindDirectory(zip, bytes, static_cast<std::uint64_t>(count));
    if (!records)
        RaiseCorrupt(archive, {}, u"central directory cannot be read");
    struct CSpan
    {
        std::uint64_t begin;
        std::uint64_t end;
        zip_uint64_t index;
    };
    std::vector<CSpan> spans;
    spans.reserve(records->size());
    std::vector<unsigned char> header;
    for (size_t i = 0; i < records->size(); ++i)
    {
        const CRecord& record = (*records)[i];
        // An entry whose header or data the archive does not hold fails when it is unpacked; it
        // cannot share bytes with another.
        if (!bytes.Read(record.localHeader, localHeaderSize, header) || !HasSignature(header.data(), 3, 4))
            continue;
        const std::uint64_t data = record.localHeader + localHeaderSize + Get16(&header[26]) + Get16(&header[28]);
        if (data > size || record.compressedSize > size - data)
            continue;
        spans.push_back({record.localHeader, data + record.compressedSize, i});
    }
    std::sort(spans.begin(), spans.end(), [](const CSpan& a, const CSpan& b) { return a.begin < b.begin; });
    std::uint64_t reached = 0;
    for (size_t i = 0; i < spans.size(); ++i)
    {
        if (i > 0 && spans[i].begin < reached)
        {
            const char* name = zip_get_name(zip, spans[i].index, ZIP_FL_ENC_GUESS);
            RaiseCorrupt(archive, Korv::CUnicodeString::FromUtf8(name ? name : ""),
                         u"entry shares its bytes with another entry");
        }
        reached = std::max(reached, spans[i].end);
    }
}

void CheckEntriesApart(zip_t* zip, int fd, const Korv::CUnicodeString& archive)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        RaiseErrno(errno, archive);
    CheckEntriesApart(
        zip, static_cast<std::uint64_t>(st.st_size),
        [fd](std::uint64_t offset, void* buffer, size_t count) {
            size_t done = 0;
            while (done < count)
            {
                const ssize_t n = ::pread(fd, static_cast<char*>(buffer) + done, count - done,
                                          static_cast<off_t>(offset + done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                done += static_cast<size_t>(n);
            }
            return true;
        },
        archive);
}

void CheckEntriesApart(zip_t* zip, const void* data, size_t size, const Korv::CUnicodeString& archive)
{
    CheckEntriesApart(
        zip, size,
        [data](std::uint64_t offset, void* buffer, size_t count) {
            std::memcpy(buffer, static_cast<const char*>(data) + offset, count);
            return true;
        },
        archive);
}
} // namespace Zlib::ZipSupport
