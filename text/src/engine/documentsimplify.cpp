// Simplifying a document: its paragraphs (or whole lists and tables) are lifted into a flat
// sequence under the main body, every block is stripped as the flags ask, styles of dissolved
// frames join the main collection and named attributes go. Nothing of it is recorded for undo.
#include "engine/documentimpl.h"
#include "engine/frameimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/paragraphiterator.h"
#include "format/stylecollection.h"

#include <text/undo.h>

#include <vector>

namespace Text
{
namespace
{
constexpr int stayInBody = 0x10000000;

// The default callback reserves nothing.
class CNothingReserved : public ISimplifyCallback
{
};

void SimplifySubtree(CBlock* block, ISimplifyCallback* callback, int flags)
{
    block->Simplify(callback, flags);
    for (CBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        SimplifySubtree(child, callback, flags);
}

void MergeFrameStyles(CBlock* block, CStyleCollection& into)
{
    if (auto* frame = dynamic_cast<CFrame*>(block); frame && frame->HasStyleCollection())
        if (auto* styles = dynamic_cast<CStyleCollection*>(frame->GetStyleCollection());
            styles && styles != &into)
            into.MergeFrom(styles->GetStyleMap());
    for (CBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        MergeFrameStyles(child, into);
}

// The paragraph itself, or its outermost list or table when the flags keep those whole.
CBlock* UnitOf(CParagraph* paragraph, int flags)
{
    CBlock* unit = paragraph;
    for (CBlock* up = paragraph->GetParent(); up; up = up->GetParent())
        if (((flags & simplifyWholeLists) && up->IsList()) ||
            ((flags & simplifyWholeTables) && up->IsTable()))
            unit = up;
    return unit;
}

bool IsEmptyParagraph(CBlock* block)
{
    CParagraph* paragraph = block->AsParagraph();
    return paragraph && paragraph->GetLength() == 1;
}

// Deletes [begin, end) of the paragraph's text.
void Delete(CParagraph* paragraph, int begin, int end)
{
    paragraph->ReplaceText(begin, end, Korv::CUnicodeString(), nullptr, 0);
}
} // namespace

void CParagraph::Simplify(ISimplifyCallback* callback, int flags)
{
    const int length = GetLength();
    if (!(flags & simplifyKeepData))
    {
        m_content.Data.Reset();
        Resize(m_content.Data, length);
    }
    if (!(flags & simplifyKeepStrings))
    {
        m_content.Strings.Reset();
        Resize(m_content.Strings, length);
    }
    m_content.Anchors = CStripArray<CAnchorRef>();
    Resize(m_content.Anchors, length);
    std::vector<Korv::CUnicodeString> names;
    for (int i = 0; i < m_content.Objects.GetNameCount(); ++i)
        if (!callback || !callback->IsReserved(m_content.Objects.GetName(i)))
            names.push_back(m_content.Objects.GetName(i));
    for (const Korv::CUnicodeString& name : names)
        m_content.Objects.RemoveName(name);
    if (flags & simplifyStrip)
    {
        ITextDocument* document = GetDocument();
        m_content.Formats.SetCharFormat(document ? document->GetDefaultCharFormat(0) : CCharFormat(), 0,
                                        length);
        m_content.Formats.SetStyle(nullptr, 0, length);
    }
    for (int i = GetLength() - 1; i >= 0; --i)
        if (m_content.Text[i] == objectReplacementChar)
            ReplaceText(i, i + 1, Korv::CUnicodeString(u" "), nullptr, 0);
    if (!(flags & simplifyKeepSpaces))
    {
        int lead = 0;
        while (lead < GetLength() - 1 && m_content.Text[lead] == u' ')
            ++lead;
        if (lead > 0)
            Delete(this, 0, lead);
        int trail = GetLength() - 1;
        while (trail > 0 && m_content.Text[trail - 1] == u' ')
            --trail;
        if (trail < GetLength() - 1)
            Delete(this, trail, GetLength() - 1);
        // Each run of spaces keeps its first one; walked from the end so offsets stay valid.
        for (int i = GetLength() - 2; i > 0; --i)
        {
            if (m_content.Text[i] != u' ' || m_content.Text[i - 1] != u' ')
                continue;
            int start = i - 1;
            while (start > 0 && m_content.Text[start - 1] == u' ')
                --start;
            Delete(this, start + 1, i + 1);
            i = start;
        }
    }
    CBlock::Simplify(callback, flags);
}

int CTextDocument::Simplify(int flags)
{
    CNothingReserved callback;
    SimplifyWith(&callback, flags);
    return 0;
}

void CTextDocument::SimplifyWith(ISimplifyCallback* callback, int flags)
{
    KORV_ASSERT(m_body);
    COrderKeysSuspended suspend(*this);
    // The receiver hears that its source is gone for this run and is set back at the end.
    Korv::CPtr<IUndoReceiver> receiver(GetUndoReceiver());
    if (receiver)
    {
        receiver->OnSourceDestroyed();
        DetachUndoReceiver();
    }

    std::vector<Korv::CPtr<CBlock>> units;
    for (CParagraph* p = m_body->GetFirstParagraph(); p;)
    {
        CBlock* unit = UnitOf(p, flags);
        units.emplace_back(unit);
        CParagraph* last = unit->GetLastParagraph();
        KORV_ASSERT(last);
        CParagraphIterator walk(last);
        p = walk.Next((flags & simplifyAuxBodies) ? 0 : stayInBody);
    }
    KORV_ASSERT(!units.empty());

    CBlock* lastKept = nullptr;
    for (const Korv::CPtr<CBlock>& unit : units)
    {
        SimplifySubtree(unit.Get(), callback, flags);
        const bool fromAux = unit->GetRoot() != static_cast<IBlock*>(m_body.Get());
        if (CBlock* parent = unit->GetParent())
            parent->RemoveChild(unit.Get());
        const bool drop = IsEmptyParagraph(unit.Get()) &&
                          (fromAux ? (flags & simplifyDropAuxEmpty) : (flags & simplifyDropMainEmpty));
        if (drop)
            continue;
        if (lastKept)
            lastKept->InsertAfter(unit.Get());
        else
            m_body->PrependChild(unit.Get());
        lastKept = unit.Get();
    }
    if (!lastKept)
    {
        // Nothing kept: the first unit's first paragraph stays as the only content.
        CParagraph* first = units.front()->GetFirstParagraph();
        if (first)
        {
            if (CBlock* parent = first->GetParent())
                parent->RemoveChild(first);
            m_body->PrependChild(first);
            lastKept = first;
        }
    }
    CBlock* old = lastKept ? lastKept->GetNext() : m_body->GetFirstChild();

    auto* mainStyles = dynamic_cast<CStyleCollection*>(m_body->GetStyleCollection());
    KORV_ASSERT(mainStyles);
    if (old)
        MergeFrameStyles(old, *mainStyles);
    while (old)
    {
        Korv::CPtr<CBlock> gone(old);
        old = old->GetNext();
        m_body->RemoveChild(gone.Get());
    }
    m_body->Simplify(callback, flags);
    mainStyles->ClearStyleAttributes();
    RemoveAllAttributes();
    if (receiver)
        SetUndoReceiver(receiver.Get());
}
} // namespace Text
