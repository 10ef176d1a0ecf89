#include "engine/attributedobjectimpl.h"

#include "engine/attributenametable.h"

#include "engine/documentimpl.h"
#include "engine/repeatobjectcollection.h"
#include "engine/sortedentries.h"

#include <text/cachedcast.h>
#include <text/textattribute.h>

#include <korv/archive.h>

#include <vector>

namespace Text
{
CNamedObjectCollection* GetNamedCollection(ITextDocument* document)
{
    if (!document)
        return nullptr;
    return &CTextDocument::FromInterface(document).GetNamedObjects();
}

CAttributedObject::CBagName::CBagName(const Korv::CUnicodeString& name) : m_name(&CAttributeNameTable::Intern(name))
{
}

CAttributeBagExtension::~CAttributeBagExtension() = default;

void CAttributedObject::RemoveAllAttributes()
{
    if (!m_attributes)
        return;
    if (m_attributes->Extension)
        m_attributes->clear();
    else
        m_attributes.reset();
}

const CAttributedObject::CBag& CAttributedObject::Bag() const
{
    static const CBag none{};
    return m_attributes ? *m_attributes : none;
}

CAttributedObject::CBag& CAttributedObject::MutableBag()
{
    if (!m_attributes)
        m_attributes = std::make_unique<CBag>();
    return *m_attributes;
}

Korv::IObject* CAttributedObject::GetAttribute(const Korv::CUnicodeString& name) const
{
    if (!m_attributes)
        return nullptr;
    auto it = m_attributes->find(name);
    return it == m_attributes->end() ? nullptr : it->second.Get();
}

void CAttributedObject::SetAttribute(const Korv::CUnicodeString& name, Korv::IObject* value)
{
    if (!value)
    {
        Erase(name);
        return;
    }
    if (IsNameTaken(value))
        return;
    CNamedCollectionRef holder(value, GetNamedCollection(m_attributeDocument));
    Erase(name);
    MutableBag().emplace(name, std::move(holder));
}

bool CAttributedObject::IsNameTaken(Korv::IObject* value) const
{
    if (!m_attributeDocument || !CNamedCollectionRef::IsNamedAttribute(value))
        return false;
    return GetNamedCollection(m_attributeDocument)->HasName(dynamic_cast<ITextAttribute*>(value)->GetName());
}

void CAttributedObject::AttachToDocument()
{
    try
    {
        FollowDocument(true);
    }
    catch (...)
    {
        ClearFollowMarks();
        throw;
    }
    ClearFollowMarks();
}

void CAttributedObject::DetachFromDocument()
{
    try
    {
        FollowDocument(false);
    }
    catch (...)
    {
        ClearFollowMarks();
        throw;
    }
    ClearFollowMarks();
}

void CAttributedObject::FollowDocument(bool attach)
{
    // Without values there is nothing to follow, nor a ring to be caught in.
    if (!m_attributes || m_attributes->Following)
        return;
    m_attributes->Following = true;
    CNamedObjectCollection* target = attach ? GetNamedCollection(m_attributeDocument) : nullptr;
    for (auto& [name, holder] : *m_attributes)
    {
        holder.SetCollection(target);
        if (auto* nested = CachedCast<CAttributedObject>(holder.Get()))
            nested->FollowDocument(attach);
    }
}

void CAttributedObject::ClearFollowMarks()
{
    if (!m_attributes || !m_attributes->Following)
        return;
    m_attributes->Following = false;
    for (auto& [name, holder] : *m_attributes)
        if (auto* nested = CachedCast<CAttributedObject>(holder.Get()))
            nested->ClearFollowMarks();
}

void CAttributedObject::DuplicateAttributesTo(CAttributedObject& target) const
{
    CopyAttributesTo(target, true);
}

void CAttributedObject::ShareAttributesTo(CAttributedObject& target) const
{
    CopyAttributesTo(target, false);
}

void CAttributedObject::CopyAttributesTo(CAttributedObject& target, bool duplicate) const
{
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    CNamedObjectCollection* collection = GetNamedCollection(target.m_attributeDocument);
    // A snapshot: a copy may land in this very bag when target is this object.
    std::vector<std::pair<CBagName, Korv::CPtr<Korv::IObject>>> values;
    for (const auto& [name, holder] : Bag())
        values.emplace_back(name, holder.Get());
    for (const auto& [name, value] : values)
    {
        Korv::CPtr<Korv::IObject> copy =
            duplicate ? repeat.DuplicateOnce(value.Get()) : repeat.ShareOnce(value.Get());
        if (!copy)
            continue;
        target.Erase(name.Get());
        target.MutableBag().emplace(name, CNamedCollectionRef(copy.Get(), collection));
    }
}

void CAttributedObject::ForEachAttribute(
    const std::function<void(const Korv::CUnicodeString&, Korv::IObject*)>& f) const
{
    for (const auto& [name, holder] : Bag())
        f(name, holder.Get());
}

void CAttributedObject::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(GetAttributeCount());
        CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
        for (const auto* entry : SortedEntries(Bag()))
        {
            ar << entry->first.Get();
            repeat.WriteObject(ar, entry->second.Get());
        }
        return;
    }
    RemoveAllAttributes();
    // A name takes at least one byte and a reference four.
    int count = ar.ReadCount(5);
    for (int i = 0; i < count; ++i)
    {
        Korv::CUnicodeString name;
        ar >> name;
        Korv::CPtr<Korv::IObject> value;
        SerializeSharedObject(value, ar);
        Erase(name);
        if (value)
            MutableBag().emplace(name, CNamedCollectionRef(value.Get(), nullptr));
    }
}
} // namespace Text
