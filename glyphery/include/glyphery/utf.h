// Conversions between UTF-8, UTF-16 and UTF-32.
//
// None of them replaces bad input: each stops at the first sequence it cannot convert, keeps what
// it converted before it and answers how much input it consumed, so a caller finds bad input by
// comparing the answer with the input's length. UTF-32 arrays made here end with one element 0
// that counts in the array's size; UTF-32 input is read up to its first 0 element or its end.
#pragma once

#include <glyphery/base.h>

#include <korv/fastarray.h>
#include <korv/string.h>

#include <cstdint>

namespace Unicode
{
using CUtf32Array = Korv::CFastArray<std::uint32_t, 1>;

// Empties target; answers the bytes consumed. UTF-8-encoded surrogates (ED A0..BF xx) decode to
// their values, so an encoded surrogate pair becomes a UTF-16 surrogate pair.
GLYPHERY_API int Utf8ToUtf16(const Korv::CString& source, Korv::CUnicodeString& target);
// One sequence: appends its character to target and answers its length (1 to 4), or answers 0
// and leaves target alone when it is invalid or truncated. length must be at least 1.
GLYPHERY_API int Utf8ToUtf16(const char* data, int length, Korv::CUnicodeString& target);
// Empties target; stops at an unpaired surrogate; answers the units consumed.
GLYPHERY_API int Utf16ToUtf8(const Korv::CUnicodeString& source, Korv::CString& target);
GLYPHERY_API int Utf16ToUtf32(const Korv::CUnicodeString& source, CUtf32Array& target);
// Answer the elements converted, the 0 not counted; a value above 0x10FFFF is an internal error.
GLYPHERY_API int Utf32ToUtf16(const CUtf32Array& source, Korv::CUnicodeString& target);
GLYPHERY_API int Utf32ToUtf8(const CUtf32Array& source, Korv::CString& target);
// Joins an encoded high surrogate with an encoded low surrogate right after it. An encoded high
// surrogate without one is not counted as consumed.
GLYPHERY_API int Utf8ToUtf32(const Korv::CString& source, CUtf32Array& target);

// Swap the bytes of every unit in place.
GLYPHERY_API void ChangeUTF16ByteOrder(Korv::CUnicodeString& text);
GLYPHERY_API void ChangeUTF32ByteOrder(CUtf32Array& values);
} // namespace Unicode
