/*
 * Turns a cell's number into text in the look its number format asks for. GetValueLook settles the
 * look from the format code's letters or, without a code, from the built-in id.
 * FormatSpreadsheetValue then converts the serial day to a time and writes its fields directly,
 * with CTime::Format as the way out for years the direct writer refuses. A value no time can hold
 * comes out as a plain number. Nothing is kept between calls, so a caller with many cells can work
 * out the look once and pass it in.
 */
#include "general/spreadsheetvalues.h"

#include <korv/time.h>

#include <charconv>
#include <cmath>

namespace Quillex
{
namespace
{
// The largest serial day the format code is trusted on (the year 3898).
constexpr double largestSerialDate = 730000;

// A trailing point is cut off, so "5." becomes "5".
Korv::CUnicodeString PlainNumber(double value)
{
    Korv::CUnicodeString text = Korv::UnicodeStr(value);
    if (text.EndsWith(u"."))
        text.Delete(text.Length() - 1);
    return text;
}

CValueLook LookOfBuiltInFormat(int id)
{
    if (id >= 14 && id <= 17)
        return CValueLook::date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return CValueLook::time;
    if (id == 22)
        return CValueLook::dateTime;
    return CValueLook::number;
}

CValueLook LookOfFormatCode(Korv::CUnicodeString code)
{
    // The letters of these colour names are no date or time parts.
    code.Replace(u"Red", u"");
    // Without this the y of "[Cyan]0.00" would make a plain number format a date.
    code.Replace(u"Cyan", u"");
    // The letter m decides nothing, since it stands for months as well as minutes: "mm:ss" is a
    // time through its s, "yyyy-mm" a date through its y.
    const bool date = code.Find(u'd') >= 0 || code.Find(u'y') >= 0;
    const bool time = code.Find(u'h') >= 0 || code.Find(u's') >= 0;
    if (date && time)
        return CValueLook::dateTime;
    if (date)
        return CValueLook::date;
    if (time)
        return CValueLook::time;
    return CValueLook::number;
}

const char16_t* PatternOf(CValueLook look)
{
    switch (look)
    {
    case CValueLook::date:
        return u"%x";
    case CValueLook::time:
        return u"%X";
    case CValueLook::dateTime:
        return u"%c";
    case CValueLook::number:
        break;
    }
    // Reached for the number look, which FormatSpreadsheetValue has dealt with before it asks for
    // a pattern.
    return u"";
}

// The serial day as a time, false when no time can hold it.
bool SerialDateToTime(double value, bool dateSystem1904, Korv::CTime& time)
{
    // OLE day 0 is 1899-12-30. Day 0 of the 1904 system is therefore OLE day 1462, and serial 1 of
    // the 1900 system, 1900-01-01, is OLE day 2. From serial 61, 1900-03-01, the 1900 system and
    // OLE agree.
    double oleDate = value;
    if (dateSystem1904)
        oleDate += 1462;
    else if (value < 60) // days before the 1900-02-29 that never was
        oleDate += 1;
    return Korv::CTime::CreateFromOleDate(oleDate, time);
}

// Collects the digits from the lowest up and writes them back in reverse. The loop body runs at
// least once, so 0 gives a digit too: 0 at width 2 is "00" with zero padding. width is a minimum,
// and value must not be negative, as its remainders would give characters below '0'.
void AppendDigits(Korv::CUnicodeString& text, int value, int width, char16_t pad)
{
    char16_t digits[8];
    int count = 0;
    do
    {
        digits[count++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 8);
    for (int i = count; i < width; ++i)
        text += pad;
    while (count > 0)
        text += digits[--count];
}

// The C locale's text for the look, as strftime writes "%m/%d/%Y", "%X" and "%c"; false for the
// years it writes otherwise than four digits.
bool AppendTime(Korv::CUnicodeString& text, CValueLook look, const Korv::CTime::CFields& f)
{
    static const char16_t* const days[] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    static const char16_t* const months[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                             u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    // Month and weekday index the name tables below. The test comes before the first append, so a
    // refusal leaves text as it was.
    if (f.year < 1000 || f.year > 9999 || f.month < 1 || f.month > 12 || f.dayOfWeek < 0 || f.dayOfWeek > 6)
        return false;
    auto clock = [&] {
        AppendDigits(text, f.hour, 2, u'0');
        text += u':';
        AppendDigits(text, f.minute, 2, u'0');
        text += u':';
        AppendDigits(text, f.second, 2, u'0');
    };
    if (look == CValueLook::date)
    {
        AppendDigits(text, f.month, 2, u'0');
        text += u'/';
        AppendDigits(text, f.day, 2, u'0');
        text += u'/';
        AppendDigits(text, f.year, 4, u'0');
    }
    else if (look == CValueLook::time)
        clock();
    else
    {
        text += days[f.dayOfWeek];
        text += u' ';
        text += months[f.month - 1];
        text += u' ';
        // Padded with a blank, not a zero: "Thu Jan  5 00:00:00 2023".
        AppendDigits(text, f.day, 2, u' ');
        text += u' ';
        clock();
        text += u' ';
        AppendDigits(text, f.year, 4, u'0');
    }
    return true;
}

// As PlainNumber, into the buffer.
void AppendPlainNumber(Korv::CUnicodeString& text, double value)
{
    const double magnitude = std::fabs(value);
    // Negative zero equals 0 and is caught here as well; to_chars would write it as "-0".
    if (std::isnan(value) || std::isinf(value) || value == 0)
    {
        text += PlainNumber(value);
        return;
    }
    char buffer[400];
    // Inside this range the digits are written out, so 1e20 gives a 1 with twenty zeros. Outside
    // it to_chars picks the shorter notation, and 1e30 gives "1e+30". Both forms use the fewest
    // digits that read back as the same double.
    const std::to_chars_result result = magnitude >= 1e-6 && magnitude < 1e21
                                            ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                                            : std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc())
    {
        text += PlainNumber(value);
        return;
    }
    const char* end = result.ptr;
    if (end > buffer && end[-1] == '.')
        --end;
    for (const char* p = buffer; p < end; ++p)
        text += static_cast<char16_t>(static_cast<unsigned char>(*p));
}
} // namespace

CValueLook GetValueLook(const CCellNumberFormat& format)
{
    return format.formatCode.IsEmpty() ? LookOfBuiltInFormat(format.formatId) : LookOfFormatCode(format.formatCode);
}

void FormatSpreadsheetValue(const CCellNumberFormat& format, CValueLook look, double value, Korv::CUnicodeString& text)
{
    text.Empty();
    // A format code's date or time is trusted on serial days only (false for NaN too).
    if (!format.formatCode.IsEmpty() && !(value >= 0 && value <= largestSerialDate))
        look = CValueLook::number;
    // With the code "yyyy-mm-dd", -1 and 800000 end here. A built-in format skips the range test
    // above and depends on the conversion below alone.
    if (look == CValueLook::number)
    {
        AppendPlainNumber(text, value);
        return;
    }
    Korv::CTime time;
    if (!SerialDateToTime(value, format.dateSystem1904, time))
    {
        AppendPlainNumber(text, value);
        return;
    }
    if (!AppendTime(text, look, time.GetFieldsGmt()))
        text = FormatSerialDate(PatternOf(look), value, format.dateSystem1904);
}

Korv::CUnicodeString FormatSpreadsheetValue(const CCellNumberFormat& format, double value)
{
    Korv::CUnicodeString text;
    FormatSpreadsheetValue(format, GetValueLook(format), value, text);
    return text;
}

Korv::CUnicodeString FormatSerialDate(const Korv::CUnicodeString& pattern, double value, bool dateSystem1904)
{
    Korv::CTime time;
    if (!SerialDateToTime(value, dateSystem1904, time))
        return PlainNumber(value);
    // A two-digit year would print 1900 and 2000 alike.
    Korv::CUnicodeString fourDigitYears = pattern;
    fourDigitYears.Replace(u"%x", u"%m/%d/%Y");
    return time.Format(fourDigitYears);
}
} // namespace Quillex
