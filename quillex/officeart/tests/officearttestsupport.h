// What the record tests share: records built as bytes, trees read from bytes and written back.
#pragma once

#include "officeart/records.h"

#include "general/memoryfilebuffer.h"

#include <korv/archive.h>
#include <korv/string.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace OfficeArtTests
{
// Appends the low 16 bits, low byte first, and ignores higher ones: 0x0102 becomes 02 01.
inline void Put16(Korv::CString& s, std::uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(Korv::CString& s, std::uint32_t v)
{
    // The low half goes first, so 0xF0060000 becomes 00 00 06 F0.
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// Gives four bytes for each value; 1025, or 0x401, becomes 01 04 00 00.
inline Korv::CString Le32(std::initializer_list<std::uint32_t> values)
{
    Korv::CString s;
    for (std::uint32_t v : values)
        Put32(s, v);
    return s;
}
inline Korv::CString Zeros(int n)
{
    // The count must not be negative, as the cast would turn it into a huge size.
    return Korv::CString(std::string(static_cast<size_t>(n), '\0'));
}
// A header with an explicit length, then the body.
inline Korv::CString RecordWithLength(int version, int instance, int type, std::uint32_t length, const Korv::CString& body)
{
    Korv::CString s;
    // The version takes the low 4 bits and the instance the 12 above, so version 2 with instance 6
    // gives 0x0062. A version over 15 would spill into the instance.
    Put16(s, static_cast<std::uint32_t>(version | (instance << 4)));
    Put16(s, static_cast<std::uint32_t>(type));
    // The length is written as given and not compared with the body, which lets tests build
    // records that lie about their size.
    Put32(s, length);
    return s + body;
}
inline Korv::CString Record(int version, int instance, int type, const Korv::CString& body)
{
    // Taking the length from the body keeps the header consistent.
    return RecordWithLength(version, instance, type, static_cast<std::uint32_t>(body.Length()), body);
}
inline Korv::CString Container(int type, const Korv::CString& children)
{
    // The version is what makes the reader treat the body as records.
    return Record(Quillex::containerVersion, 0, type, children);
}

// Containers for version 0xF, atoms otherwise: the plain tree of any record stream.
class CContainerFactory : public Quillex::IRecordFactory
{
public:
    std::unique_ptr<Quillex::CRecord> CreateRecord(const Quillex::CRecordHeader& header, Korv::CArchive& ar) override
    {
        // The factory hands itself on, so nested records are created by the same rules at every
        // depth.
        if (header.IsContainer())
            return std::make_unique<Quillex::CContainerRecord>(header, ar, this);
        return std::make_unique<Quillex::CAtomRecord>(header, ar);
    }
};

// Every record of the bytes, read one after the other through the factory.
inline std::vector<std::unique_ptr<Quillex::CRecord>> ReadRecords(const Korv::CString& bytes, Quillex::IRecordFactory* factory)
{
    Quillex::CMemoryFileBuffer file(bytes.Bytes(), bytes.Length());
    Korv::CArchive ar(&file, Korv::CArchive::load);
    std::vector<std::unique_ptr<Quillex::CRecord>> records;
    // A factory may drop a record, in which case null comes back and is not stored. The loop goes
    // by the bytes left, not by the records received.
    while (ar.BytesRemaining() > 0)
        if (std::unique_ptr<Quillex::CRecord> record = Quillex::ReadRecord(ar, factory))
            records.push_back(std::move(record));
    return records;
}
inline std::unique_ptr<Quillex::CRecord> ReadOne(const Korv::CString& bytes, Quillex::IRecordFactory* factory)
{
    auto records = ReadRecords(bytes, factory);
    // Gives null for empty input. Records after the first are read too, so they must be valid, and
    // are then destroyed.
    return records.empty() ? nullptr : std::move(records.front());
}
inline Korv::CString WriteRecords(const std::vector<std::unique_ptr<Quillex::CRecord>>& records)
{
    Korv::CString bytes;
    for (const auto& record : records)
        bytes += Quillex::WriteRecordBytes(*record);
    return bytes;
}
inline Korv::CString Hex(const Korv::CString& s)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < s.Length(); ++i)
    {
        // Without the unsigned cast a byte such as 0x89 could be negative and index outside the
        // digits.
        const auto b = static_cast<unsigned char>(s[i]);
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return Korv::CString(out);
}
} // namespace OfficeArtTests
