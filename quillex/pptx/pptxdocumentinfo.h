// The document information of both PresentationML filters: besides the importing filter's name,
// which aux bodies of a block hold the presentation beside its main text (a slide's comments and
// charts or diagrams; the main body's masters and layouts).
#pragma once

#include "general/documentinfo.h"

namespace OXml
{
inline constexpr const char16_t* pptxInfoClassName = u"ZVK.Qlx.Pptx.PptxDocumentInfoClass";

class CPptxDocumentInfo : public Quillex::CDocumentInfo
{
public:
    CPptxDocumentInfo() = default;
    explicit CPptxDocumentInfo(Korv::CUnicodeString filterName) : Quillex::CDocumentInfo(std::move(filterName)) {}

    // The aux bodies carrying a comment or shape id, or whose first block carries a part id. A
    // null block, or an aux body without a first block, is an internal error.
    void GetBlockAuxBodies(Text::IBlock* block, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies) const override;
};

void RegisterPptxDocumentInfo();
void UnregisterPptxDocumentInfo();
} // namespace OXml
