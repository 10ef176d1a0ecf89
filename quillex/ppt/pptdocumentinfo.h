// The document information of PowerPoint binary documents: which aux bodies of a block hold the
// presentation beside its slide texts (notes pages and masters, header and footer strings,
// comments).
#pragma once

#include "general/documentinfo.h"
#include "ppt/pptfilter.h"

namespace Ppt
{
inline constexpr const char16_t* pptInfoClassName = u"ZVK.Qlx.Ppt.PptDocumentInfoClass";

class CPptDocumentInfo : public Quillex::CDocumentInfo
{
public:
    CPptDocumentInfo() : Quillex::CDocumentInfo(Quillex::pptFilterName) {}

    // The aux bodies carrying a slide id, a header or footer kind or a comment index, in the
    // block's order. A null block or aux body is an internal error.
    void GetBlockAuxBodies(Text::IBlock* block, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies) const override;
};

void RegisterPptDocumentInfo();
void UnregisterPptDocumentInfo();
} // namespace Ppt
