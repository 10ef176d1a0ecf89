// The per-language character sets: decoded from their definition strings on first use, shared by
// every language that names them, and constant afterwards.
#include <glyphery/letterssets.h>

#include "languagetable.h"
#include "namesparser.h"

#include <korv/base.h>

#include <vector>

namespace Glyphery
{
namespace
{
struct CLanguageSets
{
    std::vector<Korv::CUnicodeSet> Sets;
    Korv::CUnicodeSet AllDigits;

    CLanguageSets()
    {
        Sets.reserve(static_cast<size_t>(languageSetCount));
        for (int i = 0; i < languageSetCount; ++i)
            Sets.emplace_back(ParseNames(languageSetDefinitions[i], true));
        for (int i = 0; i < 5; ++i)
            AllDigits |= Sets[static_cast<size_t>(languageDigitSets[i])];
    }
};

const CLanguageSets& Store()
{
    static const CLanguageSets store;
    return store;
}
} // namespace

const Korv::CUnicodeSet& LanguageSet(int number)
{
    if (number < 0 || number >= languageSetCount)
        KORV_INTERNAL_ERROR();
    return Store().Sets[static_cast<size_t>(number)];
}
} // namespace Glyphery

namespace Unicode
{
const Korv::CUnicodeSet& GetDigits() { return Glyphery::Store().AllDigits; }
} // namespace Unicode
