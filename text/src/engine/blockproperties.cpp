// A block's own properties beyond its place in the tree: aux bodies anchored at it, the style
// scope it resolves through its ancestors, simplification, and the copy primitives with which the
// document copies blocks inside one repeat-object operation.
#include "engine/attributepattern.h"
#include "engine/auxbody.h"
#include "engine/blockimpl.h"
#include "engine/documentimpl.h"
#include "engine/repeatobjectcollection.h"
#include "engine/undoevents.h"

#include <text/position.h>

#include <typeinfo>

namespace Text
{
namespace
{
// Gives the collection an aux body reference is to register with: the document's own while the
// holding block is attached, and none while it is detached or has no document.
CObjectCollection<IAuxBody>* AuxCollectionOf(ITextDocument* document, bool attached)
{
    return attached && document ? &CTextDocument::FromInterface(document).GetAuxBodies() : nullptr;
}
} // namespace

IAuxBody* CBlock::CreateAuxBody()
{
    // A block with text lists its aux body in the reading order of that text's start.
    int index = 0;
    // Without a range the index stays 0; the aux body is told its place when it is constructed, so
    // the place must be worked out first.
    if (Korv::CPtr<ITextRange> range = GetRange())
        index = CTextDocument::FromInterface(GetAttributeDocument()).GetAuxBodyInsertIndex(range->GetStart());
    Korv::CPtr<CAuxBody> aux(new CAuxBody(this, CAuxBody::anchorBlock, index));
    AuxBodies().emplace_back(aux.Get(), AuxCollectionOf(GetAttributeDocument(), IsAttached()));
    NoteAuxBodiesChanged();
    // The local pointer lets go on return; the entry just added to this block's list is what keeps
    // the returned body alive.
    return aux.Get();
}

void CBlock::DeleteAuxBody(IAuxBody* aux)
{
    // Looked for from the newest, which is what deleting them all in reading order meets first.
    auto it = std::find_if(AuxBodies().rbegin(), AuxBodies().rend(),
                           [&](const CCollectionRef<IAuxBody>& entry) { return entry.Get() == aux; });
    KORV_ASSERT(it != AuxBodies().rend());
    // The base of a reverse iterator lies one past its element: with three entries and a match on
    // the middle one, base is index 2 and this steps back to index 1.
    const auto at = std::prev(it.base());
    // Recorded before the erase, while the index still names the entry and the list still holds
    // the body.
    RecordDeleteAuxBlockUndo(GetAttributeDocument(), this, aux, static_cast<int>(at - AuxBodies().begin()));
    AuxBodies().erase(at);
    NoteAuxBodiesChanged();
}

void CBlock::Simplify(ISimplifyCallback*, int flags)
{
    AuxBodies().clear();
    NoteAuxBodiesChanged();
    RemoveAllAttributes();
    if (flags & simplifyStrip)
    {
        m_style = nullptr;
        m_charFormat.reset();
        m_blockFormat.reset();
    }
}

bool CBlock::IsStyleDefined(IStyle* style) const
{
    return m_parent && m_parent->IsStyleDefined(style);
}

IStyle* CBlock::ImportStyle(IStyle* style)
{
    return m_parent ? m_parent->ImportStyle(style) : nullptr;
}

// Fails without touching this block unless both have exactly the same dynamic type. Sharing wins
// over withContent and sets the very same value objects; content brings style, formats and aux
// bodies as well; otherwise only the attributes are duplicated.
bool CBlock::CopyFrom(CBlock* source, bool withContent, bool share)
{
    if (typeid(*source) != typeid(*this))
        return false;
    RemoveAllAttributes();
    if (share)
        source->ForEachAttribute([&](const Korv::CUnicodeString& name, Korv::IObject* value)
                                 { SetAttribute(name, value); });
    else if (withContent)
    {
        // CopyContentTo appends to the target's list, so bodies left here would end up mixed with
        // the copies.
        AuxBodies().clear();
        NoteAuxBodiesChanged();
        source->CopyContentTo(this, 0);
    }
    else
        source->DuplicateAttributesTo(*this);
    return true;
}

void CBlock::CopyContentTo(CBlock* target, int) const
{
    // The result is not needed: the call raises the internal error for a missing repeat-object
    // operation before the target is changed.
    CRepeatObjectCollection::Current();
    DuplicateAttributesTo(*target);
    // The target resolves the style through its own ancestors, so it must already be linked under
    // its body; with no body above it the import gives null.
    if (m_style)
        target->SetStyle(target->ImportStyle(m_style.Get()));
    if (m_charFormat)
        target->SetCharFormat(*m_charFormat);
    if (m_blockFormat)
        target->SetBlockFormat(*m_blockFormat);
    for (const CCollectionRef<IAuxBody>& entry : AuxBodies())
    {
        auto* aux = dynamic_cast<CAuxBody*>(entry.Get());
        KORV_ASSERT(aux);
        Korv::CPtr<CAuxBody> copy = aux->DuplicateOnce();
        target->AuxBodies().emplace_back(copy.Get(), AuxCollectionOf(target->GetAttributeDocument(), target->IsAttached()));
        target->NoteAuxBodiesChanged();
    }
}

// Asked again for the same block in one operation, it returns the first copy where it already
// stands and ignores the place given. Siblings are copied in order by passing each copy on: A's
// copy becomes the first child, then B's goes after it.
Korv::CPtr<CBlock> CBlock::CopyOnceInto(CBlock* parentCopy, CBlock* previousCopy, int flags)
{
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    if (auto* found = dynamic_cast<CBlock*>(repeat.FindDuplicate(static_cast<IBlock*>(this))))
        return Korv::CPtr<CBlock>(found);
    Korv::CPtr<CBlock> copy = CreateEmpty(flags);
    if (previousCopy)
        previousCopy->InsertAfter(copy.Get());
    else
    {
        KORV_ASSERT(parentCopy);
        parentCopy->PrependChild(copy.Get());
    }
    // Recorded before the content is copied, so that anything in the content leading back to this
    // block finds this copy instead of starting another. The cast must match the one used in the
    // lookup above, as the address of the interface is the key.
    repeat.SetDuplicate(static_cast<IBlock*>(this), static_cast<IBlock*>(copy.Get()));
    CopyContentTo(copy.Get(), flags);
    return copy;
}

// Unlike CopyContentTo, this hands over the style pointer without importing it, and a null style
// clears the target's, while a format missing here leaves the target's format as it was.
void CBlock::CopyFormatsTo(CBlock* target) const
{
    target->SetStyle(m_style.Get());
    if (m_charFormat)
        target->SetCharFormat(*m_charFormat);
    if (m_blockFormat)
        target->SetBlockFormat(*m_blockFormat);
}

// Target must be another block, since the loop appends to its list while walking this one. This
// list is not emptied here, so both blocks hold the bodies afterwards, now anchored at the target.
void CBlock::MoveAuxBodiesTo(CBlock* target, bool withAuxBodies) const
{
    if (withAuxBodies)
        for (const CCollectionRef<IAuxBody>& entry : AuxBodies())
        {
            target->AuxBodies().emplace_back(entry.Get(),
                                             AuxCollectionOf(target->GetAttributeDocument(), target->IsAttached()));
            if (auto* aux = dynamic_cast<CAuxBody*>(entry.Get()))
                aux->SetAnchorBlock(target);
            target->NoteAuxBodiesChanged();
        }
    ShareAttributesTo(*target);
}

Korv::CPtr<IAttributePattern> CBlock::CreateAttributePattern()
{
    KORV_ASSERT(GetAttributeDocument());
    // The document is the pattern's validation callback, so patterns made from blocks of one
    // document meet the same-callback condition of CDiffAttributePattern.
    Korv::CPtr<CAttributePattern> pattern(new CAttributePattern(&CTextDocument::FromInterface(GetAttributeDocument())));
    pattern->CollectNamedAttributes(*this);
    pattern->AddObjects(AuxBodies().Items());
    return Korv::CPtr<IAttributePattern>(pattern.Get());
}

namespace
{
CParagraph* FindLeafParagraph(CBlock* block, bool last)
{
    while (CBlock* child = last ? block->GetLastChild() : block->GetFirstChild())
    {
        KORV_ASSERT(!block->IsParagraph());
        block = child;
    }
    return block->AsParagraph();
}
} // namespace

CParagraph* CBlock::GetFirstParagraph()
{
    return FindLeafParagraph(this, false);
}

CParagraph* CBlock::GetLastParagraph()
{
    return FindLeafParagraph(this, true);
}

} // namespace Text
