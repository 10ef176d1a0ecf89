/*
 * Reads a property table in two passes over the archive, first the six-byte entries and then the
 * data of the complex ones, and writes it in the same layout. While reading, it works out from the
 * record length whether array properties were declared without their header and keeps the answer
 * in two flags. GetComplexSize applies those flags, so reading, measuring and writing agree on the
 * real sizes while the declared values stay as the file had them.
 */
#include "officeart/propertytable.h"

#include <quillex/errors.h>

namespace Quillex
{
namespace
{
constexpr int entrySize = 6;
constexpr int verticesArrayHeader = 6;

// The array properties (vertices, segments, adjust handles, guides, inscribed rectangles,
// connection sites and their directions, fill shades, dash styles, wrap polygon): writers that
// leave the array header out of the size leave it out of every one of them.
bool IsArrayProperty(int number)
{
    switch (number)
    {
    case propertyVertices:
    case 326:
    case 341:
    case 342:
    case 343:
    case 344:
    case 345:
    case 407:
    case 463:
    case 899:
        return true;
    default:
        return false;
    }
}
} // namespace

COfficeArtFOPT::COfficeArtFOPT(const CRecordHeader& header, Korv::CArchive& ar) : CRecord(header, ar)
{
    const std::int64_t count = header.GetInstance();
    // Bounds the entries by the record before the vector is allocated; the instance has 12 bits,
    // so count is at most 4095.
    if (count * entrySize > header.length)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    m_entries.resize(static_cast<size_t>(count));
    std::int64_t declared = count * entrySize;
    for (CEntry& entry : m_entries)
    {
        ar >> entry.id >> entry.value;
        if (entry.IsComplex())
            declared += entry.value;
    }
    // Any mismatch turns the flag on, and total() then tests the guess. One vertices entry of
    // value 20 in a record of length 32: declared is 6 + 20 = 26, total() adds the 6 header bytes
    // and gets 32, so the table is accepted.
    m_verticesQuirk = declared != header.length;
    // Everything is summed in 64 bits and checked against the record before any data is read:
    // first with pVertices alone short of its header, then with every array property so.
    const auto total = [&] {
        std::int64_t sum = count * entrySize;
        for (const CEntry& entry : m_entries)
            if (entry.IsComplex())
                sum += GetComplexSize(entry);
        return sum;
    };
    // Vertices of 20 and property 342 of 10 in a record of length 54: declared is 42, with the
    // vertices header 48, with both headers 54, so the second flag is needed.
    if (m_verticesQuirk && total() != header.length)
        m_arraysQuirk = true;
    // The lambda reads the flags as they stand now. Once the sum matches, no complex size exceeds
    // header.length, which is below 2^31, so the cast below loses nothing.
    if (total() != header.length)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    for (CEntry& entry : m_entries)
        if (entry.IsComplex())
            entry.complexData = ReadRecordBytes(ar, static_cast<std::uint32_t>(GetComplexSize(entry)));
}

COfficeArtFOPT::COfficeArtFOPT() : CRecord(CRecordHeader::Make(propertyTableVersion, 0, recordTypeFOPT))
{
}

std::int64_t COfficeArtFOPT::GetComplexSize(const CEntry& entry) const
{
    // The second flag widens the first and has no effect without it.
    const bool quirk = m_verticesQuirk && (entry.GetNumber() == propertyVertices || (m_arraysQuirk && IsArrayProperty(entry.GetNumber())));
    return std::int64_t{entry.value} + (quirk ? verticesArrayHeader : 0);
}

int COfficeArtFOPT::GetLength() const
{
    // Thousands of 32-bit sizes can pass the int range, so the sum is kept in 64 bits until it is
    // checked.
    std::int64_t length = 0;
    for (const CEntry& entry : m_entries)
        length += entrySize + (entry.IsComplex() ? GetComplexSize(entry) : 0);
    if (length > INT32_MAX)
        KORV_INTERNAL_ERROR();
    return static_cast<int>(length);
}

void COfficeArtFOPT::Write(Korv::CArchive& ar) const
{
    // A reader takes the number of entries from the instance, so the two must agree.
    if (GetInstance() != GetCount())
        KORV_INTERNAL_ERROR();
    // All sizes are compared before the header goes out, so a table that fails here has written
    // nothing.
    for (const CEntry& entry : m_entries)
        if (entry.IsComplex() && entry.complexData.Length() != GetComplexSize(entry))
            KORV_INTERNAL_ERROR();
    WriteHeader(ar);
    for (const CEntry& entry : m_entries)
        ar << entry.id << entry.value;
    for (const CEntry& entry : m_entries)
        if (entry.IsComplex())
            ar.Write(entry.complexData.Bytes(), entry.complexData.Length());
}

const COfficeArtFOPT::CEntry& COfficeArtFOPT::GetEntry(int index) const
{
    if (index < 0 || index >= GetCount())
        KORV_INTERNAL_ERROR();
    return m_entries[static_cast<size_t>(index)];
}

COfficeArtFOPT::CEntry& COfficeArtFOPT::Entry(int index)
{
    // Reuses the range check of GetEntry; dropping const is legal because this method runs on a
    // non-const table.
    return const_cast<CEntry&>(GetEntry(index));
}

int COfficeArtFOPT::FindProperty(int number) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_entries[static_cast<size_t>(i)].GetNumber() == number)
            return i;
    return -1;
}

