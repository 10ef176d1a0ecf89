/*
 * Holds a style's own formats and its links to a base and a next style. Effective formats are
 * worked out along the base chain on each request and not stored, so a change to a base shows at
 * once in the styles built on it. Setters store first and then notify through the collection.
 * Links stay within one collection and the base chain stays free of cycles, which setting, copying
 * and loading each check in their own way.
 */
#include "format/styleimpl.h"

#include "engine/repeatobjectcollection.h"
#include "format/effectiveformats.h"
#include "format/formatarithmetic.h"
#include "format/stylecollection.h"

#include <korv/archive.h>

#include <unordered_set>

namespace Text
{
CStyle::CStyle(CStyleCollection* collection, const Korv::CUnicodeString& name)
    : m_collection(collection), m_name(name)
{
}

void CStyle::Changed()
{
    // A style made for loading has no collection yet and changes without notice.
    if (m_collection)
        m_collection->FireStyleChanged(this);
}

void CStyle::SetDisplayName(const Korv::CUnicodeString& name)
{
    m_displayName = name;
    Changed();
}

CStyle* CStyle::CheckLinkTarget(IStyle* style) const
{
    if (!style)
        return nullptr;
    auto* engine = dynamic_cast<CStyle*>(style);
    // Also catches a style that isn't a CStyle, as the cast then gives null. A null argument has
    // returned before and means no link.
    KORV_ASSERT(engine && engine->m_collection == m_collection);
    return engine;
}

bool CStyle::WouldCloseBaseCycle(const IStyle* base) const
{
    std::unordered_set<const IStyle*> passed;
    // If B is based on A, making B the base of A walks B, then A, and finds this style. A style as
    // its own base is found at the first step. The set of passed styles ends the walk if the chain
    // already loops elsewhere.
    for (const IStyle* s = base; s && passed.insert(s).second; s = s->GetBaseStyle())
        if (s == this)
            return true;
    return false;
}

void CStyle::SetBaseStyle(IStyle* style)
{
    CStyle* base = CheckLinkTarget(style);
    KORV_ASSERT(!WouldCloseBaseCycle(base));
    m_base.SetObject(base);
    Changed();
}

void CStyle::SetNextStyle(IStyle* style)
{
    // No cycle test here: a style may well be followed by itself.
    m_next.SetObject(CheckLinkTarget(style));
    Changed();
}

bool CStyle::HasSameFormats(IStyle* other) const
{
    KORV_ASSERT(other);
    // Compares effective formats, so styles with different bases can be equal. Names, links and
    // attributes play no part.
    if (!AreCharFormatsEqual(GetCharFormat(true), other->GetCharFormat(true)))
        return false;
    return AreBlockFormatsEqual(GetBlockFormat(true), other->GetBlockFormat(true));
}

CCharFormat CStyle::GetCharFormat(bool effective) const
{
    if (!effective)
        return m_charFormat;
    CCharFormat format;
    return GetStyleCharFormat(format, this);
}

void CStyle::SetCharFormat(const CCharFormat& format)
{
    m_charFormat = format;
    Changed();
}

CBlockFormat CStyle::GetBlockFormat(bool effective) const
{
    if (!effective)
        return m_blockFormat;
    CBlockFormat format;
    return GetStyleChainBlockFormat(format, this);
}

void CStyle::SetBlockFormat(const CBlockFormat& format)
{
    m_blockFormat = format;
    Changed();
}

void CStyle::ClearLinksSilently()
{
    m_base.SetObject(nullptr);
    m_next.SetObject(nullptr);
}

void CStyle::CopyToDuplicate(IStyle* target) const
{
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    auto* copy = dynamic_cast<CStyle*>(target);
    KORV_ASSERT(copy);
    DuplicateAttributesTo(*copy);
    copy->m_name = m_name;
    copy->m_displayName = m_displayName;
    copy->m_charFormat = m_charFormat;
    copy->m_blockFormat = m_blockFormat;
    // The link must lead to the copy of the base, not to the original. When no duplicate is found,
    // the link stays empty.
    auto* base = dynamic_cast<IStyle*>(repeat.FindDuplicate(m_base.Get()));
    copy->m_base.SetObject(base && !copy->WouldCloseBaseCycle(base) ? base : nullptr);
    copy->m_next.SetObject(dynamic_cast<IStyle*>(repeat.FindDuplicate(m_next.Get())));
}

void CStyle::Serialize(Korv::CArchive& ar)
{
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    if (ar.IsStoring())
    {
        repeat.WriteObject(ar, m_collection);
        ar << m_name << m_displayName;
        repeat.WriteObject(ar, m_base.Get());
        ar << m_charFormat << m_blockFormat;
        repeat.WriteObject(ar, m_next.Get());
        CAttributedObject::Serialize(ar);
        return;
    }
    // Set before the first nested read, as the objects read below may refer back to this style.
    repeat.SetObjectBeingRead(this);
    Korv::CPtr<Korv::IObject> owner = repeat.ReadObject(ar);
    auto* collection = dynamic_cast<CStyleCollection*>(owner.Get());
    if (!collection)
        ar.BadArchive();
    // Must be set before the links are checked, since sameCollection compares against it.
    m_collection = collection;
    ar >> m_name >> m_displayName;
    Korv::CPtr<IStyle> base;
    SerializeSharedObject(base, ar);
    ar >> m_charFormat >> m_blockFormat;
    Korv::CPtr<IStyle> next;
    // Both links are read in full even if they are dropped afterwards, which keeps the archive
    // position right for the attributes.
    SerializeSharedObject(next, ar);
    // A link to a style of another collection, or a base that closes a cycle, is dropped.
    auto sameCollection = [&](IStyle* s)
    {
        auto* engine = dynamic_cast<CStyle*>(s);
        return engine && engine->m_collection == m_collection;
    };
    m_base.SetObject(sameCollection(base.Get()) && !WouldCloseBaseCycle(base.Get()) ? base.Get() : nullptr);
    m_next.SetObject(sameCollection(next.Get()) ? next.Get() : nullptr);
    CAttributedObject::Serialize(ar);
}
} // namespace Text
