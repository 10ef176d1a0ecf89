// The blocks of the Basic Multilingual Plane (Unicode 3.0 below U+FFF0) under fixed ids, called
// scripts: a name, a display name and the first and last code point of each.
//
// Ids run from 0 to 87; the slots 0, 75, 76, 77 and 86 (the surrogates and the specials) are
// empty. An id that is not valid, a name that is not known and a null wide name are the internal
// error; the validity tests answer false instead.
#pragma once

#include <glyphery/base.h>

#include <korv/string.h>

namespace UnicodeScripts
{
// The number of slots, the empty ones included: 88.
GLYPHERY_API int GetCount();
GLYPHERY_API bool IsValidId(short id);
// The name, such as "BasicLatin" or "Latin1Supplement".
GLYPHERY_API Korv::CString GetName(short id);
GLYPHERY_API Korv::CUnicodeString GetNameW(short id);
// The text of the message "MSG_SCRIPT_..." of the block.
GLYPHERY_API Korv::CUnicodeString GetDisplayName(short id);
GLYPHERY_API void GetRange(short id, char16_t& first, char16_t& last);
// Names are case-sensitive.
GLYPHERY_API short GetId(const char* name);
// The name must be writable in code page 1251.
GLYPHERY_API short GetId(const char16_t* name);
GLYPHERY_API bool IsValidName(const char* name);
GLYPHERY_API bool IsValidName(const char16_t* name);
} // namespace UnicodeScripts
