// Variants of letters: accents that a language treats as optional, compound letters, Arabic vowel
// marks, typographic ligatures and the canonical order of combining marks.
//
// The per-character functions answer constant zero-terminated strings of the library (the
// character itself when the table has no entry). A language that is not in the library's table is
// the internal error.
#pragma once

#include <glyphery/base.h>

#include <korv/string.h>

namespace Unicode
{
// The letter without the accents its language treats as optional (É gives E in French).
GLYPHERY_API const char16_t* DropOptionalAccent(char16_t letter, unsigned short language);
// The first character of each table string; a count of 0 or less writes nothing.
GLYPHERY_API void DropOptionalAccents(const char16_t* src, char16_t* dst, int count, unsigned short language);
GLYPHERY_API Korv::CUnicodeString DropOptionalAccents(const Korv::CUnicodeString& text,
                                                      unsigned short language);
// The base letter followed by the letters that reduce to it.
GLYPHERY_API const char16_t* GetLettersWithOptionalAccents(char16_t letter, unsigned short language);

// The letters a compound letter is written with (ü gives ue in German).
GLYPHERY_API const char16_t* ExpandCompoundLetter(char16_t letter, unsigned short language);
GLYPHERY_API Korv::CUnicodeString ExpandCompoundLetters(const Korv::CUnicodeString& text,
                                                        unsigned short language);
// ExpandCompoundLetters, then the Arabic vowel marks U+064B..U+0652 removed.
GLYPHERY_API Korv::CUnicodeString DropOptionalVowels(const Korv::CUnicodeString& text,
                                                     unsigned short language);

// The compatibility decomposition, one level, of a typographic ligature (U+FB00 gives ff).
GLYPHERY_API const char16_t* ExpandTypographicLigature(char16_t c);
GLYPHERY_API Korv::CUnicodeString ExpandTypographicLigatures(const Korv::CUnicodeString& text);

// Every run of characters of non-zero canonical combining class (version 5.2) sorted stably by
// class; characters of class 0 stay where they are.
GLYPHERY_API Korv::CUnicodeString MakeCanonicalOrder(const Korv::CUnicodeString& text);
} // namespace Unicode
