// The English display names of the code pages.
#include "codepagerecords.h"

#include <korv/exception.h>

#include <iterator>

namespace Glyphery
{
namespace
{
// Each row pairs a message key with its text. The key has to match, letter for letter, the one
// that the code page's row in kRecords passes to Korv::CMessage, and the rows stand in the same
// order as there. A key does not foretell its text: MSG_TURKISH_ISO, used by code page 28593,
// reads "Latin 3 (ISO)", while "Turkish (ISO)" belongs to MSG_CODEPAGE_LATIN5_ISO, used by 28599.
// Keys with and without CODEPAGE in them both occur, so copy the key from the record and do not
// build it from a pattern.
constexpr Korv::CMessageText kTexts[] = {
    {u"MSG_US_MSDOS", u"US (MS-DOS)"},
    {u"MSG_CODEPAGE_ARABIC_TRANSPARENT_ASMO", u"Arabic (Transparent ASMO)"},
    {u"MSG_GREEK_737", u"Greek (MS-DOS 737)"},
    {u"MSG_BALTIC_MSDOS", u"Baltic (MS-DOS)"},
    {u"MSG_LATIN_I_MSDOS", u"Western European (MS-DOS)"},
    {u"MSG_SLAVIC_MSDOS", u"Central European (MS-DOS)"},
    {u"MSG_CODEPAGE_CYRILLIC_MSDOS", u"Cyrillic (MS-DOS)"},
    {u"MSG_TURKISH_MSDOS", u"Turkish (MS-DOS)"},
    {u"MSG_CODEPAGE_HEBREW_MSDOS", u"Hebrew (MS-DOS)"},
    {u"MSG_RUSSIAN_MSDOS", u"Russian (MS-DOS)"},
    {u"MSG_GREEK_869", u"Modern Greek (MS-DOS 869)"},
    {u"MSG_CODEPAGE_THAI", u"Thai (Windows)"},
    {u"MSG_CODEPAGE_JAPAN_SJIS", u"Japanese (Shift-JIS)"},
    {u"MSG_CODEPAGE_CHINESE_SIMPL_GB", u"Chinese Simplified (GBK)"},
    {u"MSG_CODEPAGE_KOREAN", u"Korean (Unified Hangul)"},
    {u"MSG_CODEPAGE_CHINESE_TRAD_BIG", u"Chinese Traditional (Big5)"},
    {u"MSG_EASTERN_EUROPEAN", u"Central European (Windows)"},
    {u"MSG_CYRILLIC", u"Cyrillic (Windows)"},
    {u"MSG_LATIN", u"Western European (Windows)"},
    {u"MSG_GREEK", u"Greek (Windows)"},
    {u"MSG_TURKISH", u"Turkish (Windows)"},
    {u"MSG_CODEPAGE_HEBREW", u"Hebrew (Windows)"},
    {u"MSG_CODEPAGE_ARABIC", u"Arabic (Windows)"},
    {u"MSG_BALTIC", u"Baltic (Windows)"},
    {u"MSG_CODEPAGE_VIETNAMESE", u"Vietnamese (Windows)"},
    {u"MSG_CODEPAGE_KOREAN_JOHAB", u"Korean (Johab)"},
    {u"MSG_TATAR", u"Tatar"},
    {u"MSG_TATAR_MSDOS", u"Tatar (MS-DOS)"},
    {u"MSG_CODEPAGE_ARMENIAN", u"Armenian"},
    {u"MSG_CODEPAGE_ARMENIAN_MSDOS", u"Armenian (MS-DOS)"},
    {u"MSG_CODEPAGE_ARMENIAN_MACINTOSH", u"Armenian (Mac)"},
    {u"MSG_CODEPAGE_HINDI", u"Hindi"},
    {u"MSG_CODEPAGE_BASHKIR", u"Bashkir"},
    {u"MSG_CODEPAGE_MATHEMATICAL", u"Mathematical"},
    {u"MSG_CODEPAGE_DIGITS", u"Arabic Digits"},
    {u"MSG_CODEPAGE_TAJIK", u"Tajik"},
    {u"MSG_CODEPAGE_ROMAN_MACINTOSH", u"Western European (Mac)"},
    {u"MSG_CODEPAGE_JAPAN_MAC", u"Japanese (Mac)"},
    {u"MSG_CODEPAGE_CHINESE_TRAD_MAC", u"Chinese Traditional (Mac)"},
    {u"MSG_CODEPAGE_KOREAN_MAC", u"Korean (Mac)"},
    {u"MSG_CODEPAGE_ARABIC_MACINTOSH", u"Arabic (Mac)"},
    {u"MSG_CODEPAGE_HEBREW_MACINTOSH", u"Hebrew (Mac)"},
    {u"MSG_CODEPAGE_GREEK_MACINTOSH", u"Greek (Mac)"},
    {u"MSG_CODEPAGE_CYRILLIC_MACINTOSH", u"Cyrillic (Mac)"},
    {u"MSG_CODEPAGE_CHINESE_SIMPL_MAC", u"Chinese Simplified (Mac)"},
    {u"MSG_CODEPAGE_UKRAINIAN_MACINTOSH", u"Ukrainian (Mac)"},
    {u"MSG_CODEPAGE_THAI_MACINTOSH", u"Thai (Mac)"},
    {u"MSG_CODEPAGE_LATIN2_MACINTOSH", u"Central European (Mac)"},
    {u"MSG_CODEPAGE_ICELANDIC_MACINTOSH", u"Icelandic (Mac)"},
    {u"MSG_CODEPAGE_TURKISH_MACINTOSH", u"Turkish (Mac)"},
    {u"MSG_CODEPAGE_CROATIAN_MACINTOSH", u"Croatian (Mac)"},
    {u"MSG_KOI8", u"Cyrillic (KOI8-R)"},
    {u"MSG_LATIN_ISO", u"Western European (ISO)"},
    {u"MSG_EASTERN_EUROPEAN_ISO", u"Central European (ISO)"},
    {u"MSG_TURKISH_ISO", u"Latin 3 (ISO)"},
    {u"MSG_BALTIC_ISO", u"Baltic (ISO)"},
    {u"MSG_CYRILLIC_ISO", u"Cyrillic (ISO)"},
    {u"MSG_CODEPAGE_ARABIC_ISO", u"Arabic (ISO)"},
    {u"MSG_GREEK_ISO", u"Greek (ISO)"},
    {u"MSG_CODEPAGE_HEBREW_ISO", u"Hebrew (ISO-Visual)"},
    {u"MSG_CODEPAGE_LATIN5_ISO", u"Turkish (ISO)"},
};
// Ties the number of texts to the number of records, so a code page added to one table alone does
// not compile. It checks the count only: a misspelt or repeated key still passes.
static_assert(std::size(kTexts) == codePageCount);
} // namespace

// The table has static storage, so its rows and strings stay in place for as long as the library
// is loaded.
void AddCodePageMessages() { Korv::AddMessageTexts(kTexts, std::size(kTexts)); }

// Passes the same table and count as AddCodePageMessages, so that the two calls cover exactly the
// same rows; keep them in step.
void RemoveCodePageMessages() { Korv::RemoveMessageTexts(kTexts, std::size(kTexts)); }
} // namespace Glyphery
