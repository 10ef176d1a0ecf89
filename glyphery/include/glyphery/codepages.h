// The 61 code pages: their identity and the conversions between them and UTF-16.
//
// Conversions work from tables inside the library. Encoders come in two kinds: exact (only
// characters the page represents) and nearest (also Windows' best-fit substitutes, such as "A"
// for U+0100 in 1252). Characters a page cannot write become its default character "?"; decoders
// stop at the first byte that does not continue a valid sequence, and at a zero byte.
//
// An identifier that is not one of the 61 pages, a null pointer or a negative count is a caller's
// error and raises the internal error; the validity tests (IsValidId, IsValidName) answer false.
// 65001 (UTF-8) is no page of the table: only the ...Ext translations accept it.
#pragma once

#include <glyphery/base.h>

#include <korv/containers.h>
#include <korv/string.h>
#include <korv/unicodeset.h>

namespace CodePages
{
// The system's page of the type: 0 Windows, 1 MS-DOS, 2 Macintosh, 3 ISO. Type 4 (other) and types
// outside 0..4 raise the internal error.
GLYPHERY_API unsigned GetSystemCodePageId(TCodePageType type);
// The page in which the library keeps every name it owns: 1251.
GLYPHERY_API unsigned GetNamesCodePageId();
// The highest identifier of the library's own pages (5000 to 5009).
GLYPHERY_API unsigned GetLastUserCodePage();

GLYPHERY_API bool IsValidId(unsigned id);
// Empties ids and appends the 61 identifiers in the table's order.
GLYPHERY_API void GetValidIds(Korv::CArray<unsigned int>& ids);
// The characters the page represents exactly; U+0000 is never one of them.
GLYPHERY_API const Korv::CUnicodeSet& GetSymbols(unsigned id);
GLYPHERY_API char GetDefaultChar(unsigned id);
// The Windows font character-set code of the page (0 ANSI, 204 Russian, 255 OEM, 1 default, ...).
GLYPHERY_API unsigned char GetDefaultCharSetCode(unsigned id);
GLYPHERY_API Korv::CUnicodeString GetDisplayName(unsigned id);
// Whether the page is of the type; a type above 7 answers false.
GLYPHERY_API bool CheckCodePageType(unsigned id, TCodePageType type);
GLYPHERY_API Korv::CString GetName(unsigned id);
GLYPHERY_API Korv::CUnicodeString GetNameW(unsigned id);
// Exact, case-sensitive name lookup; an unknown name raises the internal error.
GLYPHERY_API unsigned GetId(const char* name);
// The name must be writable in code page 1251, else the internal error.
GLYPHERY_API unsigned GetId(const char16_t* name);
GLYPHERY_API bool IsValidName(const char* name);
GLYPHERY_API bool IsValidName(const char16_t* name);
GLYPHERY_API bool IsMultiByte(unsigned id);
// The most bytes per character: 1 or 2.
GLYPHERY_API int GetMaxMultiByteLength(unsigned id);
// The length of the first character of the zero-terminated bytes: 2 for a whole two-byte
// character, 1 for a single byte or a lead byte followed by a bad byte, 0 for an undefined byte.
GLYPHERY_API int GetMultiByteLength(const char* bytes, unsigned id);
// The text decoded from `from` and written into `to` with best fit; a copy when from equals to.
GLYPHERY_API Korv::CString TranslateToCodePage(const Korv::CString& text, unsigned from, unsigned to);
} // namespace CodePages

namespace Unicode
{
// The exact bytes of one character as a constant zero-terminated string of one or two bytes, valid
// while the library is loaded; null when the page cannot represent it (U+0000 included).
GLYPHERY_API const char* TranslateUnicodeToChar(char16_t c, unsigned id);
// The nearest bytes of one character, or the page's default character; never null.
GLYPHERY_API const char* TranslateUnicodeToNearestChar(char16_t c, unsigned id);
// The character of one byte of a single-byte page; 0 for an undefined or a lead byte.
GLYPHERY_API char16_t TranslateCharToUnicode(char b, unsigned id);

// One byte per character into dst (exactly count bytes, no terminator): the exact single byte, or
// the default character, also for a character whose encoding takes two bytes. Answers true when
// no character was replaced.
GLYPHERY_API bool TranslateUnicodeToChar(const char16_t* src, char* dst, int count, unsigned id);
GLYPHERY_API void TranslateUnicodeToNearestChar(const char16_t* src, char* dst, int count, unsigned id);
// The whole text, two-byte encodings written whole; answers true when no character was replaced.
GLYPHERY_API bool TranslateUnicodeToChar(const Korv::CUnicodeString& text, Korv::CString& out, unsigned id);
GLYPHERY_API Korv::CString TranslateUnicodeToNearestChar(const Korv::CUnicodeString& text, unsigned id);

// Decodes at most count bytes into dst, which must have room for count characters; answers the
// characters written.
GLYPHERY_API int TranslateCharToUnicode(const char* src, char16_t* dst, int count, unsigned id);
GLYPHERY_API Korv::CUnicodeString TranslateCharToUnicode(const char* src, int count, unsigned id);
GLYPHERY_API Korv::CUnicodeString TranslateCharToUnicode(const Korv::CString& text, unsigned id);

// As the string forms above, and UTF-8 for 65001.
GLYPHERY_API Korv::CUnicodeString TranslateCharToUnicodeExt(const Korv::CString& text, unsigned id);
GLYPHERY_API bool TranslateUnicodeToCharExt(const Korv::CUnicodeString& text, Korv::CString& out, unsigned id);
} // namespace Unicode
