// The importers of the package's style definitions and master pages: font faces, styles that
// become Text styles, list and column styles that become records, style elements kept as XML, and
// master pages with their headers and footers read into aux blocks.
#pragma once

#include "odf/elementimporter.h"

#include <text/formats.h>

namespace Odf
{
class CFontFaceDeclarationsImporter : public CAtomElementImporter
{
protected:
    void ImportElement(const CXMLElement& element) override;
};

class CStyleImporter : public CAtomElementImporter
{
protected:
    void ImportElement(const CXMLElement& element) override;

private:
    // 0 to 3 by the style container the element stands in; 4 none.
    int GetStylesSection() const;
    void ImportTextStyle(const CXMLElement& element, int family, int section);
    void ImportListStyle(const CXMLElement& element, int section);
    void ImportColumnStyle(const CXMLElement& element, int section);
};

class CMasterStyleImporter : public CContainerElementImporter
{
public:
    CMasterStyleImporter();

protected:
    void OnElementStart() override;
    void OnElementEnd() override;
};

class CHeaderFooterImporter : public CContainerElementImporter
{
public:
    CHeaderFooterImporter();

protected:
    void OnElementStart() override;
    void OnElementEnd() override;

private:
    Korv::CPtr<Text::IBlock> m_saved;
};

// "style:family" of the element; missing or unknown is "ERR_XML_ERROR".
int GetStyleFamily(const CXMLElement& element);
Text::CCharFormat ReadTextProperties(const CXMLElement& properties, const COdfImportContext& context);
Text::CBlockFormat ReadParagraphProperties(const CXMLElement& properties);
Text::CBlockFormat ReadTableCellProperties(const CXMLElement& properties);
void ReadBorders(const CXMLElement& properties, Text::CBlockFormat& format);
int GetListLevelType(const CXMLElement& level);
bool FindHeaderFooterKind(const Korv::CUnicodeString& name, int& kind);
// The first family of a list, without quotes and surrounding space.
Korv::CUnicodeString CleanFontFamily(const Korv::CUnicodeString& family);
} // namespace Odf
