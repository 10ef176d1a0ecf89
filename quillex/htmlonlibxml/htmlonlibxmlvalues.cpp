/*
 * Turns HTML and CSS value texts into measures, colours and codes, and back. Most functions wrap a
 * lookup or a nullable type of the Html namespace: set it from one form, test for null where text
 * is read, take the other form out. The length reader does more itself: it tries the accepted
 * forms in a fixed order, using the local number helpers for syntax and range. No state is kept
 * here between calls.
 */
#include "htmlonlibxml/htmlonlibxmlvalues.h"

#include "htmlfilter/htmlnullabletypes.h"

#include <cmath>
#include <limits>

using Korv::CUnicodeString;

namespace HtmlOnLibxml
{
namespace
{
// An optional sign, digits and at most one point, with at least one digit; no spaces, no
// exponent, no locale.
bool ReadNumber(const CUnicodeString& text, double& value)
{
    int digits = 0;
    int points = 0;
    for (int i = 0; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.')
            ++points;
        else if (!((c == u'+' || c == u'-') && i == 0))
            return false;
    }
    // The shape is checked first, so the conversion sees only plain decimals: "-1.5" and ".5"
    // pass, while "+", "." and "1e3" stop here.
    return digits > 0 && points <= 1 && text.Value(value);
}

// The number times scale, truncated toward zero, when it fits a measure's value.
bool ToMeasureValue(double number, double scale, int& value)
{
    const double v = std::trunc(number * scale);
    // Written as a negated range test so that NaN fails too; the cast below would be undefined for
    // a value that int cannot hold.
    if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()))
        return false;
    value = static_cast<int>(v);
    return true;
}

bool ReadInteger(const CUnicodeString& text, int& value)
{
    return !text.IsEmpty() && text.Value(value, 10);
}
} // namespace

bool ParseCssLength(const CUnicodeString& text, Text::measure& out)
{
    if (text.IsEmpty())
        return false;
    int n = 0;
    if (Html::FindFontSizeKeyword(text, n))
    {
        out = {Text::unitFontSizeStep, n};
        return true;
    }
    // Must come before the bare number case: "3" is font size 3, while "8" falls through and
    // becomes 8 pixels.
    if (ReadInteger(text, n) && n >= 1 && n <= 7)
    {
        out = {Text::unitFontSizeStep, n};
        return true;
    }
    if (text.Last() == u'%' && ReadInteger(text.Left(text.Length() - 1), n))
    {
        out = {Text::unitPercent, n};
        return true;
    }
    double number = 0;
    if (ReadNumber(text, number))
    {
        // A bare number too large for int fails here; no later form is tried.
        if (!ToMeasureValue(number, 1, n))
            return false;
        out = {Text::unitPixel, n};
        return true;
    }
    // The shortest text left is one digit and a two-letter unit.
    if (text.Length() < 3)
        return false;
    int unit = 0;
    if (!Html::FindLengthUnit(text.Right(2), unit) || !ReadNumber(text.Left(text.Length() - 2), number))
        return false;
    // These units are a thousandth of the written one, so decimals survive truncation: "2.5mm"
    // gives 2500, but "2.5px" gives 2.
    const bool thousandths =
        unit == Text::unitMicrometre || unit == Text::unitThousandthInch || unit == Text::unitThousandthCm;
    if (!ToMeasureValue(number, thousandths ? 1000 : 1, n))
        return false;
    out = {unit, n};
    return true;
}

bool ParseCssColor(const CUnicodeString& text, COLORREF& out)
{
    Html::CNullableColor color;
    color.SetFromText(text);
    if (color.IsNull())
        return false;
    out = color.GetValue();
    return true;
}

bool ParseRgbColor(const CUnicodeString& text, COLORREF& out)
{
    COLORREF color = 0;
    const bool ok = Html::ParseRgbFunction(text, color);
    out = ok ? color : 0;
    return ok;
}

bool FindCssColorName(const CUnicodeString& text, COLORREF& out)
{
    return Html::FindNamedColor(text, out);
}

bool ColorToCss(const COLORREF& color, CUnicodeString& out)
{
    Html::CNullableColor value;
    value.SetValue(color);
    out = value.ToText();
    return true;
}

bool MeasureToCss(const Text::measure& measure, CUnicodeString& out)
{
    if (measure.Unit == Text::unitNone)
    {
        out.Empty();
        return false;
    }
    // A font size outside the seven keywords (a document can hold one) writes nothing.
    if (measure.Unit == Text::unitFontSizeStep && (measure.Value < 1 || measure.Value > 7))
        return !out.IsEmpty();
    Html::CNullableLength length;
    length.SetValue(measure);
    const CUnicodeString text = length.ToText();
    if (!text.IsEmpty())
        out = text;
    // Reports on the text now in out, not on this conversion: if out came in as "12px" and the
    // measure has no CSS form, the old text stays and the result is true.
    return !out.IsEmpty();
}

bool ParseTableFrame(const CUnicodeString& text, int& code)
{
    Html::CNullableTableFrame frame;
    frame.SetFromText(text);
    if (frame.IsNull())
        return false;
    code = frame.GetValue();
    return true;
}

bool ParseTableRules(const CUnicodeString& text, int& code)
{
    Html::CNullableTableRules rules;
    rules.SetFromText(text);
    if (rules.IsNull())
        return false;
    code = rules.GetValue();
    return true;
}

CUnicodeString GetListTypeText(const int& code)
{
    return Html::GetListTypeName(code);
}

bool FindBorderStyleCode(const CUnicodeString& name, int& code)
{
    // Where several codes share a name, a code turned into its name and back can come out as a
    // different code.
    Html::CNullableBorderStyle style;
    style.SetFromText(name);
    if (style.IsNull())
        return false;
    code = style.GetValue();
    return true;
}

CUnicodeString GetBorderStyleName(int code)
{
    Html::CNullableBorderStyle style;
    style.SetValue(code);
    return style.ToText();
}
} // namespace HtmlOnLibxml
