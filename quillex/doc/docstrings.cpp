/*
 * Moves strings, string tables, byte runs and little-endian integers between a .doc's streams and
 * memory. Lengths taken from the file are checked before anything is sized or read by them.
 * ReadBounded copies one structure into an archive of its own, so the same checks inside it
 * measure against that structure's length and not the whole stream. Both string table readers
 * share one helper, which picks the 8-bit or 16-bit string reader from the table's first word. The
 * comment author and initials functions work on byte images through GetWord and SetWord, without
 * an archive.
 */
#include "doc/docstrings.h"

#include "general/memoryfilebuffer.h"

#include <quillex/errors.h>

#include <korv/exception.h>

#include <algorithm>
#include <limits>

namespace Doc
{
void ThrowFileCorrupt()
{
    Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
}

void CheckStreamRange(Korv::CArchive& ar, std::int64_t fc, std::int64_t lcb)
{
    const std::int64_t length = ar.GetLength();
    // The order matters: lcb is compared with length - fc only once fc is known to lie within the
    // stream, so nothing can overflow or go negative. With length 100 and fc 90, an lcb of 10
    // passes and 11 fails; fc 100 passes with lcb 0.
    if (fc < 0 || lcb < 0 || length < 0 || fc > length || lcb > length - fc)
        ThrowFileCorrupt();
}

void CheckRemaining(Korv::CArchive& ar, std::int64_t count)
{
    if (count < 0 || count > ar.BytesRemaining())
        ThrowFileCorrupt();
}

void ReadByteList(Korv::CArchive& ar, CByteList& list, int count)
{
    // Checked before the list is sized, so a damaged count cannot ask for more memory than the
    // stream has bytes.
    CheckRemaining(ar, count);
    list.SetSize(count);
    // An empty list has no element 0 to take the address of.
    if (count > 0)
        ar.Read(&list[0], count);
}

void WriteByteList(Korv::CArchive& ar, const CByteList& list)
{
    if (!list.IsEmpty())
        ar.Write(&list[0], list.GetSize());
}

void ReadFixed(Korv::CArchive& ar, std::uint8_t* bytes, int count)
{
    CheckRemaining(ar, count);
    ar.Read(bytes, count);
}

void ReadOrCorrupt(const std::function<void()>& read)
{
    try
    {
        read();
    }
    catch (const Korv::CFileException& e)
    {
        // Only running out of bytes means damage here; other file errors go on to the caller
        // unchanged.
        if (e.Kind() != Korv::CFileException::endOfFile)
            throw;
        ThrowFileCorrupt();
    }
}

void ReadBounded(Korv::CArchive& ar, std::int64_t fc, std::int64_t lcb,
                 const std::function<void(Korv::CArchive&)>& read)
{
    CheckStreamRange(ar, fc, lcb);
    // The string's length and the read count are ints, so a larger lcb must be refused before the
    // casts below.
    if (lcb > std::numeric_limits<int>::max())
        ThrowFileCorrupt();
    Korv::CString bytes;
    // The outer archive is left behind the block that was read, so callers must seek before they
    // read on from it.
    ar.Seek(fc);
    bytes.SetLength(static_cast<int>(lcb));
    if (lcb > 0)
        ar.Read(bytes.Buffer(), static_cast<int>(lcb));
    // Declared after bytes, so the buffer and its archive are destroyed before the memory they
    // were made from.
    Quillex::CMemoryFileBuffer file(bytes.Bytes(), bytes.Length());
    Korv::CArchive bounded(&file, Korv::CArchive::load);
    ReadOrCorrupt([&] { read(bounded); });
}

std::uint16_t GetWord(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t GetLong(const std::uint8_t* bytes)
{
    // The high word is widened to unsigned before the shift, since an int would overflow from
    // 0x8000 up. The bytes 78 56 34 12 give 0x12345678.
    return GetWord(bytes) | (static_cast<std::uint32_t>(GetWord(bytes + 2)) << 16);
}

void SetWord(std::uint8_t* bytes, std::uint16_t value)
{
    bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

void SetLong(std::uint8_t* bytes, std::uint32_t value)
{
    SetWord(bytes, static_cast<std::uint16_t>(value & 0xFFFF));
    SetWord(bytes + 2, static_cast<std::uint16_t>(value >> 16));
}

Korv::CUnicodeString& ReadXst(int mode, Korv::CUnicodeString& string, Korv::CArchive& ar)
{
    if ((mode & (xstTerminated | xstCounted)) == 0)
        KORV_INTERNAL_ERROR();
    std::u16string units;
    if (mode & xstCounted)
    {
        std::uint16_t count = 0;
        ar >> count;
        // The product is taken in 64 bits; the largest count, 65535, needs 131070 bytes.
        CheckRemaining(ar, std::int64_t{count} * 2);
        units.resize(count);
        for (char16_t& unit : units)
            ar >> unit;
        if (mode & xstTerminated)
        {
            std::uint16_t terminator = 0;
            ar >> terminator;
            if (terminator != 0)
                ThrowFileCorrupt();
        }
    }
    else
    {
        // With no count there is nothing to check ahead. A string without its zero reads until the
        // archive runs out, which becomes file damage only under ReadOrCorrupt or ReadBounded.
        for (char16_t unit = 0;;)
        {
            ar >> unit;
            if (unit == 0)
                break;
            units += unit;
        }
    }
    // The caller's string is replaced only here, so it keeps its old value when a read above
    // throws.
    string = Korv::CUnicodeString(std::move(units));
    return string;
}

Korv::CUnicodeString& ReadByteString(Korv::CUnicodeString& string, Korv::CArchive& ar)
{
    std::uint8_t count = 0;
    ar >> count;
    CheckRemaining(ar, count);
    Korv::CString bytes;
    bytes.SetLength(count);
    if (count > 0)
        ar.Read(bytes.Buffer(), count);
    string = bytes.CreateUnicodeString(Korv::CP_ACP);
    return string;
}

namespace
{
// extras null: a cbExtra other than 0 is damage; else each string's first `kept` extra bytes,
// zero-filled when it has fewer.
void ReadSttbStrings(CStringArray& strings, Korv::CArray<CByteList>* extras, int kept, Korv::CArchive& ar)
{
    std::uint16_t first = 0;
    ar >> first;
    const bool extended = first == 0xFFFF;
    // A table of 8-bit strings has no marker: the word just read is already its count, so it is
    // given back.
    if (!extended)
        ar.Seek(ar.GetPosition() - 2);
    std::uint16_t count = 0;
    std::uint16_t cbExtra = 0;
    ar >> count >> cbExtra;
    if (cbExtra != 0 && !extras)
        ThrowFileCorrupt();
    // Every string takes at least its count and its extra data.
    CheckRemaining(ar, std::int64_t{count} * ((extended ? 2 : 1) + cbExtra));
    for (int i = 0; i < count; ++i)
    {
        Korv::CUnicodeString string;
        if (extended)
            ReadXst(xstCounted, string, ar);
        else
            ReadByteString(string, ar);
        strings.Add(std::move(string));
        if (extras)
        {
            CByteList extra;
            // All cbExtra bytes are read even when fewer are kept, so that the archive stands at
            // the next string. With kept 4, a cbExtra of 8 loses its last four bytes and one of 2
            // gains two zeros.
            ReadByteList(ar, extra, cbExtra);
            extra.SetSize(kept); // new bytes are zero
            extras->Add(std::move(extra));
        }
    }
}
} // namespace

void ReadSttb(CStringArray& strings, Korv::CArchive& ar)
{
    ReadSttbStrings(strings, nullptr, 0, ar);
}

void ReadSttbWithExtra(CStringArray& strings, Korv::CArray<CByteList>& extras, int kept, Korv::CArchive& ar)
{
    ReadSttbStrings(strings, &extras, kept, ar);
}

int WriteSttb(const CStringArray& strings, Korv::CArchive& ar)
{
    if (strings.GetSize() > 0xFFFF)
        KORV_INTERNAL_ERROR();
    const std::int64_t start = ar.GetPosition();
    // The marker, the count and a cbExtra of 0, so even an empty table takes 6 bytes.
    ar << std::uint16_t{0xFFFF} << static_cast<std::uint16_t>(strings.GetSize()) << std::uint16_t{0};
    for (const Korv::CUnicodeString& string : strings)
    {
        if (string.Length() > 0xFFFF)
            KORV_INTERNAL_ERROR();
        ar << static_cast<std::uint16_t>(string.Length());
        ar.WriteUnicodeString(string);
    }
    return static_cast<int>(ar.GetPosition() - start);
}

void AlignToEven(std::int64_t base, Korv::CArchive& ar)
{
    // Parity counts from base, not from the stream's start: with base 3, position 8 is odd and
    // moves on to 9.
    if ((ar.GetPosition() - base) % 2 == 0)
        return;
    if (ar.IsStoring())
        ar << std::uint8_t{0};
    else
        ar.Skip(1);
}

int FindSortedValue(std::int32_t value, const std::int32_t* array, int count)
{
    const std::int32_t* end = array + count;
    // The array must be ascending; among equal values the first one's index is answered.
    const std::int32_t* found = std::lower_bound(array, end, value);
    return found != end && *found == value ? static_cast<int>(found - array) : -1;
}

int FindFirstAbove(std::int32_t value, const Korv::CArray<std::int32_t>& array)
{
    // Elements before low are at most value and those from high on are above it; the loop ends
    // when the two meet. In {0, 10, 10, 20}, value 10 moves low to 3, then high to 3, and answers
    // 3.
    int low = 0;
    int high = array.GetSize();
    while (low < high)
    {
        const int middle = low + (high - low) / 2;
        if (array[middle] > value)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}
CStringArray ReadCommentAuthors(const CByteList& table)
{
    CStringArray names;
    const int size = table.GetSize();
    for (int at = 0; at + 2 <= size;)
    {
        const int count = GetWord(&table[at]);
        at += 2;
        if (size - at < count * 2)
            break;
        std::u16string name;
        for (int i = 0; i < count; ++i, at += 2)
            name += static_cast<char16_t>(GetWord(&table[at]));
        names.Add(Korv::CUnicodeString(name));
    }
    return names;
}

int FindOrAddCommentAuthor(CByteList& table, const Korv::CUnicodeString& name)
{
    // An ATRD names its author by a signed 16-bit index; a name is at most 255 characters.
    constexpr int maxAuthors = 0x7FFF, maxLength = 255;
    const CStringArray names = ReadCommentAuthors(table);
    for (int i = 0; i < names.GetSize(); ++i)
        if (names[i] == name)
            return i;
    // Tested only after the search, so a name already in the table is found even when the table is
    // full.
    if (names.GetSize() >= maxAuthors || name.Length() > maxLength)
        return -1;
    std::uint8_t word[2];
    SetWord(word, static_cast<std::uint16_t>(name.Length()));
    table.Add(word[0]);
    table.Add(word[1]);
    for (char16_t unit : name.Std())
    {
        SetWord(word, unit);
        table.Add(word[0]);
        table.Add(word[1]);
    }
    // names still holds the list from before the append, so its size is the new index: 2 after two
    // whole names.
    return names.GetSize();
}

Korv::CUnicodeString GetCommentInitials(const std::uint8_t* atrd)
{
    // The stored count is capped so that a damaged one cannot read past the nine character slots.
    const int count = std::min<int>(GetWord(atrd), 9);
    std::u16string initials;
    for (int i = 0; i < count; ++i)
        initials += static_cast<char16_t>(GetWord(atrd + 2 + 2 * i));
    return Korv::CUnicodeString(initials);
}

void SetCommentInitials(std::uint8_t* atrd, const Korv::CUnicodeString& initials)
{
    const std::u16string& units = initials.Std();
    size_t count = std::min<size_t>(units.size(), 9);
    // A pair cut in two would be no character.
    if (count < units.size() && count > 0 && units[count - 1] >= 0xD800 && units[count - 1] < 0xDC00)
        --count;
    SetWord(atrd, static_cast<std::uint16_t>(count));
    // All nine slots are written, so no character of longer, earlier initials stays behind the new
    // count.
    for (size_t i = 0; i < 9; ++i)
        SetWord(atrd + 2 + 2 * i, i < count ? units[i] : 0);
}
} // namespace Doc
