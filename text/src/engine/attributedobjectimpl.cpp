/*
 * Keeps an object's named values in a bag that is one heap block, made with the first value and
 * grown as more come, and keeps the registration of named values in step with the owner's
 * document. Setting, copying and loading all erase a name before they add it, so a name stands in
 * a bag once at most. Attaching and detaching walk the bag and those of nested values, and go by
 * document pointers that have to be set beforehand.
 */
#include "engine/attributedobjectimpl.h"

#include "engine/attributenametable.h"

#include "engine/documentimpl.h"
#include "engine/repeatobjectcollection.h"
#include "engine/sortedentries.h"

#include <text/cachedcast.h>
#include <text/textattribute.h>

#include <korv/archive.h>
#include <korv/exception.h>

#include <algorithm>
#include <new>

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

// The block is larger than a CBag and came from plain operator new, so a delete expression would
// not fit it: the destructor runs by hand and the raw memory goes back.
void CAttributedObject::CBag::CDelete::operator()(CBag* bag) const
{
    bag->~CBag();
    ::operator delete(static_cast<void*>(bag));
}

CAttributedObject::CBag::CHolder CAttributedObject::CBag::Make(int capacity)
{
    KORV_ASSERT(capacity >= 0 && capacity < (1 << 30));
    void* memory = nullptr;
    try
    {
        memory = ::operator new(sizeof(CBag) + static_cast<size_t>(capacity) * sizeof(value_type));
    }
    catch (const std::bad_alloc&)
    {
        Korv::ThrowMemoryException();
    }
    CHolder bag(::new (memory) CBag());
    bag->m_capacity = static_cast<std::uint32_t>(capacity);
    return bag;
}

// Capacities run 0, 1, 2, 3, 4, 6, 9. The entries are copied, and the extension is taken over only
// after the last copy, so a copy that throws leaves the old bag whole.
CAttributedObject::CBag::CHolder CAttributedObject::CBag::Grown(CHolder& bag)
{
    const size_t capacity = bag->m_capacity;
    CHolder grown = Make(static_cast<int>(capacity + std::max<size_t>(capacity / 2, 1)));
    for (const value_type& entry : *bag)
    {
        ::new (static_cast<void*>(grown->end())) value_type(entry);
        ++grown->m_size;
    }
    grown->m_following = bag->m_following;
    grown->Extension = std::move(bag->Extension);
    return grown;
}

CAttributedObject::CBag::const_iterator CAttributedObject::CBag::find(const Korv::CUnicodeString& name) const
{
    return std::find_if(begin(), end(),
                        [&](const value_type& entry) { return CAttributeNameTable::SameName(entry.first.Get(), name); });
}

void CAttributedObject::CBag::erase(const CBagName& name)
{
    for (size_t i = 0; i < m_size; ++i)
        if (begin()[i].first == name)
        {
            RemoveAt(i);
            return;
        }
}

void CAttributedObject::CBag::erase(const Korv::CUnicodeString& name)
{
    const const_iterator found = find(name);
    if (found != end())
        RemoveAt(static_cast<size_t>(found - begin()));
}

// Later entries move down one place and the emptied last slot is destroyed. Of four entries,
// removing index 1 moves 2 and 3 to 1 and 2, destroys slot 3 and leaves a size of 3; order and
// capacity stay.
void CAttributedObject::CBag::RemoveAt(size_t index)
{
    value_type* entries = begin();
    std::move(entries + index + 1, entries + m_size, entries + index);
    entries[--m_size].~value_type();
}

void CAttributedObject::CBag::emplace(const CBagName& name, CNamedCollectionRef&& holder)
{
    KORV_ASSERT(!IsFull());
    ::new (static_cast<void*>(end())) value_type(name, std::move(holder));
    ++m_size;
}

void CAttributedObject::CBag::clear()
{
    while (m_size > 0)
        begin()[--m_size].~value_type();
}

const CAttributedObject::CBag& CAttributedObject::Bag() const
{
    // Shared by all objects without a bag. Its size is 0, so nothing is read behind its header,
    // where there is no room for entries.
    static const CBag none{};
    return m_attributes ? *m_attributes : none;
}

CAttributedObject::CBag& CAttributedObject::MutableBag()
{
    if (!m_attributes)
        m_attributes = CBag::Make(0);
    return *m_attributes;
}

void CAttributedObject::AddEntry(const CBagName& name, CNamedCollectionRef&& holder)
{
    if (!m_attributes)
        m_attributes = CBag::Make(1);
    else if (m_attributes->IsFull())
        m_attributes = CBag::Grown(m_attributes);
    m_attributes->emplace(name, std::move(holder));
}

Korv::IObject* CAttributedObject::GetAttribute(const Korv::CUnicodeString& name) const
{
    if (!m_attributes)
        return nullptr;
    auto it = m_attributes->find(name);
    return it == m_attributes->end() ? nullptr : it->second.Get();
}

// Null removes the name. A named value whose name the document already has is ignored, and the old
// entry stays.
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
    // Interned once: the bag then finds the name by its entry's address.
    const CBagName entry(name);
    // The new holder exists by now, so the value stays held even if the old entry was its last
    // other reference. A replacement reuses the slot freed here without allocating.
    Erase(entry);
    AddEntry(entry, std::move(holder));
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
        // Marks outlive the walk and are cleared afterwards in a second one, on failure too: a
        // mark left behind would make the next attach or detach skip that bag.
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
    if (!m_attributes || m_attributes->IsFollowing())
        return;
    // Set before going down: if A holds B and B holds A, the walk marks A, then B, and turns back
    // when it meets A again.
    m_attributes->SetFollowing(true);
    // Each nested object goes by its own document pointer, not by that of the object that holds
    // it. A null target takes the registration away.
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
    if (!m_attributes || !m_attributes->IsFollowing())
        return;
    m_attributes->SetFollowing(false);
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
        // There is no copy of this value, so the target keeps what it has under the name.
        if (!copy)
            continue;
        target.Erase(name);
        target.AddEntry(name, CNamedCollectionRef(copy.Get(), collection));
    }
}

void CAttributedObject::ForEachAttribute(
    const std::function<void(const Korv::CUnicodeString&, Korv::IObject*)>& f) const
{
    // Runs over the live bag, so f must not set or remove attributes of this object: entries would
    // shift or their block be freed under the loop.
    for (const auto& [name, holder] : Bag())
        f(name, holder.Get());
}

void CAttributedObject::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(GetAttributeCount());
        CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
        // Bag order changes with replacements, since a new entry goes to the end; the archive
        // therefore takes the entries in sorted order.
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
        const CBagName entry(name);
        // A name read twice keeps its later value, and a later null leaves no entry at all.
        Erase(entry);
        if (value)
            AddEntry(entry, CNamedCollectionRef(value.Get(), nullptr));
    }
}
} // namespace Text
