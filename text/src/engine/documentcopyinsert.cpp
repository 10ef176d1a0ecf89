// A whole document copied in place of a range: the range goes, the paragraph at its start is cut
// there, copies of the source's blocks go between the two parts, and the copy's first and last
// paragraphs join the text around them.
#include "engine/attributepattern.h"
#include "engine/documentimpl.h"
#include "engine/documentpieces.h"
#include "engine/paragraphimpl.h"
#include "engine/paragraphiterator.h"
#include "engine/repeatobjectcollection.h"
#include "engine/textposition.h"

#include <algorithm>
#include <vector>

namespace Text
{
namespace
{
constexpr int stayInBody = 0x10000000;

CParagraph* NextParagraphSibling(CBlock* block)
{
    CBlock* next = block->GetNext();
    return next ? next->AsParagraph() : nullptr;
}
} // namespace

void CTextDocument::ListCopiesAt(const std::vector<Korv::CPtr<IAuxBody>>& before, int index)
{
    std::vector<Korv::CPtr<IAuxBody>> kept, added;
    for (int i = 0; i < m_auxBodies.GetCount(); ++i)
    {
        IAuxBody* aux = m_auxBodies.GetAt(i);
        const bool old = std::any_of(before.begin(), before.end(),
                                     [&](const Korv::CPtr<IAuxBody>& b) { return b.Get() == aux; });
        (old ? kept : added).emplace_back(aux);
    }
    index = std::clamp(index, 0, static_cast<int>(kept.size()));
    kept.insert(kept.begin() + index, added.begin(), added.end());
    m_auxBodies.SetOrder(kept);
}

Korv::CPtr<ITextPosition> CTextDocument::InsertDocument(ITextDocument* source, ITextPosition* start,
                                                        ITextPosition* end, IAttributePattern* format)
{
    return InsertDocumentCopy(source, start, end, format, nullptr);
}

Korv::CPtr<ITextPosition> CTextDocument::InsertDocumentCopy(ITextDocument* source, ITextPosition* start,
                                                            ITextPosition* end, IAttributePattern* format,
                                                            IObjectCallback* filter)
{
    KORV_ASSERT(source && !source->IsEmpty() && start && end && !start->IsAtEnd());
    CTextDocument& from = FromInterface(source);
    KORV_ASSERT(&from != this);
    CParagraph* first = nullptr;
    int s = 0;
    CTextPosition::FromInterface(start).NormalizeForward(first, s);
    KORV_ASSERT(first && first->GetDocument() == this);
    const CParagraph* last = PlaceOf(end).Paragraph;
    const bool toEnd = first->GetRoot() != last->GetRoot() || end->IsAtEnd();
    KORV_ASSERT(toEnd || start->Compare(end) <= 0);
    CheckParagraphRoom(from.GetParagraphCount() + 1);

    CRepeatObjectCollection repeat;
    repeat.SetTargetDocument(this);
    auto* targetBody = dynamic_cast<CBodyItem*>(CBlock::FromInterface(first->GetRoot()));
    KORV_ASSERT(targetBody);
    repeat.SetDuplicate(static_cast<IBlock*>(from.m_body.Get()), static_cast<IBlock*>(targetBody));
    Korv::CPtr<CAttributePattern> pattern(new CAttributePattern(this));
    if (format)
        pattern->Merge(*CAttributePattern::FromInterface(format), this);
    pattern->FilterObjectValues(filter);
    if (from.m_body->HasStyleCollection())
    {
        if (!targetBody->GetEnclosingStyleCollection())
            targetBody->CreateStyleCollection();
        from.m_body->ImportStylesTo(targetBody);
    }

    // The range goes through the ordinary replacement; P keeps the text before the range, and
    // the text after it is either in P from s on or starts a paragraph of its own.
    Korv::CPtr<CParagraph> p(first);
    CParagraph* e = nullptr;
    {
        Korv::CPtr<ITextPosition> after = ReplaceText(Korv::CUnicodeString(), start, end, nullptr, 0);
        CParagraph* r = nullptr;
        int offset = 0;
        CTextPosition::FromInterface(after.Get()).NormalizeForward(r, offset);
        if (r != p.Get())
        {
            e = r;
            s = p->GetLength() - 1;
        }
        else if (toEnd)
        {
            s = offset;
            e = NextParagraphSibling(p.Get());
        }
        else
        {
            s = offset;
            p->Split(s, nullptr);
            e = NextParagraphSibling(p.Get());
        }
    }
    Korv::CPtr<CParagraph> keepE(e);

    // The copied aux bodies are listed together where the start's notes belong.
    const int auxIndex = GetAuxBodyInsertIndex(CreatePosition(p.Get(), s).Get());
    const std::vector<Korv::CPtr<IAuxBody>> listed = ListedAuxBodies();
    CloneChildBlocks(from.m_body.Get(), p->GetParent(), p.Get(), pattern.Get());
    CopyReferencedAuxBodies(from, pattern.Get());
    ListCopiesAt(listed, auxIndex);

    CAuxBatch batch(*this);

    // Start side: an emptied P goes before the first copied paragraph and takes it in.
    CBlock* firstSource = from.m_body->GetFirstChild();
    if (s == 0)
    {
        CParagraphIterator walk(p.Get());
        CParagraph* next = walk.Next(stayInBody);
        if (next && next != p->GetNext() && next != e)
        {
            p->GetParent()->RemoveChild(p.Get());
            next->InsertBefore(p.Get());
        }
        if (next && next != e)
            p->MergeNext(false);
    }
    else if (firstSource && firstSource->IsParagraph())
        p->MergeNext(false);

    // End side: the last copied paragraph runs on into the text after the range unless the
    // source ends with a paragraph of its own.
    if (!e)
        return GetEnd();
    CBlock* before = e->GetPrevious();
    if (before && before->IsParagraph() && !from.m_separateLastParagraph)
    {
        CParagraph* l = before->AsParagraph();
        const int length = l->GetLength();
        l->MergeNext(false);
        return CreatePosition(l, length - 1);
    }
    return CreatePosition(e, 0);
}
} // namespace Text
