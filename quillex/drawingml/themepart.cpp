/*
 * Loads a theme file once, in the constructor, into two fixed arrays that the getters then read.
 * The root is checked first, then the major and minor fonts fill the typefaces and the colour
 * scheme fills the colours through an index table. A failed check throws out of the constructor.
 */
#include "drawingml/themepart.h"

#include "general/texttools.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/oxmlnamespaces.h"

#include <korv/exception.h>

namespace OXml
{
namespace
{
constexpr std::uint32_t noColor = 0xFFFFFFFFu;

// Elements in file order; the theme index order swaps each dark/light pair.
constexpr const char16_t* colorElements[CThemePart::colorCount] = {
    u"a:dk1",     u"a:lt1",     u"a:dk2",     u"a:lt2",     u"a:accent1", u"a:accent2",
    u"a:accent3", u"a:accent4", u"a:accent5", u"a:accent6", u"a:hlink",   u"a:folHlink"};
// Maps the position in colorElements to the slot in m_colors: a:dk1 at position 0 lands in slot 1,
// a:lt1 at position 1 in slot 0.
constexpr int themeIndexOf[CThemePart::colorCount] = {1, 0, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11};

bool ParseHexNumber(const Korv::CUnicodeString& text, std::uint32_t& out)
{
    unsigned value = 0;
    // A leading sign is refused here, before the number is converted.
    if (text.IsEmpty() || text[0] == u'-' || text[0] == u'+' || !text.Value(value, 16))
        return false;
    out = value;
    return true;
}

std::uint32_t ReadColor(const CXMLElement& element)
{
    if (CXMLElement rgb = element.FindChild(u"a:srgbClr"); !rgb.IsEmpty())
    {
        std::uint32_t value = 0;
        CheckFileData(ParseHexNumber(rgb.GetRequiredValue(u"val"), value));
        // Swaps the red and blue bytes and drops anything above 24 bits: 4472C4 becomes
        // 0x00C47244.
        return (value & 0xFF) << 16 | (value & 0xFF00) | (value >> 16 & 0xFF);
    }
    if (CXMLElement system = element.FindChild(u"a:sysClr"); !system.IsEmpty())
    {
        Korv::CUnicodeString last;
        if (!system.FindAttribute(u"lastClr", last))
            return noColor;
        std::uint32_t color = 0;
        CheckFileData(Quillex::ParseHexColor(last, color));
        return color;
    }
    return noColor;
}
} // namespace

CThemePart::CThemePart(const Korv::CUnicodeString& path)
{
    COXmlFileDocument document(path, WordprocessingMLNamespaces, false);
    const CXMLElement root = document.GetRoot();
    CheckFileData(!root.IsEmpty() && root.GetName() == u"a:theme");

    const CXMLElement fonts = root.GetChild(u"a:themeElements/a:fontScheme");
    // The order gives the slots: minor a:cs is 1 * 4 + 1 = 5. a:latin stands twice, so slots 2 and
    // 3 (and 6 and 7) hold the same typeface.
    const char16_t* const fontChildren[4] = {u"a:ea", u"a:cs", u"a:latin", u"a:latin"};
    const char16_t* const schemes[2] = {u"a:majorFont", u"a:minorFont"};
    for (int s = 0; s < 2; ++s)
    {
        const CXMLElement scheme = fonts.GetChild(schemes[s]);
        for (int i = 0; i < 4; ++i)
            m_typefaces[s * 4 + i] = scheme.GetChildRequiredAttribute(fontChildren[i], u"typeface");
    }

    const CXMLElement colors = root.GetChild(u"a:themeElements/a:clrScheme");
    for (int i = 0; i < colorCount; ++i)
        m_colors[themeIndexOf[i]] = ReadColor(colors.GetChild(colorElements[i]));
}

Korv::CUnicodeString CThemePart::GetFontTypeface(int themeFont) const
{
    if (themeFont < 0 || themeFont >= typefaceCount)
        KORV_INTERNAL_ERROR();
    return m_typefaces[themeFont];
}
} // namespace OXml