int COfficeArtFOPT::AddProperty(int number, std::uint16_t flags)
{
    // complexFlag is refused, so a new entry is simple until SetComplexValue gives it data.
    if (number < 0 || number > numberMask || (flags & ~bidFlag) != 0)
        KORV_INTERNAL_ERROR();
    // Counting comes first, so the entries are untouched when the limit of 4095 is reached.
    SetInstance(GetInstance() + 1); // more than the instance can count is an internal error
    m_entries.push_back(CEntry{static_cast<std::uint16_t>(number | flags), 0, {}});
    return GetCount() - 1;
}

void COfficeArtFOPT::SetSimpleValue(int index, std::uint32_t value)
{
    CEntry& entry = Entry(index);
    // Flag and data go together, since Write expects data exactly where the flag is set; the
    // number and fBid stay.
    entry.id &= static_cast<std::uint16_t>(~complexFlag);
    entry.complexData.Empty();
    entry.value = value;
}

int COfficeArtFOPT::SetComplexValue(int index, const Korv::CString& bytes)
{
    CEntry& entry = Entry(index);
    // With a quirk flag on, GetComplexSize adds 6 to an array's value, so a value equal to the
    // byte count would no longer match the data in Write.
    if (IsArrayProperty(entry.GetNumber()))
        KORV_INTERNAL_ERROR();
    entry.id |= complexFlag;
    entry.complexData = bytes;
    entry.value = static_cast<std::uint32_t>(bytes.Length());
    return bytes.Length();
}

Korv::CUnicodeString COfficeArtFOPT::GetStringValue(int index) const
{
    // Lets callers pass the result of FindProperty straight in; other indexes out of range are
    // internal errors in GetEntry.
    if (index < 0)
        return {};
    const CEntry& entry = GetEntry(index);
    if (!entry.IsComplex())
        return {};
    // Only whole units inside the data; the string ends at the first zero or with the data.
    std::u16string text;
    const unsigned char* bytes = entry.complexData.Bytes();
    // An odd last byte is ignored: five bytes give at most two units.
    for (int i = 0; i + 1 < entry.complexData.Length(); i += 2)
    {
        const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        text += unit;
    }
    return Korv::CUnicodeString(std::move(text));
}

void COfficeArtFOPT::SetStringValue(int index, const Korv::CUnicodeString& text)
{
    Korv::CString bytes;
    bytes.Reserve((text.Length() + 1) * 2);
    // Running to Length() inclusive adds the terminator, low byte first: "ab" is stored as 61 00
    // 62 00 00 00, and the entry's value becomes 6.
    for (int i = 0; i <= text.Length(); ++i)
    {
        const char16_t unit = i < text.Length() ? text.Str()[i] : u'\0';
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    SetComplexValue(index, bytes);
}

int FindOrAddProperty(COfficeArtFOPT& table, int number)
{
    const int index = table.FindProperty(number);
    return index >= 0 ? index : table.AddProperty(number);
}
} // namespace Quillex
