// The plain-text preview of a workbook, read without building a document: each sheet's name on a
// line, then its cells, rows on lines and cells ended by TAB, numbers formatted by their cell
// formats. Each sheet is read only as far as the length asked for needs.
#pragma once

#include <xmltools/xmlparser.h>

#include <korv/string.h>

#include <vector>

namespace OXml
{
class CXlsxStyles;

// The text of every si, runs joined, CR and LF removed and TAB made a space.
class CSharedStringsPreviewHandler : public CXMLParserDefaultContentHandler
{
public:
    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;
    void Characters(const Korv::CUnicodeString& text) override;

    // An index outside the strings is an internal error.
    const Korv::CUnicodeString& GetString(int index) const;
    int GetCount() const { return static_cast<int>(m_strings.size()); }

private:
    std::vector<Korv::CUnicodeString> m_strings;
};

class CSheetPreviewHandler : public CXMLParserDefaultContentHandler
{
public:
    // A null shared strings handler or a negative limit is an internal error.
    CSheetPreviewHandler(const CSharedStringsPreviewHandler* sharedStrings, const CXlsxStyles& styles, int limit,
                         bool date1904);

    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;
    void Characters(const Korv::CUnicodeString& text) override;
    void EndElement(const Korv::CUnicodeString& qualifiedName) override;

    // Line ends and TABs up to the cell; never past the limit, and never backwards.
    void MoveTo(int column, int row);
    const Korv::CUnicodeString& GetText() const { return m_text; }

private:
    const CSharedStringsPreviewHandler* m_sharedStrings; // the reader holds it for the parse
    const CXlsxStyles& m_styles;
    int m_limit;
    bool m_date1904;
    Korv::CUnicodeString m_text;
    int m_row = 0;
    int m_column = 0;
    int m_cellType = 3;
    int m_style = -1;
    Korv::CUnicodeString m_value;
};

// CR and LF removed, TAB made a space.
Korv::CUnicodeString NormalizePreviewText(const Korv::CUnicodeString& text);

// Package errors, missing parts and malformed XML pass to the caller.
Korv::CUnicodeString ReadXlsxPreviewText(const Korv::CUnicodeString& path, int maxLength);
} // namespace OXml
