/*
 * Turns character formats and borders into inline CSS by handing the shared Html functions two
 * spellers, one for lengths and one for colours. Each speller starts from an empty string and
 * returns what the conversion left in it, and an empty result is the sign to leave that part out.
 */
#include "htmlonlibxml/htmlonlibxmlexportcss.h"

#include "htmlonlibxml/htmlonlibxmlvalues.h"

#include <htmlfilter/htmlexportcss.h>

namespace HtmlOnLibxml
{
namespace
{
Korv::CUnicodeString LengthText(const Text::measure& length)
{
    Korv::CUnicodeString text;
    MeasureToCss(length, text);
    return text;
}

Korv::CUnicodeString ColorText(std::uint32_t color)
{
    Korv::CUnicodeString text;
    ColorToCss(color, text);
    return text;
}
} // namespace

Korv::CUnicodeString CharFormatToCssLibxml(const Text::CCharFormat& difference)
{
    return Html::CharFormatToCss(difference, {LengthText, ColorText});
}

Korv::CUnicodeString BorderToCssLibxml(const Text::CBorder& border)
{
    if (border.Style == Text::borderNone)
        return u"none";
    Korv::CUnicodeString css = LengthText(border.Width);
    const auto add = [&css](const Korv::CUnicodeString& part) {
        if (part.IsEmpty())
            return;
        // The space goes in only after existing text, so a border without a width text begins with
        // its style.
        if (!css.IsEmpty())
            css += u" ";
        css += part;
    };
    add(GetBorderStyleName(border.Style));
    if (border.Color != Text::automaticColor)
        add(ColorText(border.Color));
    return css;
}

Korv::CUnicodeString BordersToCssLibxml(const Text::CBlockFormat& format)
{
    return Html::BordersToCss(format, BorderToCssLibxml);
}
} // namespace HtmlOnLibxml
