/*
 * Maps styles from elsewhere onto the body's own collection and handles the parts of block
 * behaviour that differ at a root. CBlock::ImportStyle climbs the parents until it arrives here,
 * where the current repeat-object operation remembers which style stands for which. Sibling
 * insertion is an internal error, as a root has no siblings.
 */
#include "engine/bodyimpl.h"

#include "engine/repeatobjectcollection.h"
#include "format/stylecollection.h"
#include "format/styleimpl.h"

namespace Text
{
void CBodyItem::InsertBefore(IBlock*)
{
    KORV_INTERNAL_ERROR();
}

void CBodyItem::InsertAfter(IBlock*)
{
    KORV_INTERNAL_ERROR();
}

IStyle* CBodyItem::ImportStyle(IStyle* style)
{
    IStyleCollection* styles = GetStyleCollection();
    KORV_ASSERT(styles && style);
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    if (auto* copy = dynamic_cast<IStyle*>(repeat.FindDuplicate(style)))
        return copy;
    if (IStyle* found = styles->FindStyle(style->GetName()))
    {
        // A style of the same name is used as it is, without copying the source's properties over
        // it.
        repeat.SetDuplicate(style, found);
        return found;
    }
    IStyle* made = styles->CreateStyle(style->GetName());
    // Recorded before the links are followed, so a cycle of base or next styles ends here.
    repeat.SetDuplicate(style, made);
    if (IStyle* base = style->GetBaseStyle())
        ImportStyle(base);
    if (IStyle* next = style->GetNextStyle())
        ImportStyle(next);
    auto* engine = dynamic_cast<CStyle*>(style);
    KORV_ASSERT(engine);
    // By now the base and next styles have their duplicates recorded too.
    engine->CopyToDuplicate(made);
    return made;
}

void CBodyItem::Simplify(ISimplifyCallback* callback, int flags)
{
    CBlock::Simplify(callback, flags);
    if (!(flags & 1) || !GetStyleCollection())
        return;
    auto* styles = dynamic_cast<CStyleCollection*>(GetStyleCollection());
    KORV_ASSERT(styles);
    styles->UnlinkStyles();
    styles->RemoveAllStylesSilently();
}

Korv::CPtr<CBlock> CBodyItem::CreateEmpty(int) const
{
    return Korv::CPtr<CBlock>(new CBodyItem());
}
} // namespace Text
