// What a host asks of an imported .doc document: the header or footer body of a page of a
// section, and the note, comment, shape-text and text-box bodies that belong to a character.
// Answered from the attributes the importer left; it holds nothing itself.
#pragma once

#include "doc/docfilter.h"
#include "general/documentinfo.h"

namespace Doc
{
inline constexpr const char16_t* documentInfoClassName = u"ZVK.Qlx.Doc.DocInfo";

class CDocumentInfo : public Quillex::CDocumentInfo
{
public:
    CDocumentInfo() : Quillex::CDocumentInfo(Quillex::docFilterName) {}
    // Page 1 takes the first-page body only; even pages the even one with facing pages; every
    // other page the odd one. No fallback to another kind.
    Text::IBlock* GetPageHeader(Text::IBlock* block, int page) const override;
    Text::IBlock* GetPageFooter(Text::IBlock* block, int page) const override;
    // Comments, footnotes, endnotes, shape texts, then text boxes of the shape.
    void GetAnchoredAuxBodies(Text::ITextPosition* position, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies,
                              Text::IAttributePattern* pattern) const override;
    void Serialize(Korv::CArchive& ar) override;
};

void RegisterDocumentInfo();
void UnregisterDocumentInfo();
} // namespace Doc
