/*
 * Builds inline CSS and escaped text for the HTML writers out of text formats. The functions that
 * take a whole format write only what its mask defines, so a caller that passes a difference gets
 * just the declarations that differ. Values are spelled by this filter's nullable types unless the
 * caller hands in functions of its own, which lets several writers share one set of declarations.
 * Nothing is kept between calls.
 */
#include "htmlfilter/htmlexportcss.h"

#include "htmlfilter/htmlnullabletypes.h"
#include "htmlfilter/htmlstorages.h"

#include <korv/exception.h>

#include <text/paragraph.h>

namespace Html
{
namespace
{
Korv::CUnicodeString ColorText(std::uint32_t color)
{
    CNullableColor value;
    value.SetValue(color);
    return value.ToText();
}

Korv::CUnicodeString LengthText(const Text::measure& length)
{
    CNullableLength value;
    value.SetValue(length);
    return value.ToText();
}

// Each pair shares one CSS property, vertical-align here and text-decoration below, so its two
// effects are tested together and give a single declaration.
constexpr std::uint32_t cfVerticalPosition = Text::cfSubscript | Text::cfSuperscript;
constexpr std::uint32_t cfDecoration = Text::cfUnderline | Text::cfStrikeThrough;
} // namespace

Korv::CUnicodeString BlockFormatToCss(const Text::CBlockFormat& format)
{
    Korv::CUnicodeString css;
    if (format.Defines(Text::bfBackgroundColor) && format.BackgroundColor != Text::automaticColor)
        AppendStyleDeclaration(css, u"background-color", ColorText(format.BackgroundColor));
    if (format.Defines(Text::bfAlignment))
    {
        CNullableAlignment alignment;
        alignment.SetValue(format.Alignment);
        AppendStyleDeclaration(css, u"text-align", alignment.ToText());
    }
    return css;
}

Korv::CUnicodeString CharFormatToCss(const Text::CCharFormat& difference, const CCssValueTexts& values)
{
    const std::uint32_t mask = difference.Mask;
    // The second test finds effects that are switched on without being defined: with bold alone in
    // the mask, an italic flag raises. A caller has to sort out an empty difference beforehand, as
    // WriteTextRun does.
    if (mask == 0 || (difference.Flags & ~mask & Text::cfEffects) != 0)
        KORV_INTERNAL_ERROR();
    // An effect that is in the mask but not in here was switched off against the inherited format,
    // which is why "normal", "none" and "baseline" are written at all.
    const std::uint32_t on = difference.Flags & mask;
    Korv::CUnicodeString css;
    const auto append = [&css](const char16_t* name, const Korv::CUnicodeString& value) {
        if (!value.IsEmpty())
            AppendStyleDeclaration(css, name, value);
    };
    if (mask & Text::cfFontName)
        append(u"font-family", u"'" + difference.FontName + u"'");
    if ((mask & Text::cfSize) && difference.Size.Unit != Text::unitNone)
        append(u"font-size", values.length(difference.Size));
    if ((mask & Text::cfTextColor) && difference.TextColor != Text::automaticColor)
        append(u"color", values.color(difference.TextColor));
    if ((mask & Text::cfBackgroundColor) && difference.BackgroundColor != Text::automaticColor)
        append(u"background-color", values.color(difference.BackgroundColor));
    if (mask & Text::cfBold)
        append(u"font-weight", on & Text::cfBold ? u"bold" : u"normal");
    if (mask & Text::cfItalic)
        append(u"font-style", on & Text::cfItalic ? u"italic" : u"normal");
    // One value is written, underline before strike-through. With either in the mask and neither
    // on, it is "none".
    if (mask & cfDecoration)
        append(u"text-decoration",
               on & Text::cfUnderline ? u"underline" : on & Text::cfStrikeThrough ? u"line-through" : u"none");
    if (mask & cfVerticalPosition)
        append(u"vertical-align", on & Text::cfSubscript ? u"sub" : on & Text::cfSuperscript ? u"super" : u"baseline");
    if (mask & Text::cfAllCaps)
        append(u"text-transform", on & Text::cfAllCaps ? u"uppercase" : u"none");
    return css;
}

Korv::CUnicodeString CharFormatToCss(const Text::CCharFormat& difference)
{
    return CharFormatToCss(difference, {LengthText, ColorText});
}

Korv::CUnicodeString BorderToCss(const Text::CBorder& border)
{
    // A side that is defined as having no border therefore still gets its declaration from
    // BordersToCss.
    if (border.Style == Text::borderNone)
        return u"none";
    CNullableBorderStyle style;
    style.SetValue(border.Style);
    Korv::CUnicodeString css = LengthText(border.Width) + u" " + style.ToText();
    // Without a colour CSS draws the border in the element's text colour.
    if (border.Color != Text::automaticColor)
        css += u" " + ColorText(border.Color);
    return css;
}

Korv::CUnicodeString BordersToCss(const Text::CBlockFormat& format)
{
    return BordersToCss(format, BorderToCss);
}

Korv::CUnicodeString BordersToCss(const Text::CBlockFormat& format,
                                  Korv::CUnicodeString (*sideText)(const Text::CBorder&))
{
    // The order has to match the border numbers, since the same side indexes this array and
    // format.Borders.
    static const char16_t* const names[] = {u"border-top", u"border-bottom", u"border-left", u"border-right"};
    const std::uint32_t four = Text::BorderMaskBit(Text::borderTop) | Text::BorderMaskBit(Text::borderBottom) |
                               Text::BorderMaskBit(Text::borderLeft) | Text::BorderMaskBit(Text::borderRight);
    const Text::CBorder* borders = format.Borders;
    Korv::CUnicodeString css;
    // If the top is red and the others black, this fails and the loop gives four declarations. The
    // mask is asked first, so borders that are not defined are not compared.
    if (format.Defines(four) && borders[0] == borders[1] && borders[0] == borders[2] && borders[0] == borders[3])
    {
        AppendStyleDeclaration(css, u"border", sideText(borders[Text::borderTop]));
        return css;
    }
    for (int side = Text::borderTop; side <= Text::borderRight; ++side)
        if (format.Defines(Text::BorderMaskBit(side)))
            AppendStyleDeclaration(css, names[side], sideText(borders[side]));
    return css;
}

Korv::CUnicodeString GetCellPaddingStyle(const Text::CBlockFormat& format)
{
    const Text::CPadding& p = format.Padding;
    if (!format.Defines(Text::bfPadding) || (p.Left == 0 && p.Top == 0 && p.Right == 0 && p.Bottom == 0))
        return {};
    // A point is 20 twips and the rest is dropped: 30 twips give "1pt", 19 give "0pt". The values
    // follow in the CSS order, clockwise from the top.
    auto points = [](int twips) { return Korv::UnicodeStr(twips / 20) + u"pt"; };
    return u"padding: " + points(p.Top) + u" " + points(p.Right) + u" " + points(p.Bottom) + u" " + points(p.Left);
}

Korv::CUnicodeString EscapeHtmlContent(const Korv::CUnicodeString& text)
{
    std::u16string out;
    out.reserve(static_cast<size_t>(text.Length()));
    // Each character is looked at once, so the "&" of a reference just added is not escaped again.
    for (char16_t c : text.Std())
        switch (c)
        {
        case u'&': out += u"&amp;"; break;
        case u'>': out += u"&gt;"; break;
        case u'<': out += u"&lt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\u00A0': out += u"&nbsp;"; break;
        // This is markup and fits element content only; attribute values go through EscapeHtmlText
        // instead.
        case Text::lineSeparator: out += u"<BR>"; break;
        // Text of nothing but these characters comes back empty, and WriteTextRun then writes
        // nothing.
        case Text::paragraphMark:
        case Text::objectReplacementChar: break;
        default: out += c;
        }
    return Korv::CUnicodeString(std::move(out));
}
} // namespace Html
