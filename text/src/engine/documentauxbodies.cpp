// The document's aux bodies anchored at text: where a new one is listed, creating, finding and
// deleting them.
#include "engine/auxbody.h"
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/paragraphiterator.h"
#include "engine/textposition.h"
#include "engine/undoevents.h"
#include <text/cachedcast.h>

#include <algorithm>

namespace Text
{
namespace
{
// The body a paragraph stands in, reached through the engine's own parent links.
const CBlock* BodyOf(const CParagraph* paragraph)
{
    const CBlock* block = paragraph;
    while (block->GetParent())
        block = block->GetParent();
    return block;
}
} // namespace

// Of the strips that start first after the offset, the body listed first: strips of one start are
// sorted by their ends, not by the collection, and the new body must go before all of them.
int CTextDocument::FirstListedStartingAfter(CParagraph* paragraph, int offset) const
{
    const auto& anchors = paragraph->GetContent().Anchors;
    int start = -1, first = -1;
    for (int k = anchors.CountBeginningBy(offset); k < anchors.GetStripCount(); ++k)
    {
        int b, e;
        IAuxBody* aux = anchors.GetStrip(k, b, e).Get();
        if (start >= 0 && b != start)
            break;
        start = b;
        const int index = m_auxBodies.IndexOf(aux);
        if (index >= 0 && (first < 0 || index < first))
            first = index;
    }
    return first < 0 ? 0 : first;
}

bool CTextDocument::HasTextAnchoredAuxBodies() const
{
    return m_auxBodies.GetMarkedCount() > 0;
}

void CTextDocument::NoteAnchoredParagraph(const CParagraph* paragraph)
{
    const auto& anchors = paragraph->GetContent().Anchors;
    for (int k = 0; k < anchors.GetStripCount(); ++k)
    {
        int b, e;
        IAuxBody* aux = anchors.GetStrip(k, b, e).Get();
        auto& noted = m_anchorParagraphs[aux];
        if (noted.contains(paragraph))
            continue;
        // The reverse entry first: a set entry without one would outlive the paragraph.
        auto& reverse = m_paragraphAnchors[paragraph];
        reverse.push_back(aux);
        try
        {
            noted.insert(paragraph);
        }
        catch (...)
        {
            reverse.pop_back();
            throw;
        }
    }
    if (!m_anchorBoundsKnown)
        return;
    const std::uint64_t key = paragraph->GetOrderKey();
    if (key == 0 || m_orderKeysSuspended)
    {
        m_anchorBoundsKnown = false;
        m_anchorKeyBounds.clear();
        return;
    }
    std::uint64_t& bound = m_anchorKeyBounds[BodyOf(paragraph)];
    bound = std::max(bound, key);
}

void CTextDocument::ForgetAnchorBounds()
{
    m_anchorKeyBounds.clear();
    m_anchorBoundsKnown = true;
}

std::uint64_t CTextDocument::AnchorKeyBound(const CParagraph* paragraph)
{
    if (!m_anchorBoundsKnown || m_orderKeysSuspended)
        return ~std::uint64_t(0);
    auto it = m_anchorKeyBounds.find(BodyOf(paragraph));
    return it == m_anchorKeyBounds.end() ? 0 : it->second;
}

void CTextDocument::ForgetAnchoredParagraph(const CParagraph* paragraph)
{
    // Asked of every paragraph that leaves the document; most documents anchor nothing.
    if (m_paragraphAnchors.empty())
        return;
    auto it = m_paragraphAnchors.find(paragraph);
    if (it == m_paragraphAnchors.end())
        return;
    for (IAuxBody* aux : it->second)
        if (auto noted = m_anchorParagraphs.find(aux); noted != m_anchorParagraphs.end())
        {
            noted->second.erase(paragraph);
            if (noted->second.empty())
                m_anchorParagraphs.erase(noted);
        }
    m_paragraphAnchors.erase(it);
}

bool CTextDocument::FindFirstAnchoredParagraph(IAuxBody* aux, const CBlock* root, const CParagraph*& first) const
{
    if (m_orderKeysSuspended)
        return false;
    auto it = m_anchorParagraphs.find(aux);
    if (it == m_anchorParagraphs.end())
        return false;
    first = nullptr;
    for (const CParagraph* paragraph : it->second)
    {
        int b, e;
        if (!paragraph->IsAttached() || BodyOf(paragraph) != root || !paragraph->FindAuxAnchor(aux, b, e))
            continue;
        // Reading order is the keys' order only while every key is given.
        if (paragraph->GetOrderKey() == 0)
            return false;
        if (!first || paragraph->GetOrderKey() < first->GetOrderKey())
            first = paragraph;
    }
    return first != nullptr;
}

bool CTextDocument::MayHaveAnchorsFrom(const CParagraph* paragraph)
{
    return paragraph->GetOrderKey() == 0 || AnchorKeyBound(paragraph) >= paragraph->GetOrderKey();
}

int CTextDocument::GetAuxBodyInsertIndex(ITextPosition* position)
{
    const CTextPosition& at = CTextPosition::FromInterface(position);
    CParagraph* paragraph = at.GetParagraphObject();
    KORV_ASSERT(paragraph);
    // A strip starting exactly at the place does not count, so a body anchored where another is
    // goes after it. Strips of attached paragraphs hold bodies anchored at text, which the
    // collection lists; without any, the walk to the end of the body would find nothing (notes
    // anchored at the main body would walk all of it for every note).
    // The walk ends after the last paragraph of the body that may carry strips: notes added in
    // reading order find nothing after them at once.
    CParagraphIterator walk(paragraph);
    if (paragraph->IsAttached() && (!HasTextAnchoredAuxBodies() || !MayHaveAnchorsFrom(paragraph)))
        paragraph = nullptr;
    const std::uint64_t bound = paragraph && paragraph->GetOrderKey() ? AnchorKeyBound(paragraph) : ~std::uint64_t(0);
    for (int offset = at.GetOffset(); paragraph; paragraph = walk.Next(0x10000000), offset = 0)
    {
        if (paragraph->GetOrderKey() > bound)
            break;
        if (paragraph->GetFirstAuxAnchorAfter(offset))
            return FirstListedStartingAfter(paragraph, offset);
    }
    // Nothing anchored later in the body: after the last body anchored in it, or in the nearest
    // body before it that has one.
    for (CBlock* body = CBlock::FromInterface(at.GetParagraphObject()->GetRoot()); body;
         body = GetPreviousBody(body))
    {
        for (int i = m_auxBodies.GetCount() - 1; i >= 0; --i)
        {
            auto* aux = CachedCast<CAuxBody>(m_auxBodies.GetAt(i));
            if (aux && aux->GetAnchorRoot() == body)
                return i + 1;
        }
    }
    return 0;
}

IAuxBody* CTextDocument::CreateAuxBody(ITextPosition* start, ITextPosition* end)
{
    KORV_ASSERT(start && end);
    CParagraph* first = CTextPosition::FromInterface(start).GetParagraphObject();
    CParagraph* last = CTextPosition::FromInterface(end).GetParagraphObject();
    KORV_ASSERT(first && last && first->GetRoot() == last->GetRoot());
    // No strip would hold a body over no text, so it would never be listed: refused.
    KORV_ASSERT(!start->IsEqual(end));
    const int index = GetAuxBodyInsertIndex(start);
    Korv::CPtr<CAuxBody> aux(new CAuxBody(first->GetRoot(), CAuxBody::anchorText, index));
    CParagraphRangeIterator walk(start, end);
    int b, e;
    for (CParagraph* paragraph = walk.First(b, e); paragraph; paragraph = walk.Next(b, e))
        if (b < e)
            paragraph->AddAuxAnchor(aux.Get(), b, e);
    // Held by its strips from here on.
    KORV_ASSERT(m_auxBodies.GetHolderCount(aux.Get()) > 0);
    RecordAddAuxUndo(this, aux.Get());
    return aux.Get();
}

void CTextDocument::DeleteAuxBody(IAuxBody* aux)
{
    KORV_ASSERT(aux);
    Korv::CPtr<IAuxBody> keep(aux);
    Korv::CPtr<ITextRange> range = aux->GetAnchorRange();
    if (!range)
        return;
    CParagraphRangeIterator walk(range->GetStart(), range->GetEnd());
    int b, e;
    for (CParagraph* paragraph = walk.First(b, e); paragraph; paragraph = walk.Next(b, e))
        if (paragraph->FindAuxAnchor(aux, b, e))
            paragraph->RemoveAuxAnchors(aux);
}

int CTextDocument::GetAuxBodyCountAt(ITextPosition* position)
{
    const CTextPosition& at = CTextPosition::FromInterface(position);
    KORV_ASSERT(at.GetParagraphObject());
    return at.GetParagraphObject()->GetAuxAnchorCountAt(at.GetOffset());
}

IAuxBody* CTextDocument::GetAuxBodyAt(ITextPosition* position, int n)
{
    const CTextPosition& at = CTextPosition::FromInterface(position);
    KORV_ASSERT(at.GetParagraphObject());
    return at.GetParagraphObject()->GetAuxAnchorAt(at.GetOffset(), n);
}

void CTextDocument::DeleteAllAuxBodies()
{
    // A body that deleting leaves listed (one put back with no holder, or anchored at text it no
    // longer has) is taken out directly, so the loop always shrinks the collection.
    // From the last: a block lists its own bodies in the same order, so each is the last it holds
    // and goes without shifting the others.
    while (m_auxBodies.GetCount() > 0)
    {
        Korv::CPtr<IAuxBody> aux(m_auxBodies.GetAt(m_auxBodies.GetCount() - 1));
        const int holders = m_auxBodies.GetHolderCount(aux.Get());
        if (IBlock* anchor = aux->GetAnchorParagraph())
            anchor->DeleteAuxBody(aux.Get());
        else
            DeleteAuxBody(aux.Get());
        // Strips after a gap go in the next round; a body that lost no holder would stay.
        if (m_auxBodies.IndexOf(aux.Get()) >= 0 && m_auxBodies.GetHolderCount(aux.Get()) >= holders)
            m_auxBodies.Unlist(aux.Get());
    }
}
} // namespace Text
