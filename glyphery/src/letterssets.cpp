// The letter sets: rebuilt while the library loads from their packed images, or from names
// strings; then never changed.
#include <glyphery/letterssets.h>
#include <glyphery/packedset.h>

#include "letterssetsdata.h"
#include "namesparser.h"

#include <cstring>

namespace Glyphery
{
namespace
{
Korv::CUnicodeSet LoadNamed(const CPackedLetterSet* sets, int count, const unsigned char* blob, const char* name)
{
    for (int i = 0; i < count; ++i)
        if (std::strcmp(sets[i].Name, name) == 0)
        {
            Korv::CUnicodeSet set;
            Unicode::LoadPackedSet(set, blob + sets[i].Offset, sets[i].Length);
            return set;
        }
    KORV_INTERNAL_ERROR();
}

Korv::CUnicodeSet FromDatabase(const char* name)
{
    return LoadNamed(packedLetterSets, packedLetterSetCount, letterSetsPacked, name);
}

Korv::CUnicodeSet OwnSet(const char* name) { return LoadNamed(ownPackedLetterSets, ownPackedLetterSetCount, ownLetterSetsPacked, name); }

Korv::CUnicodeSet FromNames(const char* names) { return Korv::CUnicodeSet(ParseNames(names, true)); }
} // namespace
} // namespace Glyphery

namespace LettersSets
{
using Glyphery::FromDatabase;

const Korv::CUnicodeSet ControlCharacters = FromDatabase("ControlCharacters");
const Korv::CUnicodeSet FormatCharacters = FromDatabase("FormatCharacters");
const Korv::CUnicodeSet PrivateUseCharacters = FromDatabase("PrivateUseCharacters");
const Korv::CUnicodeSet SurrogateCharacters = FromDatabase("SurrogateCharacters");
const Korv::CUnicodeSet UppercaseLetters = FromDatabase("UppercaseLetters");
const Korv::CUnicodeSet LowercaseLetters = FromDatabase("LowercaseLetters");
const Korv::CUnicodeSet TitlecaseLetters = FromDatabase("TitlecaseLetters");
const Korv::CUnicodeSet ModifierLetters = FromDatabase("ModifierLetters");
const Korv::CUnicodeSet OtherLetters = FromDatabase("OtherLetters");
const Korv::CUnicodeSet NonSpacingMarks = FromDatabase("NonSpacingMarks");
const Korv::CUnicodeSet SpacingCombiningMarks = FromDatabase("SpacingCombiningMarks");
const Korv::CUnicodeSet EnclosingMarks = FromDatabase("EnclosingMarks");
const Korv::CUnicodeSet DecimalNumerals = FromDatabase("DecimalNumerals");
const Korv::CUnicodeSet LetterNumerals = FromDatabase("LetterNumerals");
const Korv::CUnicodeSet OtherNumerals = FromDatabase("OtherNumerals");
const Korv::CUnicodeSet ConnectorPunctuationMarks = FromDatabase("ConnectorPunctuationMarks");
const Korv::CUnicodeSet DashPunctuationMarks = FromDatabase("DashPunctuationMarks");
const Korv::CUnicodeSet OpenPunctuationMarks = FromDatabase("OpenPunctuationMarks");
const Korv::CUnicodeSet ClosePunctuationMarks = FromDatabase("ClosePunctuationMarks");
const Korv::CUnicodeSet InitialQuotePunctuationMarks = FromDatabase("InitialQuotePunctuationMarks");
const Korv::CUnicodeSet FinalQuotePunctuationMarks = FromDatabase("FinalQuotePunctuationMarks");
const Korv::CUnicodeSet OtherPunctuationMarks = FromDatabase("OtherPunctuationMarks");
const Korv::CUnicodeSet MathSymbols = FromDatabase("MathSymbols");
const Korv::CUnicodeSet CurrencySymbols = FromDatabase("CurrencySymbols");
const Korv::CUnicodeSet ModifierSymbols = FromDatabase("ModifierSymbols");
const Korv::CUnicodeSet OtherSymbols = FromDatabase("OtherSymbols");
const Korv::CUnicodeSet SpaceSeparators = FromDatabase("SpaceSeparators");
const Korv::CUnicodeSet LineSeparators = FromDatabase("LineSeparators");
const Korv::CUnicodeSet ParagraphSeparators = FromDatabase("ParagraphSeparators");
const Korv::CUnicodeSet AssignedCharacters = FromDatabase("AssignedCharacters");
const Korv::CUnicodeSet NotAssignedCharacters = FromDatabase("NotAssignedCharacters");
const Korv::CUnicodeSet GraphicalCharacters = FromDatabase("GraphicalCharacters");
const Korv::CUnicodeSet Letters = FromDatabase("Letters");
const Korv::CUnicodeSet Marks = FromDatabase("Marks");
const Korv::CUnicodeSet UndefinedCaseCharacters = FromDatabase("UndefinedCaseCharacters");
const Korv::CUnicodeSet ArabicVowels = Glyphery::OwnSet("ArabicVowels");
const Korv::CUnicodeSet Vowels = Glyphery::OwnSet("Vowels");
const Korv::CUnicodeSet TypographicLigatures = Glyphery::OwnSet("TypographicLigatures");
const Korv::CUnicodeSet SoftWordSeparators = Glyphery::FromNames(Glyphery::softWordSeparatorsNames);
const Korv::CUnicodeSet Accents = Glyphery::FromNames(Glyphery::accentsNames);
} // namespace LettersSets

namespace Unicode
{
namespace
{
// The letter sets of the case classes, built on first use.
struct CCaseSets
{
    Korv::CUnicodeSet Upper = Glyphery::FromDatabase("CaseUppercase");
    Korv::CUnicodeSet Lower = Glyphery::FromDatabase("CaseLowercase");
    Korv::CUnicodeSet Title = Glyphery::FromDatabase("CaseTitlecase");
    Korv::CUnicodeSet All = Glyphery::FromDatabase("CaseAllLetters");
};

const CCaseSets& CaseSets()
{
    static const CCaseSets sets;
    return sets;
}
} // namespace

const Korv::CUnicodeSet& GetLetters() { return CaseSets().All; }

const Korv::CUnicodeSet& GetLettersWithCase(TSymbolCase symbolCase)
{
    switch (symbolCase)
    {
    case scLower:
        return CaseSets().Lower;
    case scUpper:
        return CaseSets().Upper;
    case scTitle:
        return CaseSets().Title;
    default:
        return CaseSets().All;
    }
}
} // namespace Unicode
