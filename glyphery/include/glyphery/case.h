// Upper and lower case by language and by the letter's place in its word, case classes and
// case-insensitive comparison.
//
// Each language has eight case tables, an upper and a lower one for each TSymbolPosition. A table
// maps a character to a constant zero-terminated string of the library (the character itself when
// it has no entry; U+0000 gives the empty string). In a run of characters the first is taken with
// the position less its last bit, the last with the position less its first bit and the ones
// between with spMiddle; a single character keeps the position.
//
// A language that is not in the library's table, and a position outside 0..3, raise the internal
// error.
#pragma once

#include <glyphery/base.h>
#include <glyphery/symbolkinds.h>

#include <korv/string.h>

namespace Unicode
{
GLYPHERY_API const char16_t* MakeUpper(char16_t c, unsigned short language, TSymbolPosition position);
GLYPHERY_API const char16_t* MakeLower(char16_t c, unsigned short language, TSymbolPosition position);
// The concatenated table strings (straße gives STRASSE).
GLYPHERY_API Korv::CUnicodeString MakeUpper(const Korv::CUnicodeString& word, unsigned short language,
                                            TSymbolPosition position);
// A single character is lowered for the position, a longer word character by character with
// spMiddle, so a final sigma stays U+03C3 here.
GLYPHERY_API Korv::CUnicodeString MakeLower(const Korv::CUnicodeString& word, unsigned short language,
                                            TSymbolPosition position);

// The table string when it is one character, else c.
GLYPHERY_API char16_t ConvertToUpperCase(char16_t c, unsigned short language, TSymbolPosition position);
GLYPHERY_API char16_t ConvertToLowerCase(char16_t c, unsigned short language, TSymbolPosition position);
// One character for one over count characters; a character whose table string is not one
// character is copied unchanged. A negative count or a null pointer with a count is the internal
// error.
GLYPHERY_API void ConvertToUpperCase(const char16_t* src, char16_t* dst, int count, unsigned short language,
                                     TSymbolPosition position);
GLYPHERY_API void ConvertToLowerCase(const char16_t* src, char16_t* dst, int count, unsigned short language,
                                     TSymbolPosition position);
// Also stores each character's case class in cases; only upper and title case letters are lowered.
GLYPHERY_API void ConvertToLowerCase(const char16_t* src, char16_t* dst, TSymbolCase* cases, int count,
                                     unsigned short language, TSymbolPosition position);

// Lu, Ll and Lt of the character database (version 5.1), and the library's own letters
// U+E012..U+E015.
GLYPHERY_API TSymbolCase GetSymbolCase(char16_t c);

// Equal, or equal in upper case. A character 0 is the internal error.
GLYPHERY_API bool AreCaseInsensitiveEqual(char16_t a, char16_t b, unsigned short language,
                                          TSymbolPosition position);
// Two zero-terminated strings, each pair of characters in upper case for its place in the words.
GLYPHERY_API bool AreCaseInsensitiveEqual(const char16_t* a, const char16_t* b, unsigned short language);

// Flags of ConvertLetter, applied in this order.
enum : unsigned long
{
    clMakeUpper = 1,
    clMakeLower = 2,
    clExpandCompound = 8, // from the letter passed in, dropping the case changes before it
    clDropOptionalAccents = 4,
};
GLYPHERY_API Korv::CUnicodeString ConvertLetter(char16_t letter, unsigned short language, unsigned long flags,
                                                TSymbolPosition position);

// Locale-free simple case mapping of one character (the default tables, one character for one),
// for the base library's string operations.
GLYPHERY_API char16_t SimpleToUpper(char16_t c);
GLYPHERY_API char16_t SimpleToLower(char16_t c);
} // namespace Unicode
