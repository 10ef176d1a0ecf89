// The default document information: the name of the importing filter and nothing else. The base
// of the document information of the formats that add a few answers of their own. It is a text
// attribute, so the document that holds it copies and archives it like its other attributes.
#pragma once

#include <quillex/documentinfo.h>

#include <text/textattribute.h>

namespace Quillex
{
class CDocumentInfo : public IDocumentInfo, public Text::ITextAttribute
{
public:
    CDocumentInfo() = default;
    explicit CDocumentInfo(Korv::CUnicodeString filterName) : m_filterName(std::move(filterName)) {}

    Korv::CUnicodeString GetFilterName() const override { return m_filterName; }
    Text::IBlock* GetPageHeader(Text::IBlock*, int) const override { return nullptr; }
    Text::IBlock* GetPageFooter(Text::IBlock*, int) const override { return nullptr; }
    void GetBlockAuxBodies(Text::IBlock*, Korv::CArray<Korv::CPtr<Text::IAuxBody>>&) const override {}
    void GetAnchoredAuxBodies(Text::ITextPosition*, Korv::CArray<Korv::CPtr<Text::IAuxBody>>&,
                              Text::IAttributePattern*) const override
    {
    }
    // Not a spreadsheet's: an internal error.
    Korv::CUnicodeString GetSheetName(Text::IBlock* table) const override;
    void Serialize(Korv::CArchive& ar) override;

private:
    Korv::CUnicodeString m_filterName;
};
} // namespace Quillex
