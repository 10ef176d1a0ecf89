// The generated language table, its indexes and the definitions of the per-language sets.
#pragma once

#include <cstdint>

namespace Glyphery
{
struct CLanguageRecord
{
    std::uint16_t Id;
    const char* Name;
    const char16_t* DisplayNameId;
    const char16_t* DisplayText; // English text of the display name
    const char* IsoCode;
    const char* IsoRegionCode;
    unsigned CodePageIds[5];
    unsigned Properties;
    // Set numbers (in languageSetDefinitions) of the nine roles: alphabet, prefixes, suffixes,
    // interword punctuators, ignorable symbols, digits, number prefixes, suffixes, separators.
    std::uint8_t Sets[9];
};

struct CLanguageKey
{
    const char* Key;
    std::uint16_t Id;
};

extern const char* const languageSetDefinitions[];
extern const int languageSetCount;
extern const int languageAlphabetCount;
extern const int languageDigitSets[];

extern const CLanguageRecord languageRecords[];
extern const int languageRecordCount;
extern const int languageBucketCount;
extern const std::uint16_t languageBucketStarts[];

extern const CLanguageKey languageNames[];
extern const int languageNameCount;
extern const CLanguageKey languageIsoCodes[];
extern const int languageIsoCodeCount;
} // namespace Glyphery
