// The named collection and its holder.
#include "engine/objectcollection.h"

#include <text/cachedcast.h>
#include <text/textattribute.h>

namespace Text
{
namespace
{
ITextAttribute& AsTextAttribute(Korv::IObject* object)
{
    auto* attribute = dynamic_cast<ITextAttribute*>(object);
    KORV_ASSERT(attribute);
    return *attribute;
}
} // namespace

int CNamedObjectCollection::Add(Korv::IObject* object)
{
    m_names[AsTextAttribute(object).GetName()] = object;
    return CObjectCollection::Add(object);
}

int CNamedObjectCollection::Remove(Korv::IObject* object)
{
    Korv::CUnicodeString name = AsTextAttribute(object).GetName();
    int remaining = Release(object);
    if (remaining == 0)
    {
        // Another attribute of the same name may have taken the entry meanwhile; it stays. When
        // this one held it, another still listed under the name takes it over.
        auto it = m_names.find(name);
        if (it != m_names.end() && it->second == object)
        {
            m_names.erase(it);
            if (m_listedNames.count(name))
                for (int i = 0; i < GetCount(); ++i)
                    if (AsTextAttribute(GetAt(i)).GetName() == name)
                    {
                        m_names[name] = GetAt(i);
                        break;
                    }
        }
    }
    return remaining;
}

void CNamedObjectCollection::OnAdded(Korv::IObject* object)
{
    // Another kind of object read from an archive is refused once the list is read.
    if (auto* attribute = dynamic_cast<ITextAttribute*>(object))
        ++m_listedNames[attribute->GetName()];
}

void CNamedObjectCollection::OnRemoved(Korv::IObject* object)
{
    auto* attribute = dynamic_cast<ITextAttribute*>(object);
    if (!attribute)
        return;
    auto it = m_listedNames.find(attribute->GetName());
    if (it != m_listedNames.end() && --it->second <= 0)
        m_listedNames.erase(it);
}

void CNamedObjectCollection::RecountNames()
{
    m_listedNames.clear();
    for (int i = 0; i < GetCount(); ++i)
        OnAdded(GetAt(i));
}

void CNamedObjectCollection::ForgetUnheld()
{
    CObjectCollection::ForgetUnheld();
    RecountNames();
    std::erase_if(m_names, [&](const auto& entry)
                  { return IndexOf(entry.second) < 0 && GetHolderCount(entry.second) == 0; });
}

bool CNamedObjectCollection::HasName(const Korv::CUnicodeString& name) const
{
    return m_names.count(name) != 0;
}

Korv::IObject* CNamedObjectCollection::FindName(const Korv::CUnicodeString& name) const
{
    auto it = m_names.find(name);
    return it == m_names.end() ? nullptr : it->second;
}

void CNamedObjectCollection::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        CObjectCollection::Serialize(ar);
        return;
    }
    // The objects the list had before leave it unannounced.
    try
    {
        CObjectCollection::Serialize(ar);
    }
    catch (...)
    {
        RecountNames();
        throw;
    }
    RecountNames();
    m_names.clear();
    for (int i = 0; i < GetCount(); ++i)
    {
        auto* attribute = dynamic_cast<ITextAttribute*>(GetAt(i));
        if (!attribute)
            ar.BadArchive();
        m_names[attribute->GetName()] = GetAt(i);
    }
}

bool CNamedCollectionRef::IsNamedAttribute(Korv::IObject* object)
{
    // Asked of every value a block or a paragraph takes.
    auto* attribute = CachedCast<ITextAttribute>(object);
    return attribute && attribute->IsNamed();
}

CNamedCollectionRef::CNamedCollectionRef(Korv::IObject* object, CNamedObjectCollection* candidate)
    : m_object(object), m_collection(candidate && IsNamedAttribute(object) ? candidate : nullptr)
{
    Register();
}

// The other holds a collection only for a named attribute, so its choice stands.
CNamedCollectionRef::CNamedCollectionRef(const CNamedCollectionRef& other)
    : m_object(other.m_object), m_collection(other.m_collection)
{
    Register();
}

CNamedCollectionRef& CNamedCollectionRef::operator=(const CNamedCollectionRef& other)
{
    if (this != &other)
        Assign(other.m_object.Get(), other.m_collection);
    return *this;
}

CNamedCollectionRef::~CNamedCollectionRef()
{
    Unregister();
}

void CNamedCollectionRef::SetCollection(CNamedObjectCollection* candidate)
{
    Assign(m_object.Get(), candidate);
}

void CNamedCollectionRef::Assign(Korv::IObject* object, CNamedObjectCollection* candidate)
{
    // Without a candidate (a value leaving its document) there is nothing to ask of the value.
    CNamedObjectCollection* collection = candidate && IsNamedAttribute(object) ? candidate : nullptr;
    if (object == m_object.Get() && collection == m_collection)
        return;
    Korv::CPtr<Korv::IObject> keep(object);
    Unregister();
    m_object = object;
    m_collection = collection;
    Register();
}

void CNamedCollectionRef::Register()
{
    if (m_object && m_collection)
        m_collection->Add(m_object.Get());
}

void CNamedCollectionRef::Unregister()
{
    if (m_object && m_collection)
        std::exchange(m_collection, nullptr)->Remove(m_object.Get());
}
} // namespace Text
