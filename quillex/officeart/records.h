// Record trees: the 8-byte-header records of OfficeArt drawings and PowerPoint documents, as atoms
// (uninterpreted bodies) and containers (sequences of records), read through a factory that lets
// each format choose the class of every record.
//
// Reading trusts nothing: a record whose length reaches 2^31, or runs past the bytes that remain in
// its container or stream, is "ERR_QLX_FILE_CORRUPT" before its body is read, and containers nest
// at most maxRecordDepth deep.
#pragma once

#include <korv/archive.h>
#include <korv/string.h>
#include <korv/tree.h>

#include <cstdint>
#include <memory>

namespace Quillex
{
inline constexpr int recordHeaderSize = 8;
inline constexpr int containerVersion = 0xF;
inline constexpr int maxRecordDepth = 64;

// The header as stored: the version (bits 0-3) and instance (bits 4-15) word, the record type, the
// body length.
struct CRecordHeader
{
    std::uint32_t word = 0; // version, instance, type: the first four bytes
    std::uint32_t length = 0;

    int GetVersion() const { return static_cast<int>(word & 0xF); }
    int GetInstance() const { return static_cast<int>((word >> 4) & 0xFFF); }
    int GetType() const { return static_cast<int>(word >> 16); }
    bool IsContainer() const { return GetVersion() == containerVersion; }
    static CRecordHeader Make(int version, int instance, int type, std::uint32_t length = 0);
};

// Reads a header and checks its length against the bytes that remain in the stream.
CRecordHeader ReadRecordHeader(Korv::CArchive& ar);
// The header of a child record, which with its body must end by the parent's end position.
CRecordHeader ReadChildHeader(Korv::CArchive& ar, std::int64_t end);
// Raises "ERR_QLX_FILE_CORRUPT" unless the file data that follow hold a body of the header's length.
void CheckRecordLength(const CRecordHeader& header, Korv::CArchive& ar);
// count bytes of a body whose length was checked; a stream of unknown length is read in pieces, so
// that a false length allocates no more than the data holds.
Korv::CString ReadRecordBytes(Korv::CArchive& ar, std::uint32_t count);

class CRecord : public Korv::CTree<CRecord, CRecord, CRecord>
{
public:
    ~CRecord() override;
    // The header with the length from GetLength, then the body.
    virtual void Write(Korv::CArchive& ar) const = 0;
    // The body length that Write writes.
    virtual int GetLength() const = 0;

    std::uint32_t GetHeaderWord() const { return m_header.word; }
    int GetVersion() const { return m_header.GetVersion(); }
    int GetInstance() const { return m_header.GetInstance(); }
    int GetType() const { return m_header.GetType(); }
    // The length as read or set.
    int GetHeaderLength() const { return static_cast<int>(m_header.length); }
    void SetHeaderLength(int length) { m_header.length = static_cast<std::uint32_t>(length); }
    void SetInstance(int instance);

protected:
    explicit CRecord(const CRecordHeader& header) : m_header(header) {}
    // Keeps a header read from ar, checking its length first.
    CRecord(const CRecordHeader& header, Korv::CArchive& ar);
    void WriteHeader(Korv::CArchive& ar) const;

private:
    CRecordHeader m_header;
};

// Chooses the class of each record while a tree is read.
class IRecordFactory
{
public:
    virtual ~IRecordFactory() = default;
    // A new record that has read its body (and children) from ar, positioned after the header; or
    // null when the body was consumed and no record is kept.
    virtual std::unique_ptr<CRecord> CreateRecord(const CRecordHeader& header, Korv::CArchive& ar) = 0;
};

class CAtomRecord : public CRecord
{
public:
    CAtomRecord(const CRecordHeader& header, Korv::CArchive& ar);
    CAtomRecord(const CRecordHeader& header, Korv::CString body);
    void Write(Korv::CArchive& ar) const override;
    int GetLength() const override { return m_body.Length(); }
    // A body resized away from the header's length is an internal error at writing.
    Korv::CString& GetBody() { return m_body; }
    const Korv::CString& GetBody() const { return m_body; }

private:
    Korv::CString m_body;
};

class CContainerRecord : public CRecord
{
public:
    CContainerRecord(const CRecordHeader& header, Korv::CArchive& ar, IRecordFactory* factory);
    explicit CContainerRecord(const CRecordHeader& header) : CRecord(header) {}
    void Write(Korv::CArchive& ar) const override;
    int GetLength() const override;
};

// An atom for every header.
class CDefaultFactory : public IRecordFactory
{
public:
    std::unique_ptr<CRecord> CreateRecord(const CRecordHeader& header, Korv::CArchive& ar) override;
};

// Reads one record (header and body) through the factory.
std::unique_ptr<CRecord> ReadRecord(Korv::CArchive& ar, IRecordFactory* factory);
// A deep copy, written into memory and read back through the factory.
std::unique_ptr<CRecord> CloneRecord(const CRecord* record, IRecordFactory* factory);
// The record's bytes, header included.
Korv::CString WriteRecordBytes(const CRecord& record);
} // namespace Quillex
