// UTF-8 and byte-order marks: the one decoder and encoder of the suite, with the policy in each name.
//
// Strict conversions stop at the first sequence they cannot convert and answer how much input they
// consumed; lenient ones replace every bad sequence with U+FFFD and go on. Both append to their
// output. Well-formed UTF-8 is the Unicode standard's: no overlong forms, nothing above U+10FFFF,
// no stray or missing continuation bytes, and no encoded surrogates unless a strict decode is told
// to keep them (ED A0..BF xx then decodes to the surrogate value itself, so an encoded pair becomes
// a UTF-16 pair).
//
// Lenient decoding replaces a complete but ill-formed three- or four-byte sequence (an overlong
// form, a surrogate, a value above U+10FFFF) with one U+FFFD, and every other bad byte with one
// U+FFFD of its own. Lenient encoding replaces an unpaired surrogate with U+FFFD.
//
// Every conversion has a vector fast path for runs of ASCII and a scalar path beside it; both give
// the same result for every input, and TUtfPath::Scalar lets tests and fuzzers compare them.
#pragma once

#include <korv/base.h>

#include <string>
#include <string_view>

namespace Korv
{
enum class TEncodedSurrogates
{
    Refuse,
    Keep,
};

enum class TUtfPath
{
    Fast,
    Scalar,
};

// One sequence at p, reading at most left bytes: its length (1 to 4) with its value in cp, or 0
// when it is ill-formed or truncated (cp is then unchanged). left 0 answers 0.
KORV_API int DecodeUtf8Sequence(const unsigned char* p, size_t left, char32_t& cp,
                                TEncodedSurrogates surrogates = TEncodedSurrogates::Refuse);

// Appends the UTF-16 of the longest well-formed start of bytes; answers its length in bytes.
KORV_API size_t Utf8ToUtf16Strict(std::string_view bytes, std::u16string& out,
                                  TEncodedSurrogates surrogates = TEncodedSurrogates::Refuse,
                                  TUtfPath path = TUtfPath::Fast);
KORV_API void Utf8ToUtf16Lenient(std::string_view bytes, std::u16string& out, TUtfPath path = TUtfPath::Fast);
// Whether all of bytes is well-formed UTF-8 (encoded surrogates are not).
KORV_API bool ValidateUtf8(std::string_view bytes);

// Appends the UTF-8 of one code point; above U+10FFFF is an internal error. A surrogate value is
// written in three bytes like any other.
KORV_API void AppendUtf8(std::string& out, char32_t cp);
// Appends the UTF-8 of units up to the first unpaired surrogate; answers the units consumed.
KORV_API size_t Utf16ToUtf8Strict(std::u16string_view units, std::string& out, TUtfPath path = TUtfPath::Fast);
KORV_API void Utf16ToUtf8Lenient(std::u16string_view units, std::string& out, TUtfPath path = TUtfPath::Fast);

// The byte-order mark at the start of a text: UTF-8 (EF BB BF, code page 65001), UTF-16
// little-endian (FF FE, 1200) or big-endian (FE FF, 1201). None gives code page 0 and length 0.
struct CByteOrderMark
{
    int CodePage = 0;
    int Length = 0;

    explicit operator bool() const { return Length != 0; }
};
KORV_API CByteOrderMark DetectByteOrderMark(const void* head, size_t length);
} // namespace Korv
