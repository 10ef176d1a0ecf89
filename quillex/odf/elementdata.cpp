/*
 * Saves, loads and looks up the records that keep OpenDocument markup beside the text model. One
 * Serialize method per record runs in both directions: it asks the archive whether it is storing,
 * and the order of its calls is the archive layout, so both directions must visit the same fields
 * in the same order. Derived records write their own version, then the base part, then their own
 * fields. Loading empties a collection before filling it, so old entries never mix with loaded
 * ones. The register and unregister functions at the end list the same classes and must be kept in
 * step.
 */
#include "odf/elementdata.h"

#include "odf/odfnamespaces.h"

#include <korv/exception.h>

#include <algorithm>

namespace Odf
{
namespace
{
void SerializeString(Korv::CArchive& ar, Korv::CUnicodeString& s)
{
    if (ar.IsStoring())
        ar << s;
    else
        ar >> s;
}

// Stores the attributes as parallel arrays plus a table of distinct namespace URIs, so a URI
// shared by many attributes is written once. Attributes with the URIs A, B, A give uris [A, B] and
// uriIndexes [0, 1, 0]; loading turns each index back into its URI.
void SerializeAttributes(Korv::CArchive& ar, CXMLAttributes& attributes)
{
    Korv::CArray<Korv::CUnicodeString> localNames;
    Korv::CArray<int> uriIndexes;
    Korv::CArray<Korv::CUnicodeString> values;
    Korv::CArray<Korv::CUnicodeString> uris;
    if (ar.IsStoring())
    {
        for (int i = 0; i < attributes.GetCount(); ++i)
        {
            const Korv::CUnicodeString uri = attributes.GetNamespaceUri(i);
            int index = uris.Find(uri);
            if (index < 0)
                index = uris.Add(uri);
            localNames.Add(attributes.GetLocalName(i));
            uriIndexes.Add(index);
            values.Add(attributes.GetValue(i));
        }
    }
    // These four calls serve both directions. When loading, the arrays are still empty here and
    // get filled; when storing, the loop above has filled them.
    SerializeStrings(ar, localNames);
    SerializeInts(ar, uriIndexes);
    SerializeStrings(ar, values);
    SerializeStrings(ar, uris);
    if (ar.IsStoring())
        return;
    // The loop below indexes all three arrays with one counter, so their lengths must agree before
    // it starts. uris is left out because it holds distinct URIs and may be shorter.
    ar.Check(localNames.GetSize() == uriIndexes.GetSize() && localNames.GetSize() == values.GetSize());
    attributes.RemoveAll();
    for (int i = 0; i < localNames.GetSize(); ++i)
    {
        // The index comes from the archive, so it is checked against the loaded table before it is
        // used.
        ar.Check(uriIndexes[i] >= 0 && uriIndexes[i] < uris.GetSize());
        attributes.AddAttribute(uris[uriIndexes[i]], localNames[i], values[i]);
    }
}

template <class T> void SerializeKnownObject(Korv::CArchive& ar, Korv::CPtr<T>& object)
{
    // ReadObject refuses another class with "ERR_BAD_ARCHIVE" before loading it.
    ar.SerializeObject(object);
}
} // namespace

void SerializeStrings(Korv::CArchive& ar, Korv::CArray<Korv::CUnicodeString>& strings)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(strings.GetSize());
        for (const Korv::CUnicodeString& s : strings)
            ar << s;
        return;
    }
    strings.RemoveAll();
    // The argument grows with the least room an entry takes: 1 for a string here, 4 for one 32-bit
    // integer in SerializeInts.
    const int count = ar.ReadCount(1);
    for (int i = 0; i < count; ++i)
    {
        Korv::CUnicodeString s;
        ar >> s;
        strings.Add(s);
    }
}

// Values pass through std::int32_t in both directions, which fixes the stored width at 32 bits.
void SerializeInts(Korv::CArchive& ar, Korv::CArray<int>& values)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(values.GetSize());
        for (const int v : values)
            ar << static_cast<std::int32_t>(v);
        return;
    }
    values.RemoveAll();
    const int count = ar.ReadCount(4);
    for (int i = 0; i < count; ++i)
    {
        std::int32_t v = 0;
        ar >> v;
        values.Add(v);
    }
}

void CTextRangeAttribute::Serialize(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
    SerializeString(ar, ObjectName);
}

void CElementData::Serialize(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
    CTextRangeAttribute::Serialize(ar);
    SerializeString(ar, ElementName);
}

// The base calls nest, so the stream holds three versions in a row (this class, CElementData,
// CTextRangeAttribute), then ObjectName, ElementName and Xml.
void CAtomElementData::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        CElementData::Serialize(ar);
        SerializeString(ar, Xml);
    });
}

CContainerElementData::CContainerElementData() : Attributes(OdfNamespaces) {}

void CContainerElementData::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        CElementData::Serialize(ar);
        SerializeAttributes(ar, Attributes);
        SerializeStrings(ar, PreludeChildrenXml);
        SerializeStrings(ar, EpilogueChildrenXml);
    });
}

void CMarkData::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        CTextRangeAttribute::Serialize(ar);
        SerializeKnownObject(ar, StartData);
        SerializeKnownObject(ar, EndData);
    });
}

void CAuxData::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        SerializeInts(ar, AuxIds);
    });
}

// Valid indexes are 0 to 3. The result refers to the member itself, so changes made through it are
// part of the record.
CStyleSection& CStylesExtraData::GetSection(int index)
{
    if (index < 0 || index >= sectionCount)
        KORV_INTERNAL_ERROR();
    return Sections[index];
}

