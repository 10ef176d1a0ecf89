// Which case tables a language uses: the default tables (the simple mappings of the database
// with the library's additions), the Turkish ones with dotted and dotless i, and none at all for
// the language "User".
#include "casetables.h"

#include "casedata.h"
#include "languagekeyed.h"

namespace Glyphery
{
namespace
{
// At the end of a word a capital sigma becomes the final sigma.
constexpr CCharEntry finalSigma[] = {{0x03A3, u"\u03C2"}};
constexpr CCharEntry turkishUpper[] = {{0x0069, u"\u0130"}};
constexpr CCharEntry turkishLower[] = {{0x0049, u"\u0131"}};
constexpr CCharEntry turkishLowerFinal[] = {{0x0049, u"\u0131"}, {0x03A3, u"\u03C2"}};
static_assert(IsSortedTable(turkishLowerFinal));

constexpr CLayeredTable defaultUpper{{}, &caseUpperTable};
constexpr CLayeredTable defaultLower{{}, &caseLowerTable};
constexpr CLayeredTable defaultLowerFinal{finalSigma, &caseLowerTable};

constexpr CCaseTables defaultTables{
    {defaultUpper, defaultUpper, defaultUpper, defaultUpper},
    {defaultLower, defaultLower, defaultLowerFinal, defaultLowerFinal},
};

constexpr CLayeredTable turkishUpperTable{turkishUpper, &caseUpperTable};
constexpr CLayeredTable turkishLowerTable{turkishLower, &caseLowerTable};
constexpr CLayeredTable turkishLowerFinalTable{turkishLowerFinal, &caseLowerTable};

constexpr CCaseTables turkishTables{
    {turkishUpperTable, turkishUpperTable, turkishUpperTable, turkishUpperTable},
    {turkishLowerTable, turkishLowerTable, turkishLowerFinalTable, turkishLowerFinalTable},
};

constexpr CLayeredTable identity{{}, nullptr};
constexpr CCaseTables noCase{{identity, identity, identity, identity},
                             {identity, identity, identity, identity}};

constexpr CLanguageRecord<CCaseTables> caseRecords[] = {
    {0x001F, &turkishTables}, // Turkish, every sublanguage
    {0x042C, &turkishTables}, // Azeri Latin; Azeri Cyrillic keeps the default tables
    {0x0612, &noCase},        // User
};
} // namespace

const CCaseTables& CaseTablesFor(unsigned short language)
{
    return SelectForLanguage<CCaseTables>(caseRecords, defaultTables, language);
}

const CCaseTables& DefaultCaseTables()
{
    return defaultTables;
}
} // namespace Glyphery
