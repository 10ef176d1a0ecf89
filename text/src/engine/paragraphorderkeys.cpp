// Order keys: a paragraph linked into a document takes a key between its neighbours'; when the
// gap is used up, the keys around it are spread again.
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/paragraphiterator.h"

#include <vector>

namespace Text
{
std::uint64_t CParagraph::OrderKeyStep(std::uint64_t key)
{
    const std::uint64_t room = orderKeyCeiling - key;
    if (room >> 16)
        return room >> 16;
    return room >= 4 ? 1 : 0;
}

void CParagraph::AssignOrderKey()
{
    CParagraph* before = nullptr;
    CParagraphIterator back(this);
    while (CParagraph* p = back.PreviousLeafParagraph(false))
        if (p->m_orderKey)
        {
            before = p;
            break;
        }
    CParagraph* after = nullptr;
    CParagraphIterator forward(this);
    while (CParagraph* p = forward.NextLeafParagraph(false))
        if (p->m_orderKey && p->IsAttached())
        {
            after = p;
            break;
        }
    // At the end of its body, with later bodies after it, a paragraph takes a small part of the
    // gap, as at the end of the document: appending to the main body in front of notes would
    // otherwise halve the same gap every time and renumber everything every few dozen paragraphs.
    if (before && after && after->GetRoot() != GetRoot())
        if (const std::uint64_t step = (after->m_orderKey - before->m_orderKey) >> 16)
        {
            m_orderKey = before->m_orderKey + step;
            return;
        }
    if (before && after)
    {
        if (after->m_orderKey - before->m_orderKey > 2)
            m_orderKey = (after->m_orderKey >> 1) + (before->m_orderKey >> 1);
        else
            SpreadOrderKeysAround();
    }
    else if (before)
    {
        const std::uint64_t step = OrderKeyStep(before->m_orderKey);
        if (step)
            m_orderKey = before->m_orderKey + step;
        else
            SpreadOrderKeysAround();
    }
    else if (after)
    {
        if (after->m_orderKey > 2)
            m_orderKey = after->m_orderKey >> 1;
        else
            SpreadOrderKeysAround();
    }
    else
        m_orderKey = firstOrderKey;
}

void CParagraph::RenumberOrderKeys()
{
    CTextDocument& document = *GetEngineDocument();
    KORV_ASSERT(document.GetFirstParagraph());
    std::uint64_t key = firstOrderKey;
    // Every key changes, so the anchors' bounds are taken again on the way.
    document.ForgetAnchorBounds();
    // Reading order body by body (the main body, then the aux bodies as listed): stepping from
    // one body into the next would look the body up in the collection every time.
    auto renumber = [&](CBlock* body) {
        CParagraph* paragraph = body->FindParagraph(false);
        if (!paragraph)
            return;
        CParagraphIterator it(paragraph);
        for (; paragraph; paragraph = it.Next(moveWithinBody))
        {
            paragraph->m_orderKey = key;
            paragraph->NoteAnchors();
            const std::uint64_t step = OrderKeyStep(key);
            if (!step)
                Korv::GenerateCheck(ERR_TEXT_TOO_LARGE);
            key += step;
        }
    };
    if (CBlock* body = document.GetMainBody())
        renumber(body);
    CObjectCollection<IAuxBody>& auxBodies = document.GetAuxBodies();
    for (int i = 0; i < auxBodies.GetCount(); ++i)
        renumber(CBlock::FromInterface(auxBodies.GetAt(i)));
}

// Repeated inserts at one place use up the gap there, so the neighbours' keys are spread evenly
// over the stretch they cover, each side widened (doubling) until every gap is wide enough again;
// the cost follows the crowded stretch, not the document. Only when no stretch has room is the
// whole document numbered again.
void CParagraph::SpreadOrderKeysAround()
{
    constexpr std::uint64_t minimumGap = std::uint64_t(1) << 32;
    std::vector<CParagraph*> before, after; // nearest first
    CParagraphIterator back(this);
    CParagraphIterator forward(this);
    bool startReached = false, endReached = false;
    for (size_t width = 8; !startReached || !endReached; width *= 2)
    {
        while (!startReached && before.size() < width)
        {
            CParagraph* p = back.PreviousLeafParagraph(false);
            if (!p)
                startReached = true;
            else if (p->m_orderKey)
                before.push_back(p);
        }
        while (!endReached && after.size() < width)
        {
            CParagraph* p = forward.NextLeafParagraph(false);
            if (!p)
                endReached = true;
            else if (p->m_orderKey && p->IsAttached())
                after.push_back(p);
        }
        // The farthest of a side keeps its key as the fence, unless the walk reached that end.
        const size_t spreadBefore = startReached ? before.size() : before.size() - 1;
        const size_t spreadAfter = endReached ? after.size() : after.size() - 1;
        const std::uint64_t low = startReached ? 0 : before.back()->m_orderKey;
        const std::uint64_t high = endReached ? orderKeyCeiling : after.back()->m_orderKey;
        const std::uint64_t gap = (high - low) / (spreadBefore + spreadAfter + 2);
        if (gap < minimumGap)
            continue;
        std::uint64_t key = low;
        auto give = [&](CParagraph* paragraph)
        {
            key += gap;
            paragraph->m_orderKey = key;
            paragraph->NoteAnchors();
        };
        for (size_t i = spreadBefore; i-- > 0;)
            give(before[i]);
        give(this);
        for (size_t i = 0; i < spreadAfter; ++i)
            give(after[i]);
        return;
    }
    RenumberOrderKeys();
}

} // namespace Text
