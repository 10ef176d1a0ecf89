/*
 * Reads and writes trees of records. ReadRecord takes a header and passes it with the archive to a
 * factory; a container's constructor does the same for its children up to its end position, so
 * nested containers are read by recursion. In writing, each header takes its length from
 * GetLength, which a container sums from its children, so a change deep in the tree reaches the
 * lengths above it. Cloning is a write into memory followed by a read.
 */
#include "officeart/records.h"

#include <quillex/errors.h>

#include <korv/file.h>

#include <algorithm>
#include <limits>

namespace Quillex
{
namespace
{
// Containers being read, one inside the other, on this thread.
thread_local int containerDepth = 0;

// Bounds the recursion of container constructors, and with it the stack a nested file can use: 64
// may be open at once, the 65th raises. The count goes up only after the check, because a
// constructor that throws gets no destructor call to take it down again.
class CContainerDepth
{
public:
    CContainerDepth()
    {
        if (containerDepth >= maxRecordDepth)
            Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
        ++containerDepth;
    }
    ~CContainerDepth() { --containerDepth; }
    CContainerDepth(const CContainerDepth&) = delete;
    CContainerDepth& operator=(const CContainerDepth&) = delete;
};

// Bodies from a stream of unknown length grow by this much at a time.
constexpr std::uint32_t readPiece = 1 << 16;

void WriteIntoMemory(const CRecord& record, Korv::CMemoryFile& file)
{
    Korv::CArchive ar(&file, Korv::CArchive::store, 4096);
    record.Write(ar);
    ar.Close();
}
} // namespace

CRecordHeader CRecordHeader::Make(int version, int instance, int type, std::uint32_t length)
{
    // Version 3, instance 2 and type 0xF00B give 0xF00B0023. Excess bits of version and instance
    // are cut off silently here, whereas SetInstance refuses them.
    const std::uint32_t word = (static_cast<std::uint32_t>(version) & 0xF) |
                               ((static_cast<std::uint32_t>(instance) & 0xFFF) << 4) |
                               (static_cast<std::uint32_t>(type) << 16);
    return CRecordHeader{word, length};
}

void CheckRecordLength(const CRecordHeader& header, Korv::CArchive& ar)
{
    // The first limit still holds when the stream's length is unknown and BytesRemaining answers
    // INT64_MAX; it lets later code keep the length in an int.
    if (header.length > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
        static_cast<std::int64_t>(header.length) > ar.BytesRemaining())
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
}

CRecordHeader ReadRecordHeader(Korv::CArchive& ar)
{
    CRecordHeader header;
    ar >> header.word >> header.length;
    CheckRecordLength(header, ar);
    return header;
}

CRecordHeader ReadChildHeader(Korv::CArchive& ar, std::int64_t end)
{
    // Tested before reading, so a child's header can't be taken from bytes beyond its parent.
    if (end - ar.GetPosition() < recordHeaderSize)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    const CRecordHeader header = ReadRecordHeader(ar);
    // The stream may go on after the parent, so the check in ReadRecordHeader is not enough. With
    // end at 100 and a header at 80, the position is now 88 and the body may have at most 12
    // bytes.
    if (static_cast<std::int64_t>(header.length) > end - ar.GetPosition())
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    return header;
}

Korv::CString ReadRecordBytes(Korv::CArchive& ar, std::uint32_t count)
{
    Korv::CString bytes;
    // INT64_MAX stands for an unknown length, which proves nothing about count, so that case goes
    // to the loop below.
    if (static_cast<std::int64_t>(count) <= ar.BytesRemaining() && ar.BytesRemaining() != INT64_MAX)
    {
        bytes.SetLength(static_cast<int>(count));
        ar.Read(bytes.Buffer(), static_cast<int>(count));
        return bytes;
    }
    for (std::uint32_t done = 0; done < count;)
    {
        // A count of 150000 is read as 65536, 65536 and 18928 bytes.
        const std::uint32_t piece = std::min(readPiece, count - done);
        bytes.SetLength(static_cast<int>(done + piece));
        ar.Read(bytes.Buffer() + done, static_cast<int>(piece));
        done += piece;
    }
    return bytes;
}

CRecord::CRecord(const CRecordHeader& header, Korv::CArchive& ar) : m_header(header)
{
    CheckRecordLength(header, ar);
}

CRecord::~CRecord() = default;

void CRecord::SetInstance(int instance)
{
    if (instance < 0 || instance > 0xFFF)
        KORV_INTERNAL_ERROR();
    // Clears bits 4 to 15 only, so version and type survive: 0xF00B0023 with instance 3 becomes
    // 0xF00B0033.
    m_header.word = (m_header.word & ~0xFFF0u) | (static_cast<std::uint32_t>(instance) << 4);
}

void CRecord::WriteHeader(Korv::CArchive& ar) const
{
    // The length kept in m_header may be out of date after an edit, so it is not the one written.
    const int length = GetLength();
    if (length < 0)
        KORV_INTERNAL_ERROR();
    ar << m_header.word << static_cast<std::uint32_t>(length);
}

CAtomRecord::CAtomRecord(const CRecordHeader& header, Korv::CArchive& ar) : CRecord(header, ar)
{
    m_body = ReadRecordBytes(ar, header.length);
}

CAtomRecord::CAtomRecord(const CRecordHeader& header, Korv::CString body) : CRecord(header), m_body(std::move(body))
{
    // The body decides the length, whatever the given header said; Write compares the two.
    SetHeaderLength(m_body.Length());
}

void CAtomRecord::Write(Korv::CArchive& ar) const
{
    if (m_body.Length() != GetHeaderLength())
        KORV_INTERNAL_ERROR();
    WriteHeader(ar);
    ar.Write(m_body.Bytes(), m_body.Length());
}

CContainerRecord::CContainerRecord(const CRecordHeader& header, Korv::CArchive& ar, IRecordFactory* factory)
    : CRecord(header, ar)
{
    if (!factory)
        KORV_INTERNAL_ERROR();
    // Lives to the end of the constructor, so it covers the nested containers that the factory
    // calls build.
    const CContainerDepth depth;
    // The archive stands after this record's header, so this is the position just past its body.
    const std::int64_t end = ar.GetPosition() + header.length;
    while (ar.GetPosition() < end)
    {
        const CRecordHeader childHeader = ReadChildHeader(ar, end);
        // A null child was read but is not kept, so the container is written back without it and
        // with a smaller length.
        if (std::unique_ptr<CRecord> child = factory->CreateRecord(childHeader, ar))
            AppendChild(child.release());
    }
    // ReadChildHeader bounds only what a child declares; this catches a factory or constructor
    // that read past it.
    if (ar.GetPosition() != end)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
}

int CContainerRecord::GetLength() const
{
    std::int64_t length = 0;
    // Each child counts with its own header: bodies of 8 and 16 bytes make 16 + 24 = 40.
    for (const CRecord* child = GetFirstChild(); child; child = child->GetNext())
        length += static_cast<std::int64_t>(child->GetLength()) + recordHeaderSize;
    if (length > std::numeric_limits<std::int32_t>::max())
        KORV_INTERNAL_ERROR();
    return static_cast<int>(length);
}

void CContainerRecord::Write(Korv::CArchive& ar) const
{
    WriteHeader(ar);
    for (const CRecord* child = GetFirstChild(); child; child = child->GetNext())
        child->Write(ar);
}

std::unique_ptr<CRecord> CDefaultFactory::CreateRecord(const CRecordHeader& header, Korv::CArchive& ar)
{
    // Containers become atoms too, with their children left as plain bytes in the body.
    return std::make_unique<CAtomRecord>(header, ar);
}

std::unique_ptr<CRecord> ReadRecord(Korv::CArchive& ar, IRecordFactory* factory)
{
    if (!factory)
        KORV_INTERNAL_ERROR();
    const CRecordHeader header = ReadRecordHeader(ar);
    return factory->CreateRecord(header, ar);
}

Korv::CString WriteRecordBytes(const CRecord& record)
{
    Korv::CMemoryFile file(1024);
    WriteIntoMemory(record, file);
    return file.ToString();
}

std::unique_ptr<CRecord> CloneRecord(const CRecord* record, IRecordFactory* factory)
{
    if (!record)
        KORV_INTERNAL_ERROR();
    Korv::CMemoryFile file(1024);
    WriteIntoMemory(*record, file);
    file.Seek(0, Korv::CBaseFile::begin);
    Korv::CArchive ar(&file, Korv::CArchive::load, 4096);
    // The factory decides the classes of the copy, and only what Write puts out is carried over.
    // Null comes back if the factory drops the record.
    return ReadRecord(ar, factory);
}
} // namespace Quillex
