// WordprocessingML property elements (w:rPr, w:pPr, w:tblPr, w:tblPrEx, w:tcPr) to the engine's
// format records and back. The writers change a kept property element in place: they compare it
// with the record and rewrite only the features whose values differ, setting only the attributes
// they own; what the readers do not read stays as it was, and a new child goes to its schema place.
#pragma once

#include "general/xmlutil.h"

#include <text/formats.h>
#include <xmltools/xmlelement.h>

#include <korv/string.h>

#include <cstdint>

namespace Text
{
class IStyle;
}

namespace OXml
{
class CDocxStylesPart;

// The typefaces of the theme's font scheme, by theme font value (majorEastAsia 0 .. minorHAnsi 7).
class IWmlThemeFonts
{
public:
    virtual ~IWmlThemeFonts() = default;
    virtual Korv::CUnicodeString GetFontTypeface(int themeFont) const = 0;
};

// "auto" is -1; otherwise hexadecimal RRGGBB. False, the target untouched, for other text.
bool ParseWmlColor(const Korv::CUnicodeString& text, std::uint32_t& color);
Korv::CUnicodeString FormatWmlColor(std::uint32_t color);
// A highlight value (0 black .. 15 lightGray; 16 none has no colour: internal error) and back; a
// colour outside the table gives 16.
std::uint32_t GetHighlightColor(int value);
int GetHighlightValue(std::uint32_t color);

// Readers: an empty handle gives the cleared record.
Text::CBlockFormat ReadParagraphProperties(const CXMLElement& pPr);
// Borders and shading of w:tblPr, w:tblPrEx and w:tcPr.
Text::CBlockFormat ReadTableProperties(const CXMLElement& element);
void ReadWmlBorders(const CXMLElement& borders, Text::CBlockFormat& format);
// Sets the borders the format defines, each in place; the borders element must not be empty.
void WriteWmlBorders(CXMLElement borders, const Text::CBlockFormat& format);

// The styles part gives style types and default style ids; the theme, when there is one, the
// typefaces of theme fonts. Neither is owned.
class CWmlFormat
{
public:
    CWmlFormat(const CDocxStylesPart* styles, const IWmlThemeFonts* theme);

    Text::CCharFormat ReadRunProperties(const CXMLElement& rPr) const;
    // The style reference, or the styles part's default of that kind.
    Korv::CUnicodeString GetRunStyleId(const CXMLElement& rPr) const;
    Korv::CUnicodeString GetParagraphStyleId(const CXMLElement& pPr) const;
    Korv::CUnicodeString GetTableStyleId(const CXMLElement& tblPr) const;

    // The element must not be empty; the style is the one the run or block carries, or null.
    void WriteRunProperties(const Text::CCharFormat& format, Text::IStyle* style, CXMLElement rPr) const;
    void WriteParagraphProperties(const Text::CBlockFormat& format, Text::IStyle* style, CXMLElement pPr) const;
    void WriteTableProperties(const Text::CBlockFormat& format, Text::IStyle* style, CXMLElement element) const;

    const CDocxStylesPart* GetStylesPart() const { return m_styles; }
    const IWmlThemeFonts* GetTheme() const { return m_theme; }

private:
    const CDocxStylesPart* m_styles;
    const IWmlThemeFonts* m_theme;
};

// Schema orders of the children of w:rPr, w:pPr, w:tblPr (and w:tblPrEx), w:trPr, w:tcPr and of
// the border elements, filled at start-up.
const Quillex::CElementOrderMap& RunPropertiesOrder();
const Quillex::CElementOrderMap& ParagraphPropertiesOrder();
const Quillex::CElementOrderMap& TablePropertiesOrder();
const Quillex::CElementOrderMap& TableRowPropertiesOrder();
const Quillex::CElementOrderMap& TableCellPropertiesOrder();
const Quillex::CElementOrderMap& BordersOrder();
void FillWmlElementOrders();
void ClearWmlElementOrders();
// Puts "w:outlineLvl" for level 1 to 9 (written 0 to 8) at its place among the paragraph
// properties.
void WriteOutlineLevel(CXMLElement pPr, int level);
} // namespace OXml
