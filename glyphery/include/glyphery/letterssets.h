// Constant character sets: the general categories of the character database (version 5.2,
// U+0000..U+FFFF), sets derived from them and a few of the library's own; and the letter sets by
// case (version 5.1) and the digits. They are built while the library loads and never change.
#pragma once

#include <glyphery/base.h>
#include <glyphery/symbolkinds.h>

#include <korv/unicodeset.h>

namespace LettersSets
{
GLYPHERY_API extern const Korv::CUnicodeSet ControlCharacters;
GLYPHERY_API extern const Korv::CUnicodeSet FormatCharacters;
GLYPHERY_API extern const Korv::CUnicodeSet PrivateUseCharacters;
GLYPHERY_API extern const Korv::CUnicodeSet SurrogateCharacters;
GLYPHERY_API extern const Korv::CUnicodeSet UppercaseLetters;
GLYPHERY_API extern const Korv::CUnicodeSet LowercaseLetters;
GLYPHERY_API extern const Korv::CUnicodeSet TitlecaseLetters;
GLYPHERY_API extern const Korv::CUnicodeSet ModifierLetters;
GLYPHERY_API extern const Korv::CUnicodeSet OtherLetters;
GLYPHERY_API extern const Korv::CUnicodeSet NonSpacingMarks;
GLYPHERY_API extern const Korv::CUnicodeSet SpacingCombiningMarks;
GLYPHERY_API extern const Korv::CUnicodeSet EnclosingMarks;
GLYPHERY_API extern const Korv::CUnicodeSet DecimalNumerals;
GLYPHERY_API extern const Korv::CUnicodeSet LetterNumerals;
GLYPHERY_API extern const Korv::CUnicodeSet OtherNumerals;
GLYPHERY_API extern const Korv::CUnicodeSet ConnectorPunctuationMarks;
GLYPHERY_API extern const Korv::CUnicodeSet DashPunctuationMarks;
GLYPHERY_API extern const Korv::CUnicodeSet OpenPunctuationMarks;
GLYPHERY_API extern const Korv::CUnicodeSet ClosePunctuationMarks;
GLYPHERY_API extern const Korv::CUnicodeSet InitialQuotePunctuationMarks;
GLYPHERY_API extern const Korv::CUnicodeSet FinalQuotePunctuationMarks;
GLYPHERY_API extern const Korv::CUnicodeSet OtherPunctuationMarks;
GLYPHERY_API extern const Korv::CUnicodeSet MathSymbols;
GLYPHERY_API extern const Korv::CUnicodeSet CurrencySymbols;
GLYPHERY_API extern const Korv::CUnicodeSet ModifierSymbols;
GLYPHERY_API extern const Korv::CUnicodeSet OtherSymbols;
GLYPHERY_API extern const Korv::CUnicodeSet SpaceSeparators;
GLYPHERY_API extern const Korv::CUnicodeSet LineSeparators;
GLYPHERY_API extern const Korv::CUnicodeSet ParagraphSeparators;

// Every assigned code point of U+0001..U+FFFF (surrogates and private use included), and the others.
GLYPHERY_API extern const Korv::CUnicodeSet AssignedCharacters;
GLYPHERY_API extern const Korv::CUnicodeSet NotAssignedCharacters;
// Assigned characters less controls, format characters, surrogates and separators.
GLYPHERY_API extern const Korv::CUnicodeSet GraphicalCharacters;
// Lu, Ll, Lt and Lo (modifier letters are not letters here).
GLYPHERY_API extern const Korv::CUnicodeSet Letters;
GLYPHERY_API extern const Korv::CUnicodeSet Marks;
// U+0001..U+FFFF less Lu, Ll and Lt.
GLYPHERY_API extern const Korv::CUnicodeSet UndefinedCaseCharacters;

GLYPHERY_API extern const Korv::CUnicodeSet ArabicVowels;
GLYPHERY_API extern const Korv::CUnicodeSet Vowels;
GLYPHERY_API extern const Korv::CUnicodeSet TypographicLigatures;
// Punctuation that ends a word without being part of it, and the apostrophe-like accents.
GLYPHERY_API extern const Korv::CUnicodeSet SoftWordSeparators;
GLYPHERY_API extern const Korv::CUnicodeSet Accents;
} // namespace LettersSets

namespace Unicode
{
// All letters of the case classes: Lu, Ll, Lt, Lo, most Lm of version 5.1, the letter numerals,
// the Thai vowel signs and the library's private-use letters.
GLYPHERY_API const Korv::CUnicodeSet& GetLetters();
// 1 lowercase, 2 uppercase, 3 titlecase letters; any other value the set of all letters.
GLYPHERY_API const Korv::CUnicodeSet& GetLettersWithCase(TSymbolCase symbolCase);
// The digits of every language together.
GLYPHERY_API const Korv::CUnicodeSet& GetDigits();
} // namespace Unicode
