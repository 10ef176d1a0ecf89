// The attribute pattern's operations on per-character stores, for every store type. Included by
// attributepattern.h only.
#pragma once

#include "engine/objectcallback.h"

#include <text/body.h>

#include <algorithm>

namespace Text
{
namespace PatternStores
{
template <class V> Korv::IObject* ObjectOf(const V& value)
{
    return value.Get();
}

// f(value) for every strip that contains the offset, in strip order.
template <class S, class F> void ForStripsAt(const S& strips, int offset, F&& f)
{
    strips.VisitCovering(offset, [&](const auto& s) {
        f(s.Value);
        return false;
    });
}

// f(value) for every strip that overlaps [begin, end), in strip order.
template <class S, class F> void ForStripsOverlapping(const S& strips, int begin, int end, F&& f)
{
    strips.VisitOverlapping(begin, end, [&](const auto& s) {
        f(s.Value);
        return false;
    });
}

// Whether any stretch whose value satisfies the test covers [begin, end): a value met in several
// stretches counts when one of them covers the range, not only its first.
template <class S, class P> bool AnyStretchCovers(const S& strips, int begin, int end, P&& isValue)
{
    bool found = false;
    strips.VisitSpanning(begin, end, [&](const auto& s) { return found = isValue(s.Value); });
    return found;
}

template <class E> const Korv::CUnicodeString& EntryName(const E& entry)
{
    if constexpr (requires { entry.Name; })
        return entry.Name;
    else
        return entry.first;
}

// The pattern's entries of one kind against the values of the strips at the offset: per name the
// same values and as many, and no entry of a name the store lacks.
template <class M, class E, class Eq>
bool MatchValuesAt(const M& map, int offset, const std::vector<E>& entries, Eq&& equal)
{
    size_t counted = 0;
    for (int i = 0; i < map.GetNameCount(); ++i)
    {
        const Korv::CUnicodeString& name = map.GetName(i);
        std::vector<const typename M::value_type*> here;
        ForStripsAt(map.GetStripsAt(i), offset, [&](const auto& value) { here.push_back(&value); });
        size_t ofName = 0;
        for (const E& entry : entries)
        {
            if (!(EntryName(entry) == name))
                continue;
            ++ofName;
            if (std::none_of(here.begin(), here.end(), [&](const auto* value) { return equal(entry, *value); }))
                return false;
        }
        if (ofName != here.size())
            return false;
        counted += ofName;
    }
    return counted == entries.size();
}

// The holder a store keeps for an object value.
template <class V> V MakeHolder(Korv::IObject* value, CNamedObjectCollection* collection)
{
    if constexpr (std::is_constructible_v<V, Korv::IObject*, CNamedObjectCollection*>)
        return V(value, collection);
    else
        return V(value);
}
} // namespace PatternStores

template <class M> void CAttributePattern::CollectObjectValuesAt(const M& map, int offset)
{
    for (int i = 0; i < map.GetNameCount(); ++i)
        PatternStores::ForStripsAt(map.GetStripsAt(i), offset,
                                   [&](const auto& value)
                                   {
                                       if (!HasObjectPair(map.GetName(i), PatternStores::ObjectOf(value)))
                                           AddObjectValue(map.GetName(i), PatternStores::ObjectOf(value), false);
                                   });
}

template <class S> void CAttributePattern::CollectObjectsAt(const S& anchors, int offset)
{
    PatternStores::ForStripsAt(anchors, offset,
                               [&](const auto& value) { m_objects.emplace_back(PatternStores::ObjectOf(value)); });
}

template <class M> void CAttributePattern::CollectObjectValues(const M& map, int begin, int end)
{
    for (int i = 0; i < map.GetNameCount(); ++i)
    {
        const Korv::CUnicodeString& name = map.GetName(i);
        PatternStores::ForStripsOverlapping(
            map.GetStripsAt(i), begin, end,
            [&](const auto& holder)
            {
                Korv::IObject* value = PatternStores::ObjectOf(holder);
                auto first = std::find_if(m_objectValues.begin(), m_objectValues.end(),
                                          [&](const CObjectEntry& e) { return e.Name == name; });
                if (first == m_objectValues.end())
                    AddObjectValue(name, value, false);
                else if (!HasObjectPair(name, value) && !IsUnmergeableAttribute(first->Value.Get()))
                    AddObjectValue(name, value, false);
            });
    }
}

template <class S> void CAttributePattern::CollectObjects(const S& anchors, int begin, int end)
{
    PatternStores::ForStripsOverlapping(anchors, begin, end,
                                        [&](const auto& value)
                                        {
                                            if (!HasObject(PatternStores::ObjectOf(value)))
                                                m_objects.emplace_back(PatternStores::ObjectOf(value));
                                        });
}

template <class M> void CAttributePattern::RetainObjectValuesCovering(const M& map, int begin, int end)
{
    CheckRange(begin, end);
    for (CObjectEntry& entry : m_objectValues)
    {
        const auto* strips = map.FindStrips(entry.Name);
        if (!strips || !PatternStores::AnyStretchCovers(*strips, begin, end, [&](const auto& held)
                                                        { return PatternStores::ObjectOf(held) == entry.Value.Get(); }))
            entry.Partial = true;
    }
    for (int i = 0; i < map.GetNameCount(); ++i)
    {
        const Korv::CUnicodeString& name = map.GetName(i);
        if (std::any_of(m_objectValues.begin(), m_objectValues.end(),
                        [&](const CObjectEntry& e) { return e.Name == name; }))
            continue;
        bool taken = false;
        PatternStores::ForStripsOverlapping(map.GetStripsAt(i), begin, end,
                                            [&](const auto& holder)
                                            {
                                                if (taken)
                                                    return;
                                                taken = true;
                                                AddObjectValue(name, PatternStores::ObjectOf(holder), true);
                                            });
    }
}

template <class S> void CAttributePattern::RetainObjectsCovering(const S& anchors, int begin, int end)
{
    CheckRange(begin, end);
    for (size_t i = m_objects.size(); i-- > 0;)
    {
        Korv::IObject* object = m_objects[i].Get();
        if (!PatternStores::AnyStretchCovers(anchors, begin, end, [&](const auto& held)
                                             { return PatternStores::ObjectOf(held) == object; }))
            m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

template <class M>
void CAttributePattern::ApplyObjectValues(Korv::CArray<Korv::CUnicodeString>& names, M& map, int begin, int end,
                                          CNamedObjectCollection* collection, IObjectCallback* translator) const
{
    using V = typename M::value_type;
    for (const CObjectEntry& entry : m_objectValues)
    {
        KORV_ASSERT(!entry.Partial && entry.Value);
        // The translator may hold the only reference to the object it gives.
        Korv::CPtr<Korv::IObject> value(translator ? translator->TranslateObject(entry.Value.Get(), begin, end)
                                                   : entry.Value.Get());
        if (!value)
            continue;
        map.AddValue(entry.Name, PatternStores::MakeHolder<V>(value.Get(), collection), begin, end - begin);
        names.Add(entry.Name);
    }
}

template <class S>
void CAttributePattern::ApplyObjects(S& anchors, int begin, int end, CObjectCollection<IAuxBody>* auxBodies) const
{
    using V = typename S::value_type;
    for (const Korv::CPtr<Korv::IObject>& object : m_objects)
    {
        auto* aux = dynamic_cast<IAuxBody*>(object.Get());
        KORV_ASSERT(aux);
        if constexpr (std::is_constructible_v<V, IAuxBody*, CObjectCollection<IAuxBody>*>)
            anchors.AddValue(V(aux, auxBodies), begin, end - begin);
        else
            anchors.AddValue(V(aux), begin, end - begin);
    }
}

template <class S> bool CAttributePattern::MatchesObjectsAt(const S& anchors, int offset) const
{
    size_t count = 0;
    bool all = true;
    PatternStores::ForStripsAt(anchors, offset,
                               [&](const auto& value)
                               {
                                   ++count;
                                   all = all && HasObject(PatternStores::ObjectOf(value));
                               });
    return all && count == m_objects.size();
}

template <class M> bool MatchesObjectValuesAt(const M& map, int offset, const CAttributePattern& pattern)
{
    return PatternStores::MatchValuesAt(map, offset, pattern.GetObjectValues(),
                                        [](const CAttributePattern::CObjectEntry& entry, const auto& value)
                                        { return entry.Value.Get() == PatternStores::ObjectOf(value); });
}
} // namespace Text
