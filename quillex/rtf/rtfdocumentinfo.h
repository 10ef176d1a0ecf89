// What a host asks of an imported RTF document: the header or footer body of a page and the aux
// bodies hanging at a place of the text. Answered from the attributes the readers left, the aux
// parts through an index that checks itself against the document.
#pragma once

#include "general/auxbodyindex.h"
#include "general/documentinfo.h"
#include "rtf/rtffilter.h"
#include "word/footnoteanchor.h"
#include "word/wordstorages.h"

#include <cstdint>

namespace Rtf
{
inline constexpr const char16_t* rtfDocumentInfoClassName = u"ZVK.Qlx.Rtf.RtfDocumentInfoClass";

// Part kinds of the aux bodies an RTF import makes.
enum TAuxPartKind : int
{
    apFootnote = 3,
    apComment = 4,
    apEndnote = 5,
    apShapeText = 6
};

class CRtfDocumentInfo : public Quillex::CDocumentInfo
{
public:
    CRtfDocumentInfo() : Quillex::CDocumentInfo(Quillex::rtfFilterName) {}
    // Page 1 takes the first-page body only; even pages the even-page body when the document has
    // facing pages; every other page the plain one.
    Text::IBlock* GetPageHeader(Text::IBlock* block, int page) const override;
    Text::IBlock* GetPageFooter(Text::IBlock* block, int page) const override;
    void GetAnchoredAuxBodies(Text::ITextPosition* position, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies,
                              Text::IAttributePattern* pattern) const override;
    void Serialize(Korv::CArchive& ar) override;

    // Part kind and index in one key.
    static std::uint64_t AuxPartKey(int partKind, int index);
    struct CAuxPartKeyOf
    {
        bool operator()(Text::IAuxBody* body, std::uint64_t& key) const;
    };

private:
    Quillex::CAuxBodyIndex<std::uint64_t, CAuxPartKeyOf> m_parts{CAuxPartKeyOf()};
};

// The main body's aux body marked with the part kind and index; null when none.
Text::IAuxBody* FindAuxPartBody(Text::ITextDocument* document, int partKind, int index);

void RegisterRtfDocumentInfo();
void UnregisterRtfDocumentInfo();
} // namespace Rtf
