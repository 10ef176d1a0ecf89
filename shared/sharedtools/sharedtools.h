// Small tools of the format modules: the code page of a text file, and list labels as text.
#pragma once

#include <korv/file.h>
#include <korv/string.h>

// ---- Code page of a text file
// Each step answers false and leaves codePage alone when it cannot tell, and leaves the file's
// position where it found it. Code pages are Windows numbers: 1200 UTF-16LE, 1201 UTF-16BE,
// 65001 UTF-8.

// FF FE gives 1200, FE FF 1201, EF BB BF 65001.
bool DetectByteOrderMark(Korv::CBaseFile& file, int& codePage);
// The "charset=" (else "encoding=") value in the first 4096 bytes, up to the first zero byte,
// as HTML and XML files declare it.
bool DetectDeclaredCodePage(Korv::CBaseFile& file, int& codePage);
// Statistical detection over the whole file. flags: 0 plain text, 8 HTML (markup is skipped).
bool DetectCodePageWithMLang(Korv::CBaseFile& file, int& codePage, int flags);
// The value after the last key + "=" (exact case, no spaces), without an opening quote, up to a
// quote or ";". False when there is no such value or nothing ends it.
bool FindCharsetValue(const Korv::CString& text, const Korv::CString& key, Korv::CString& value);
// Whether the bytes bear a declared code page out: UTF-8 must be valid, a double-byte page must
// decode every byte, UTF-16 must show its zero bytes; any other page is taken at its word.
bool IsDeclaredCodePageTrue(Korv::CBaseFile& file, int codePage);
// Mark, then a declaration that the bytes bear out, then statistics for HTML; 0 when none answers.
int DetectFileCodePage(const Korv::CUnicodeString& path);
// The same for an open file, whose position it leaves where it was.
int DetectFileCodePage(Korv::CBaseFile& file);

// Big5 text as its readers expect it: code page 950 leaves the kana of the common ETEN extension
// (hiragana at C6E7-C77A, katakana at C77B-C7F2) to user-defined characters, U+F6F7-U+F749 and
// U+F74A-U+F79F; these become the kana U+3041-U+3093 and U+30A1-U+30F6.
void MapBig5Kana(Korv::CUnicodeString& text);

// ---- List labels
// The label in front of a list item: list type 0 two spaces; 1 "1. "; 2 "a. " ... "z. ", "aa. ";
// 3 the same in capitals; 4 and 5 roman numerals in small and capital letters; 6, 7 and 8 the
// bullets U+2022, U+25E6 and U+2043 followed by a space. index counts from 0. Another type, or
// a negative index for a numbered type, is an internal error.
Korv::CUnicodeString FormatListNumber(unsigned type, int index);
// value in roman numerals, with no upper limit (4000 is "mmmm"); below 1 is an internal error.
Korv::CUnicodeString FormatRomanNumber(long long value, bool upperCase);
