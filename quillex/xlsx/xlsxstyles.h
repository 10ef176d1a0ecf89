// The styles part of a workbook, read once into the text engine's format records: per cell format
// a number format code, a character format and a block format; and the reader and writer of run
// properties (font, rPr) that the rich-text import and export share. The part is never rewritten.
#pragma once

#include <text/formats.h>
#include <xmltools/xmldocument.h>
#include <xmltools/xmlelement.h>

#include <korv/string.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace OXml
{
class CThemePart;

class CXlsxStyles
{
public:
    // An empty path (no styles part) gives the built-in number formats and default colours only,
    // and no cell formats. A root other than "styleSheet", a number format id defined twice, and a
    // font or border index past its table are "ERR_QLX_FILE_CORRUPT"; a numFmt without a numeric
    // id or a code, and a fill with neither pattern nor gradient, "ERR_XML_ERROR".
    CXlsxStyles(const Korv::CUnicodeString& stylesPath, const CThemePart* theme);
    ~CXlsxStyles();
    CXlsxStyles(const CXlsxStyles&) = delete;
    CXlsxStyles& operator=(const CXlsxStyles&) = delete;

    // An index outside the cell formats is "ERR_QLX_FILE_CORRUPT".
    const Korv::CUnicodeString& GetNumberFormat(int xf) const;
    void GetCellFormats(int xf, Text::CBlockFormat& block, Text::CCharFormat& font) const;
    const Text::CBlockFormat& GetCellBlockFormat(int xf) const { return GetCellFormat(xf).block; }
    const Text::CCharFormat& GetCellCharFormat(int xf) const { return GetCellFormat(xf).font; }
    int GetCellFormatCount() const { return static_cast<int>(m_cellFormats.size()); }

    // A font or rPr element into a character format, and back: WriteFont replaces exactly the
    // children of the features the format's mask holds and leaves every other child in place.
    Text::CCharFormat ReadFont(const CXMLElement& element) const;
    void WriteFont(const Text::CCharFormat& format, CXMLElement element) const;
    // A colour element: rgb, else theme (when there is a theme), else indexed; -1 when none resolves.
    std::uint32_t ReadColor(const CXMLElement& element) const;

private:
    struct CCellFormat
    {
        Korv::CUnicodeString numberFormat;
        Text::CCharFormat font;
        Text::CBlockFormat block;
    };

    void AddBuiltInNumberFormats();
    void AddDefaultIndexedColors();
    void LoadIndexedColors();
    void LoadNumberFormats();
    void LoadFonts();
    void LoadFills();
    void LoadBorders();
    void LoadCellFormats();
    Text::CBorder ReadBorder(const CXMLElement& element) const;
    const CCellFormat& GetCellFormat(int xf) const;

    const CThemePart* m_theme;
    std::unique_ptr<CXMLBaseDocument> m_document;
    CXMLElement m_root;
    std::vector<CCellFormat> m_cellFormats;
    std::unordered_map<int, Korv::CUnicodeString> m_numberFormats;
    std::vector<Text::CCharFormat> m_fonts;
    std::unordered_map<int, std::uint32_t> m_fillColors;
    std::vector<Text::CBlockFormat> m_borders;
    std::vector<std::uint32_t> m_indexedColors;
};
} // namespace OXml
