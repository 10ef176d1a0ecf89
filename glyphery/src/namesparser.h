// The names parser behind the exported name functions and the load-time set builders.
#pragma once

#include <korv/string.h>

namespace Glyphery
{
// The character of a name of the table, or 0 when the table has no such name.
char16_t FindCharacterName(const char* name, size_t length);
// Reads a "0x" code that takes the whole token; false for anything else, a code above U+FFFF included.
bool ReadHexToken(const char* token, size_t length, char16_t& code);
// The wide name written in code page 1251, the page of every name the library owns; false when a
// character has no byte there.
bool EncodeInNamesCodePage(const char16_t* name, Korv::CString& out);
// The characters of a names string. withRanges also accepts "(0xA;0xB)" for every code from A to
// B. A null string or a token it cannot read raises the internal error.
Korv::CUnicodeString ParseNames(const char* names, bool withRanges);
} // namespace Glyphery
