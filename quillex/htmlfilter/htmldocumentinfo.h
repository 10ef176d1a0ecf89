// What a host asks of an imported HTML page: which aux bodies hold what the import kept beside the
// main text (the head, the no-frames content, attribute texts such as titles). No state.
#pragma once

#include "general/documentinfo.h"
#include "htmlfilter/htmlfilter.h"

namespace Html
{
inline constexpr const char16_t* htmlDocumentInfoClassName = u"ZVK.Qlx.Html.HtmlDocumentInfoClass";
inline constexpr const char16_t* htmlAuxMarkName = u"ZVK.Qlx.Html.AuxMark";

class CHtmlDocumentInfo : public Quillex::CDocumentInfo
{
public:
    CHtmlDocumentInfo() : Quillex::CDocumentInfo(Quillex::htmlFilterName) {}
    // The block's HTML aux strings, then its marked aux bodies; a null block is an internal error.
    void GetBlockAuxBodies(Text::IBlock* block, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies) const override;
    // The HTML aux strings at the position; the pattern is not used.
    void GetAnchoredAuxBodies(Text::ITextPosition* position, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies,
                              Text::IAttributePattern* pattern) const override;
    void Serialize(Korv::CArchive& ar) override;
};

void RegisterHtmlDocumentInfo();
void UnregisterHtmlDocumentInfo();
} // namespace Html
