// The library's own short names of characters ("A/" for U+00C1, "circ19", "arabic_beh"), kept in
// code page 1251, and strings of such names separated by white space.
//
// A token of a names string is a name of the table or "0x" followed by hexadecimal digits that
// make up the rest of the token (that code; "0x" alone and codes of 0 add nothing). Codes above
// U+FFFF are refused, never cut to 16 bits. A null pointer or a token that is neither raises the
// internal error; the validity tests answer false instead.
#pragma once

#include <glyphery/base.h>

#include <korv/string.h>
#include <korv/unicodeset.h>

namespace Unicode
{
// The code of the character as "0x%04X", for every character, named ones included.
GLYPHERY_API Korv::CString GetName(char16_t c);
GLYPHERY_API Korv::CUnicodeString GetNameW(char16_t c);
// GetName of every member in ascending order (or of every character in order), each followed by a blank.
GLYPHERY_API Korv::CString NamesStr(const Korv::CUnicodeSet& set);
GLYPHERY_API Korv::CUnicodeString NamesUnicodeStr(const Korv::CUnicodeSet& set);
GLYPHERY_API Korv::CString NamesStr(const Korv::CUnicodeString& text);
GLYPHERY_API Korv::CUnicodeString NamesUnicodeStr(const Korv::CUnicodeString& text);

// The character of a name or of a "0x" code.
GLYPHERY_API char16_t GetSymbol(const char* name);
// The name is first written in code page 1251; a character that has no byte there raises the
// internal error.
GLYPHERY_API char16_t GetSymbol(const char16_t* name);
GLYPHERY_API bool IsValidName(const char* name);
// A name that code page 1251 cannot write answers false.
GLYPHERY_API bool IsValidName(const char16_t* name);

// The characters of a names string in token order, and the set of them.
GLYPHERY_API Korv::CUnicodeString CreateStringFromNames(const char* names);
GLYPHERY_API Korv::CUnicodeSet CreateSetFromNames(const char* names);
} // namespace Unicode
