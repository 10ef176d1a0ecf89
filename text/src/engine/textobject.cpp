// The text object's setters and archive.
#include "engine/textobject.h"
#include "engine/repeatobjectcollection.h"

namespace Text
{
namespace
{
// Document archives of this version or below carry only the int and string maps.
constexpr int lastVersionWithoutObjectMaps = 23;

template <class V>
void Replace(Korv::CHashMap<Korv::CUnicodeString, V>& map, const Korv::CUnicodeString& name, V value)
{
    // A replaced entry goes to the end of the map's order, as a new one.
    map.RemoveKey(name);
    map.SetAt(name, std::move(value));
}

template <class V, class W>
void StoreMap(Korv::CArchive& ar, const Korv::CHashMap<Korv::CUnicodeString, V>& map, W&& writeValue)
{
    ar.WriteCount(map.GetCount());
    int written = 0;
    for (const auto& entry : map)
    {
        ar << entry.first;
        writeValue(entry.second);
        ++written;
    }
    KORV_ASSERT(written == map.GetCount());
}

// minEntrySize: the fewest bytes an entry takes, so that a false count is refused at once.
template <class V, class R>
void LoadMap(Korv::CArchive& ar, Korv::CHashMap<Korv::CUnicodeString, V>& map, int minEntrySize,
             R&& readValue)
{
    const int count = ar.ReadCount(minEntrySize);
    map.Prepare(std::min(count, Korv::CArchive::maxPreparedEntries));
    for (int i = 0; i < count; ++i)
    {
        Korv::CUnicodeString name;
        ar >> name;
        V value = readValue();
        map.SetAt(name, std::move(value));
    }
}

void StoreObjects(Korv::CArchive& ar, const Korv::CArray<Korv::CPtr<Korv::IObject>>& objects)
{
    ar.WriteCount(objects.GetSize());
    for (const Korv::CPtr<Korv::IObject>& object : objects)
        ar.WriteObject(object.Get());
}

Korv::CArray<Korv::CPtr<Korv::IObject>> LoadObjects(Korv::CArchive& ar)
{
    const int count = ar.ReadCount(1);
    Korv::CArray<Korv::CPtr<Korv::IObject>> objects;
    objects.Reserve(std::min(count, Korv::CArchive::maxPreparedElements));
    for (int i = 0; i < count; ++i)
        objects.Add(ar.ReadObject());
    return objects;
}
} // namespace

void CTextObject::SetInt(const Korv::CUnicodeString& name, int value)
{
    Replace(m_ints, name, value);
}

void CTextObject::SetData(const Korv::CUnicodeString& name, const Korv::CArray<int>& values)
{
    Replace(m_data, name, values);
}

void CTextObject::SetString(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value)
{
    Replace(m_strings, name, value);
}

void CTextObject::SetObject(const Korv::CUnicodeString& name, Korv::CPtr<Korv::IObject> object)
{
    Replace(m_objects, name, std::move(object));
}

void CTextObject::SetArray(const Korv::CUnicodeString& name,
                           const Korv::CArray<Korv::CPtr<Korv::IObject>>& objects)
{
    Replace(m_arrays, name, objects);
}

void CTextObject::Serialize(Korv::CArchive& ar)
{
    const int version = CRepeatObjectCollection::Current().GetArchiveVersion();
    const bool withObjectMaps = version == 0 || version > lastVersionWithoutObjectMaps;
    if (ar.IsStoring())
    {
        StoreMap(ar, m_ints, [&](int v) { ar << static_cast<std::int32_t>(v); });
        StoreMap(ar, m_strings, [&](const Korv::CUnicodeString& v) { ar << v; });
        if (!withObjectMaps)
            return;
        StoreMap(ar, m_objects, [&](const Korv::CPtr<Korv::IObject>& v) { ar.WriteObject(v.Get()); });
        StoreMap(ar, m_data, [&](const Korv::CArray<int>& v) { ar << v; });
        StoreMap(ar, m_arrays,
                 [&](const Korv::CArray<Korv::CPtr<Korv::IObject>>& v) { StoreObjects(ar, v); });
        return;
    }
    CMap<int> ints;
    CMap<Korv::CUnicodeString> strings;
    CMap<Korv::CPtr<Korv::IObject>> objects;
    CMap<Korv::CArray<int>> data;
    CMap<Korv::CArray<Korv::CPtr<Korv::IObject>>> arrays;
    Korv::LoadOrBadArchive(ar,
                           [&]
                           {
                               LoadMap(ar, ints, 5,
                                       [&]
                                       {
                                           std::int32_t v = 0;
                                           ar >> v;
                                           return static_cast<int>(v);
                                       });
                               LoadMap(ar, strings, 2,
                                       [&]
                                       {
                                           Korv::CUnicodeString v;
                                           ar >> v;
                                           return v;
                                       });
                               if (!withObjectMaps)
                                   return;
                               LoadMap(ar, objects, 2, [&] { return ar.ReadObject(); });
                               LoadMap(ar, data, 5,
                                       [&]
                                       {
                                           Korv::CArray<int> v;
                                           ar >> v;
                                           return v;
                                       });
                               LoadMap(ar, arrays, 5, [&] { return LoadObjects(ar); });
                           });
    m_ints = std::move(ints);
    m_strings = std::move(strings);
    if (!withObjectMaps)
        return;
    m_objects = std::move(objects);
    m_data = std::move(data);
    m_arrays = std::move(arrays);
}
} // namespace Text
