// Case conversion by language and position, case classes and case-insensitive comparison.
#include <glyphery/case.h>
#include <glyphery/lettervariants.h>

#include "casedata.h"
#include "casetables.h"

#include <algorithm>

namespace Unicode
{
namespace
{
using Glyphery::CCaseTables;
using Glyphery::Lookup;

// The result indexes the four-element arrays Upper and Lower, and a cast can put any int into the
// enumeration, so a value outside 0..3 is the internal error here and never reaches the arrays.
int CheckedPosition(TSymbolPosition position)
{
    if (position < 0 || position > 3)
        KORV_INTERNAL_ERROR();
    return position;
}

// The position of character i of a run of count: the first keeps only the first-letter bit, the
// last only the last-letter bit, a single character both.
int PositionAt(int i, int count, int position)
{
    // spFirst and spLast are the bits 1 and 2, so spSingle (3) says that both ends of the run are
    // ends of the word. With position 3 and count 3 the characters get 1, 0 and 2. With position 1
    // the last of three gets 1 & 2 = 0, the middle position, because the word goes on after the
    // run.
    return position & ((i == 0 ? spFirst : 0) | (i == count - 1 ? spLast : 0));
}

// Keeps a conversion at one unit for one unit: c comes back unchanged when its mapping is empty or
// longer than one unit. The buffer versions rely on this to write exactly count units.
char16_t SingleOr(const char16_t* text, char16_t c)
{
    return text[0] != 0 && text[1] == 0 ? text[0] : c;
}

// Null pointers are accepted for an empty run only.
void CheckRun(const void* src, const void* dst, int count)
{
    if (count < 0 || (count > 0 && (!src || !dst)))
        KORV_INTERNAL_ERROR();
}
} // namespace

const char16_t* MakeUpper(char16_t c, unsigned short language, TSymbolPosition position)
{
    const int p = CheckedPosition(position);
    return Lookup(Glyphery::CaseTablesFor(language).Upper[p], c);
}

const char16_t* MakeLower(char16_t c, unsigned short language, TSymbolPosition position)
{
    const int p = CheckedPosition(position);
    return Lookup(Glyphery::CaseTablesFor(language).Lower[p], c);
}

Korv::CUnicodeString MakeUpper(const Korv::CUnicodeString& word, unsigned short language,
                               TSymbolPosition position)
{
    const int p = CheckedPosition(position);
    const CCaseTables& tables = Glyphery::CaseTablesFor(language);
    const int count = word.Length();
    // The whole text of each mapping is handed on, without the one-unit limit that SingleOr sets
    // in ConvertToUpperCase.
    return Glyphery::MapCharacters(word, [&](int i, char16_t c)
                                   { return Lookup(tables.Upper[PositionAt(i, count, p)], c); });
}

Korv::CUnicodeString MakeLower(const Korv::CUnicodeString& word, unsigned short language,
                               TSymbolPosition position)
{
    const int p = CheckedPosition(position);
    const CCaseTables& tables = Glyphery::CaseTablesFor(language);
    const int wordPosition = word.Length() == 1 ? p : spMiddle;
    return Glyphery::MapCharacters(word,
                                   [&](int, char16_t c) { return Lookup(tables.Lower[wordPosition], c); });
}

char16_t ConvertToUpperCase(char16_t c, unsigned short language, TSymbolPosition position)
{
    return SingleOr(MakeUpper(c, language, position), c);
}

char16_t ConvertToLowerCase(char16_t c, unsigned short language, TSymbolPosition position)
{
    return SingleOr(MakeLower(c, language, position), c);
}

void ConvertToUpperCase(const char16_t* src, char16_t* dst, int count, unsigned short language,
                        TSymbolPosition position)
{
    CheckRun(src, dst, count);
    const int p = CheckedPosition(position);
    const CCaseTables& tables = Glyphery::CaseTablesFor(language);
    // src[i] is read before dst[i] is written and no other element is touched, so src and dst may
    // be the same buffer.
    for (int i = 0; i < count; ++i)
        dst[i] = SingleOr(Lookup(tables.Upper[PositionAt(i, count, p)], src[i]), src[i]);
}

void ConvertToLowerCase(const char16_t* src, char16_t* dst, int count, unsigned short language,
                        TSymbolPosition position)
{
    CheckRun(src, dst, count);
    const int p = CheckedPosition(position);
    const CCaseTables& tables = Glyphery::CaseTablesFor(language);
    for (int i = 0; i < count; ++i)
        dst[i] = SingleOr(Lookup(tables.Lower[PositionAt(i, count, p)], src[i]), src[i]);
}

void ConvertToLowerCase(const char16_t* src, char16_t* dst, TSymbolCase* cases, int count,
                        unsigned short language, TSymbolPosition position)
{
    CheckRun(src, dst, count);
    if (count > 0 && !cases)
        KORV_INTERNAL_ERROR();
    const int p = CheckedPosition(position);
    const CCaseTables& tables = Glyphery::CaseTablesFor(language);
    for (int i = 0; i < count; ++i)
    {
        const char16_t c = src[i];
        // The class recorded is that of the character before conversion and does not depend on the
        // language. Characters without case and lower-case letters are copied without a table
        // lookup, so a language's own entries act on upper and title case only.
        cases[i] = GetSymbolCase(c);
        dst[i] = cases[i] == scUndefined || cases[i] == scLower
                     ? c
                     : SingleOr(Lookup(tables.Lower[PositionAt(i, count, p)], c), c);
    }
}

TSymbolCase GetSymbolCase(char16_t c)
{
    const auto& starts = Glyphery::caseClassRuns.Starts;
    // upper_bound finds the first run that starts after c, and the one before it holds c. The
    // first run has to start at U+0000, or a smaller c would give the index -1.
    const auto run = std::upper_bound(starts.begin(), starts.end(), c) - starts.begin() - 1;
    return static_cast<TSymbolCase>(Glyphery::caseClassRuns.Classes[run]);
}

bool AreCaseInsensitiveEqual(char16_t a, char16_t b, unsigned short language, TSymbolPosition position)
{
    if (a == 0 || b == 0)
        KORV_INTERNAL_ERROR();
    const char16_t upperA = ConvertToUpperCase(a, language, position);
    // Characters are equal when they are identical or their one-unit upper-case forms agree in
    // this language and position.
    return a == b || upperA == ConvertToUpperCase(b, language, position);
}

bool AreCaseInsensitiveEqual(const char16_t* a, const char16_t* b, unsigned short language)
{
    if (!a || !b)
        KORV_INTERNAL_ERROR();
    const CCaseTables& tables = Glyphery::CaseTablesFor(language);
    int i = 0;
    for (; a[i] != 0 && b[i] != 0; ++i)
    {
        if (a[i] == b[i])
            continue;
        // The last-letter bit is set only where both strings end together; if just one ends, the
        // lengths differ and the answer is false anyway. For "ab" and "aB" the differing pair at i
        // = 1 gets position 2. Reading element i + 1 stays in bounds because element i is not the
        // terminator.
        const int position = (i == 0 ? spFirst : 0) | (a[i + 1] == 0 && b[i + 1] == 0 ? spLast : 0);
        if (SingleOr(Lookup(tables.Upper[position], a[i]), a[i]) !=
            SingleOr(Lookup(tables.Upper[position], b[i]), b[i]))
            return false;
    }
    // The loop stops at the end of the shorter string, so a mere prefix is not equal.
    return a[i] == 0 && b[i] == 0;
}

Korv::CUnicodeString ConvertLetter(char16_t letter, unsigned short language, unsigned long flags,
                                   TSymbolPosition position)
{
    Korv::CUnicodeString result = Korv::CUnicodeString::FromChar(letter);
    if (flags & clMakeUpper)
        result = MakeUpper(result, language, position);
    if (flags & clMakeLower)
        result = MakeLower(result, language, position);
    if (flags & clExpandCompound)
        result = Korv::CUnicodeString(ExpandCompoundLetter(letter, language));
    // Works on the result of the steps before it, so it has to stay last.
    if (flags & clDropOptionalAccents)
        result = DropOptionalAccents(result, language);
    return result;
}

char16_t SimpleToUpper(char16_t c)
{
    // The middle position leaves out the entry for the end of a word: in SimpleToLower a capital
    // sigma is looked up in the generated table alone and does not take the final form from
    // finalSigma.
    return SingleOr(Lookup(Glyphery::DefaultCaseTables().Upper[spMiddle], c), c);
}

char16_t SimpleToLower(char16_t c)
{
    return SingleOr(Lookup(Glyphery::DefaultCaseTables().Lower[spMiddle], c), c);
}
} // namespace Unicode
