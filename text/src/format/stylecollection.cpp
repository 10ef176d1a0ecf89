/*
 * Keeps styles in a hash map by name and reports changes to listeners through Fire. The map is
 * brought up to date before a notification goes out, so a listener that looks a style up sees the
 * new state. Styles point back to their collection, which is why merging and loading take care of
 * that pointer as well as of the map.
 */
#include "format/stylecollection.h"

#include "engine/repeatobjectcollection.h"
#include "engine/sortedentries.h"
#include "format/styleimpl.h"

#include <korv/archive.h>

namespace Text
{
namespace
{
// The map holds interfaces, but links, attributes and the owner pointer are reached through
// CStyle. A null style fails the assertion too.
CStyle& Engine(IStyle* style)
{
    auto* engine = dynamic_cast<CStyle*>(style);
    KORV_ASSERT(engine);
    return *engine;
}
} // namespace

CStyleCollection::~CStyleCollection()
{
    // Styles that name each other release one another; nobody is told about a collection that
    // goes away.
    for (auto& [name, style] : m_styles)
        if (style)
            Engine(style.Get()).ClearLinksSilently();
    m_styles.clear();
    ReleaseListeners();
}

void CStyleCollection::Fire(void (IStyleCollectionNotification::*operation)(IStyleCollection*, IStyle*),
                            IStyle* style)
{
    Notify(operation, static_cast<IStyleCollection*>(this), style);
}

void CStyleCollection::FireStyleChanged(IStyle* style)
{
    Fire(&IStyleCollectionNotification::OnStyleChanged, style);
}

void CStyleCollection::GetStyles(Korv::CArray<Korv::CPtr<IStyle>>& styles)
{
    styles.RemoveAll();
    // The order is that of the hash map and so unspecified. The caller's array is separate from
    // the map and stays usable when styles are added or deleted meanwhile.
    for (const auto& [name, style] : m_styles)
        styles.Add(Korv::CPtr<IStyle>(style.Get()));
}

void CStyleCollection::GetConstStyles(Korv::CArray<Korv::CPtr<const IStyle>>& styles) const
{
    styles.RemoveAll();
    for (const auto& [name, style] : m_styles)
        styles.Add(Korv::CPtr<const IStyle>(style.Get()));
}

IStyle* CStyleCollection::FindStyle(const Korv::CUnicodeString& name) const
{
    auto it = m_styles.find(name);
    return it == m_styles.end() ? nullptr : it->second.Get();
}

IStyle* CStyleCollection::GetStyle(const Korv::CUnicodeString& name) const
{
    IStyle* style = FindStyle(name);
    KORV_ASSERT(style);
    return style;
}

IStyle* CStyleCollection::CreateStyle(const Korv::CUnicodeString& name)
{
    Korv::CPtr<IStyle> style(new CStyle(this, name));
    // emplace keeps an entry that is already there, so without this the new style would not be
    // listed under a name in use.
    m_styles.erase(name);
    m_styles.emplace(name, CCollectionRef<IStyle>(style.Get(), nullptr));
    Fire(&IStyleCollectionNotification::OnStyleAdded, style.Get());
    return style.Get();
}

void CStyleCollection::DeleteStyle(const Korv::CUnicodeString& name)
{
    auto it = m_styles.find(name);
    KORV_ASSERT(it != m_styles.end());
    // Taken before the entry goes, so that listeners can still be handed the style.
    Korv::CPtr<IStyle> style(it->second.Get());
    m_styles.erase(it);
    Fire(&IStyleCollectionNotification::OnStyleDeleted, style.Get());
}

void CStyleCollection::MergeFrom(const CStyleMap& other)
{
    for (const auto& [name, holder] : other)
    {
        CCollectionRef<IStyle> style(holder);
        if (!style)
            continue;
        // Done even for a style whose name is taken here: others may still hold it, and its plain
        // pointer must not keep naming the dissolved collection.
        Engine(style.Get()).SetCollection(this);
        if (m_styles.count(name))
            continue;
        m_styles.emplace(name, style);
        Fire(&IStyleCollectionNotification::OnStyleAdded, style.Get());
    }
}

void CStyleCollection::UnlinkStyles()
{
    // Each style notifies twice, even if its links were empty. Listeners must not add or delete
    // styles during this walk over the map.
    for (auto& [name, style] : m_styles)
    {
        style->SetBaseStyle(nullptr);
        style->SetNextStyle(nullptr);
    }
}

void CStyleCollection::ClearStyleAttributes()
{
    for (auto& [name, style] : m_styles)
        Engine(style.Get()).RemoveAllAttributes();
}

void CStyleCollection::Serialize(Korv::CArchive& ar)
{
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    if (ar.IsStoring())
    {
        // Registered before the entries, because each style writes a reference to its collection.
        repeat.RegisterStoredObject(ar, this);
        ar.WriteCount(static_cast<int>(m_styles.size()));
        // Sorting keeps the archive independent of the hash order.
        for (const auto* entry : SortedEntries(m_styles))
        {
            ar << entry->first;
            repeat.WriteObject(ar, entry->second.Get());
        }
        return;
    }
    repeat.RegisterLoadedObject(ar, this);
    m_styles.clear();
    // A name takes at least one byte and a reference four.
    int count = ar.ReadCount(5);
    for (int i = 0; i < count; ++i)
    {
        Korv::CUnicodeString name;
        ar >> name;
        Korv::CPtr<Korv::IObject> read = repeat.ReadObject(ar);
        auto* style = dynamic_cast<CStyle*>(read.Get());
        if (!style)
            continue; // only styles are listed
        // If a name occurs twice in the archive, the later style wins.
        m_styles.erase(name);
        m_styles.emplace(name, CCollectionRef<IStyle>(style, nullptr));
    }
}
} // namespace Text
