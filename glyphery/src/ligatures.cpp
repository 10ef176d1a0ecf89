// Typographic ligatures and the canonical order of combining marks.
#include <glyphery/lettervariants.h>

#include "combiningmarks.h"
#include "markdata.h"

namespace Unicode
{
const char16_t* ExpandTypographicLigature(char16_t c)
{
    return Glyphery::LookupString(Glyphery::typographicLigatureTable, c);
}

Korv::CUnicodeString ExpandTypographicLigatures(const Korv::CUnicodeString& text)
{
    return Glyphery::MapCharacters(text, [](int, char16_t c)
                                   { return Glyphery::LookupString(Glyphery::typographicLigatureTable, c); });
}

Korv::CUnicodeString MakeCanonicalOrder(const Korv::CUnicodeString& text)
{
    Korv::CUnicodeString result = text;
    Glyphery::PutInCanonicalOrder(result.Std());
    return result;
}
} // namespace Unicode