// Setting the same family and name again replaces the earlier section.
void CStylesExtraData::SetStyleSection(int family, const Korv::CUnicodeString& name, int section)
{
    StyleSectionMap[{family, name}] = section;
}

// On a miss the section argument keeps the value the caller gave it.
bool CStylesExtraData::FindStyleSection(int family, const Korv::CUnicodeString& name, int& section) const
{
    const auto found = StyleSectionMap.find({family, name});
    if (found == StyleSectionMap.end())
        return false;
    section = found->second;
    return true;
}

void CStylesExtraData::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        SerializeString(ar, FontFaceDeclsXml);
        if (ar.IsStoring())
        {
            ar.WriteCount(static_cast<int>(StyleSectionMap.size()));
            // std::map iterates in key order, so equal maps are written in the same sequence
            // whatever the order of insertion.
            for (const auto& [key, section] : StyleSectionMap)
                ar << static_cast<std::int32_t>(key.first) << key.second << static_cast<std::int32_t>(section);
        }
        else
        {
            StyleSectionMap.clear();
            // 9 is 4 + 4 for the two integers and 1 for the name, the same 1 that SerializeStrings
            // uses for a string.
            const int count = ar.ReadCount(9);
            for (int i = 0; i < count; ++i)
            {
                std::int32_t family = 0;
                Korv::CUnicodeString name;
                std::int32_t section = 0;
                ar >> family >> name >> section;
                StyleSectionMap[{family, name}] = section;
            }
        }
        // No count is written for the sections, so a change of sectionCount changes the layout.
        for (CStyleSection& section : Sections)
            section.Serialize(ar);
        SerializeInts(ar, MasterPageAuxIds);
    });
}

void CTableExtraData::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        if (ar.IsStoring())
        {
            ar << static_cast<std::int32_t>(OriginColumn) << static_cast<std::int32_t>(OriginRow);
            ar.WriteCount(static_cast<int>(CoveredCells.size()));
            for (const auto& [point, id] : CoveredCells)
                ar << static_cast<std::int32_t>(point.first) << static_cast<std::int32_t>(point.second)
                   << static_cast<std::int32_t>(id);
            // Leaves only the lambda; the code below it is the loading half.
            return;
        }
        std::int32_t column = 0;
        std::int32_t row = 0;
        ar >> column >> row;
        OriginColumn = column;
        OriginRow = row;
        CoveredCells.clear();
        // 12 is three 32-bit integers: x, y and the aux id.
        const int count = ar.ReadCount(12);
        for (int i = 0; i < count; ++i)
        {
            std::int32_t x = 0;
            std::int32_t y = 0;
            std::int32_t id = 0;
            ar >> x >> y >> id;
            CoveredCells[{x, y}] = id;
        }
    });
}

// With the map {0: 5, 1: -1, 2: 6, 4: 9, 5: 6} the result is [5, 9, 6]: kind 1 is dropped for its
// -1, kind 3 is absent, and kind 5 repeats the 6 already taken from kind 2. Earlier contents of
// the argument are discarded.
void CMasterPageExtraData::CollectAuxIds(Korv::CArray<int>& out) const
{
    out.RemoveAll();
    // The first page's kinds came after the others were numbered.
    static constexpr int order[] = {0, 1, 4, 2, 3, 5};
    for (const int kind : order)
        if (const auto found = HeaderFooterAuxIds.find(kind);
            found != HeaderFooterAuxIds.end() && found->second != -1 && out.Find(found->second) < 0)
            out.Add(found->second);
}

void CMasterPageExtraData::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        SerializeIntMap(ar, HeaderFooterAuxIds);
    });
}

// The bases CTextRangeAttribute and CElementData are not registered; their fields travel as part
// of the derived records.
void RegisterElementDataClasses()
{
    Korv::RegisterClass<CAtomElementData>(u"ZVK.Qlx.Odf.AtomElementDataClass");
    Korv::RegisterClass<CContainerElementData>(u"ZVK.Qlx.Odf.ContainerElementDataClass");
    Korv::RegisterClass<CMarkData>(u"ZVK.Qlx.Odf.MarkDataClass");
    Korv::RegisterClass<CTableExtraData>(u"ZVK.Qlx.Odf.TableExtraDataClass");
    Korv::RegisterClass<CAuxData>(u"ZVK.Qlx.Odf.AuxDataClass");
    Korv::RegisterClass<CStylesExtraData>(u"ZVK.Qlx.Odf.StylesExtraDataClass");
    Korv::RegisterClass<CMasterPageExtraData>(u"ZVK.Qlx.Odf.MasterPageExtraDataClass");
}

// Goes through the classes in the reverse order of registration and finds them by type, not by
// registered name.
void UnregisterElementDataClasses()
{
    Korv::UnregisterCreateObjectFunction(typeid(CMasterPageExtraData));
    Korv::UnregisterCreateObjectFunction(typeid(CStylesExtraData));
    Korv::UnregisterCreateObjectFunction(typeid(CAuxData));
    Korv::UnregisterCreateObjectFunction(typeid(CTableExtraData));
    Korv::UnregisterCreateObjectFunction(typeid(CMarkData));
    Korv::UnregisterCreateObjectFunction(typeid(CContainerElementData));
    Korv::UnregisterCreateObjectFunction(typeid(CAtomElementData));
}
} // namespace Odf
