// The small pieces every .doc structure reader and writer shares: byte lists, counted and
// terminated strings, string tables, alignment, and the checks that keep a reader inside the
// bytes its stream and its structure hold.
#pragma once

#include <korv/archive.h>
#include <korv/array.h>
#include <korv/string.h>

#include <cstdint>
#include <functional>

namespace Doc
{
// A property list (grpprl) or any other uninterpreted run of bytes.
using CByteList = Korv::CArray<std::uint8_t>;
using CStringArray = Korv::CArray<Korv::CUnicodeString>;

[[noreturn]] void ThrowFileCorrupt();

// "ERR_QLX_FILE_CORRUPT" unless [fc, fc + lcb) lies inside the archive's stream (64-bit sums; a
// negative fc or lcb fails too).
void CheckStreamRange(Korv::CArchive& ar, std::int64_t fc, std::int64_t lcb);
// "ERR_QLX_FILE_CORRUPT" unless count bytes remain in the stream.
void CheckRemaining(Korv::CArchive& ar, std::int64_t count);

// Reads count bytes, checked against what remains first.
void ReadByteList(Korv::CArchive& ar, CByteList& list, int count);
void WriteByteList(Korv::CArchive& ar, const CByteList& list);
void ReadFixed(Korv::CArchive& ar, std::uint8_t* bytes, int count);

// Reads lcb bytes at fc of the archive's stream and runs read over a loading archive of those
// bytes alone (positions from 0), so that no structure can read past its own length: running out
// of them is "ERR_QLX_FILE_CORRUPT".
void ReadBounded(Korv::CArchive& ar, std::int64_t fc, std::int64_t lcb,
                 const std::function<void(Korv::CArchive&)>& read);
// Runs read, turning the end of its stream into "ERR_QLX_FILE_CORRUPT".
void ReadOrCorrupt(const std::function<void()>& read);

// Little-endian fields of byte images.
std::uint16_t GetWord(const std::uint8_t* bytes);
std::uint32_t GetLong(const std::uint8_t* bytes);
void SetWord(std::uint8_t* bytes, std::uint16_t value);
void SetLong(std::uint8_t* bytes, std::uint32_t value);

// Modes of ReadXst: bit 0 a terminating zero, bit 1 a 16-bit count first.
inline constexpr int xstTerminated = 1;
inline constexpr int xstCounted = 2;
// Mode 1: 16-bit characters up to a zero (consumed, not kept); mode 2: a 16-bit count and that
// many characters; mode 3: mode 2 then a 16-bit zero ("ERR_QLX_FILE_CORRUPT" otherwise). A mode
// with neither bit is an internal error.
Korv::CUnicodeString& ReadXst(int mode, Korv::CUnicodeString& string, Korv::CArchive& ar);
// A count byte and that many bytes in code page 0.
Korv::CUnicodeString& ReadByteString(Korv::CUnicodeString& string, Korv::CArchive& ar);

// Appends the strings of a string table: 16-bit characters when it starts with 0xFFFF, else
// 8-bit ones in code page 0. A cbExtra other than 0 is "ERR_QLX_FILE_CORRUPT".
void ReadSttb(CStringArray& strings, Korv::CArchive& ar);
// The same for a table whose strings carry extra data of any size: the first `kept` bytes of each
// string's extra data, zero-filled when it has fewer, are appended to extras.
void ReadSttbWithExtra(CStringArray& strings, Korv::CArray<CByteList>& extras, int kept, Korv::CArchive& ar);
// An extended table without extra data; answers its length.
int WriteSttb(const CStringArray& strings, Korv::CArchive& ar);

// The names of a comment author table (GrpXstAtnOwners: a 16-bit count and that many 16-bit
// characters each); a name cut off by the table's end ends the list.
CStringArray ReadCommentAuthors(const CByteList& table);
// The index of the name in the table, appended when it is not there yet; -1 when the table
// holds as many names as an index can name or the name is longer than a name may be.
int FindOrAddCommentAuthor(CByteList& table, const Korv::CUnicodeString& name);
// The initials of an ATRD (a 16-bit count of at most 9, then the characters, in 20 bytes).
Korv::CUnicodeString GetCommentInitials(const std::uint8_t* atrd);
// At most 9 characters are kept.
void SetCommentInitials(std::uint8_t* atrd, const Korv::CUnicodeString& initials);

// When (position - base) is odd: a loading archive skips a byte, a storing one writes a 0.
void AlignToEven(std::int64_t base, Korv::CArchive& ar);

// The index of value in an ascending array, or -1.
int FindSortedValue(std::int32_t value, const std::int32_t* array, int count);
// The index of the first element above value (binary search), count when none.
int FindFirstAbove(std::int32_t value, const Korv::CArray<std::int32_t>& array);
} // namespace Doc
