// The 322 languages: identifiers (Windows layout: bits 0..9 primary language, 10..15 sublanguage;
// 0 is never a language), names and aliases, display names, ISO codes, LCIDs, code pages, and the
// nine character sets of each language.
//
// An identifier without a record, a name not in the index, or a null pointer is a caller's error
// and raises the internal error; IsValidId and IsValidName answer false, GetIdFromIso and
// GetIdFromLCID answer 0.
#pragma once

#include <glyphery/base.h>

#include <korv/containers.h>
#include <korv/string.h>
#include <korv/unicodeset.h>

namespace Languages
{
// Bit of GetProperties: the language is written right to left.
constexpr unsigned propRightToLeft = 1;

GLYPHERY_API unsigned short GetId(const char* name);
// The name is written in code page 1251 first; a character without a byte there raises the
// internal error.
GLYPHERY_API unsigned short GetId(const char16_t* name);
GLYPHERY_API bool IsValidName(const char* name);
// A name that code page 1251 cannot write answers false.
GLYPHERY_API bool IsValidName(const char16_t* name);
GLYPHERY_API bool IsValidId(unsigned short id);
// The library's own languages (primary 0x200..0x3FF) and variants (sublanguage 0x20..0x3F).
GLYPHERY_API bool IsUserDefined(unsigned short id);
// Empties ids, then appends every identifier in the table's enumeration order.
GLYPHERY_API void GetValidIds(Korv::CArray<unsigned short, Korv::CurrentMemoryManager>& ids);

GLYPHERY_API Korv::CString GetName(unsigned short id);
GLYPHERY_API Korv::CUnicodeString GetNameW(unsigned short id);
// The text of the message "MSG_LOCALE_..." of the language.
GLYPHERY_API Korv::CUnicodeString GetDisplayName(unsigned short id);
// The default variant: the identifier with sublanguage 1.
GLYPHERY_API unsigned short GetPrimaryLanguage(unsigned short id);
GLYPHERY_API unsigned GetProperties(unsigned short id);
// The language's code page of the type (0 Windows, 1 MS-DOS, 2 Macintosh, 3 ISO, 4 other), 0 for
// none; a type outside 0..4 raises the internal error.
GLYPHERY_API unsigned GetCodePage(unsigned short id, TCodePageType type);
// The same, but 0 for a page of more than one byte per character.
GLYPHERY_API unsigned GetCodePageSB(unsigned short id, TCodePageType type);

// The identifier of an ISO code in any case, 0 when unknown; with cutToPrimary a code without
// '-' gives the neutral identifier (primary part only).
GLYPHERY_API unsigned short GetIdFromIso(const Korv::CString& code, bool cutToPrimary);
GLYPHERY_API unsigned short GetIdFromIso(const Korv::CUnicodeString& code, bool cutToPrimary);
// The ISO code (withRegion: the code with region). A neutral identifier needs withRegion and
// answers the part before the first '-'.
GLYPHERY_API Korv::CString GetIsoFromId(unsigned short id, bool withRegion);
GLYPHERY_API Korv::CUnicodeString GetIsoFromIdW(unsigned short id, bool withRegion);

GLYPHERY_API unsigned long GetLCID(unsigned short id);
GLYPHERY_API unsigned long GetLCID(const char* name);
GLYPHERY_API unsigned long GetLCID(const char16_t* name);
// The LCID's language when it is known, else 0; the LCID 0xFFFFFFFF raises the internal error.
GLYPHERY_API unsigned short GetIdFromLCID(unsigned long lcid);
// A known language for any LCID: itself, its default variant, or the best match of its code pages.
GLYPHERY_API unsigned short GetNearestFromLCID(unsigned long lcid);
// The language that best matches a Windows and an MS-DOS code page (0: not given).
GLYPHERY_API unsigned short GetNearestFromCodePages(unsigned windowsCodePage, unsigned dosCodePage);
GLYPHERY_API unsigned short GetThreadLanguage();
GLYPHERY_API unsigned short GetUserDefaultLanguage();
GLYPHERY_API unsigned short GetSystemDefaultLanguage();

// The language's sets, shared between languages; valid while the library is loaded.
GLYPHERY_API const Korv::CUnicodeSet& GetAlphabet(unsigned short id);
GLYPHERY_API const Korv::CUnicodeSet& GetPrefixes(unsigned short id);
GLYPHERY_API const Korv::CUnicodeSet& GetSuffixes(unsigned short id);
GLYPHERY_API const Korv::CUnicodeSet& GetInterwordPunctuators(unsigned short id);
GLYPHERY_API const Korv::CUnicodeSet& GetIgnorableSymbols(unsigned short id);
GLYPHERY_API const Korv::CUnicodeSet& GetDigits(unsigned short id);
GLYPHERY_API const Korv::CUnicodeSet& GetNumberPrefixes(unsigned short id);
GLYPHERY_API const Korv::CUnicodeSet& GetNumberSuffixes(unsigned short id);
GLYPHERY_API const Korv::CUnicodeSet& GetNumberSeparators(unsigned short id);

// Adds the English texts of the display names to the message catalogue; nothing when they are
// there already. GetDisplayName calls it.
GLYPHERY_API void AddDisplayNameTexts();
GLYPHERY_API void RemoveDisplayNameTexts();
// Makes the locale layer take its language and code pages from this table: "ru_RU.UTF-8" gives
// 0x0419 with code pages 1251, 866 and 10007.
GLYPHERY_API void InstallLocaleResolver();
GLYPHERY_API void RemoveLocaleResolver();
} // namespace Languages
