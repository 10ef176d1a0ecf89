#include "general/spreadsheetvalues.h"

#include <korv/time.h>

namespace Quillex
{
namespace
{
// The largest serial day the format code is trusted on (the year 3898).
constexpr double largestSerialDate = 730000;

Korv::CUnicodeString PlainNumber(double value)
{
    Korv::CUnicodeString text = Korv::UnicodeStr(value);
    if (text.EndsWith(u"."))
        text.Delete(text.Length() - 1);
    return text;
}

Korv::CUnicodeString PatternOfBuiltInFormat(int id)
{
    if (id >= 14 && id <= 17)
        return u"%x";
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return u"%X";
    if (id == 22)
        return u"%c";
    return {};
}

Korv::CUnicodeString PatternOfFormatCode(Korv::CUnicodeString code)
{
    // The letters of these colour names are no date or time parts.
    code.Replace(u"Red", u"");
    code.Replace(u"Cyan", u"");
    const bool date = code.Find(u'd') >= 0 || code.Find(u'y') >= 0;
    const bool time = code.Find(u'h') >= 0 || code.Find(u's') >= 0;
    if (date && time)
        return u"%c";
    if (date)
        return u"%x";
    if (time)
        return u"%X";
    return {};
}
} // namespace

Korv::CUnicodeString FormatSpreadsheetValue(const CCellNumberFormat& format, double value)
{
    Korv::CUnicodeString pattern;
    if (format.formatCode.IsEmpty())
        pattern = PatternOfBuiltInFormat(format.formatId);
    else if (value >= 0 && value <= largestSerialDate) // false for NaN too
        pattern = PatternOfFormatCode(format.formatCode);
    if (pattern.IsEmpty())
        return PlainNumber(value);
    return FormatSerialDate(pattern, value, format.dateSystem1904);
}

Korv::CUnicodeString FormatSerialDate(const Korv::CUnicodeString& pattern, double value, bool dateSystem1904)
{
    double oleDate = value;
    if (dateSystem1904)
        oleDate += 1462;
    else if (value < 60) // days before the 1900-02-29 that never was
        oleDate += 1;
    Korv::CTime time;
    if (!Korv::CTime::CreateFromOleDate(oleDate, time))
        return PlainNumber(value);
    // A two-digit year would print 1900 and 2000 alike.
    Korv::CUnicodeString fourDigitYears = pattern;
    fourDigitYears.Replace(u"%x", u"%m/%d/%Y");
    return time.Format(fourDigitYears);
}
} // namespace Quillex
