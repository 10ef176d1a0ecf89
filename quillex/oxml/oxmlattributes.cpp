#include "oxml/oxmlattributes.h"

#include "general/storage.h"
#include "general/storagefunctions.h"
#include "oxml/oxmlcommon.h"

#include <text/attributedobject.h>
#include <text/document.h>
#include <text/position.h>

#include <korv/archive.h>
#include <korv/exception.h>

namespace OXml
{
namespace
{
using Quillex::CObjectStorage;

void RequireObjectAndName(Text::IAttributedObject* object, const Korv::CUnicodeString& name)
{
    if (!object || name.IsEmpty())
        KORV_INTERNAL_ERROR();
}

// Importers keep these for their own exporters: a copy of the text does not carry them along.
template <class T> void Store(Text::IAttributedObject* object, const Korv::CUnicodeString& name, T value)
{
    RequireObjectAndName(object, name);
    object->SetAttribute(name, Korv::CPtr<CObjectStorage<T>>(new CObjectStorage<T>(std::move(value), false)).Get());
}

template <class T> bool Read(Text::IAttributedObject* object, const Korv::CUnicodeString& name, T& value)
{
    RequireObjectAndName(object, name);
    return Quillex::TryGetStoredValue(object, name, value);
}

CXMLElement LoadKept(CXMLBaseDocument& document, const Korv::CUnicodeString& kept)
{
    return kept.IsEmpty() ? CXMLElement() : document.LoadXml(kept);
}

CXMLElement OrCreate(CXMLBaseDocument& document, CXMLElement kept, const Korv::CUnicodeString& elementName)
{
    return kept.IsEmpty() ? document.CreateRoot(elementName) : kept;
}
} // namespace

void SetIntAttribute(int value, Text::IAttributedObject* object, const Korv::CUnicodeString& name)
{
    Store(object, name, value);
}

void SetInt64Attribute(long long value, Text::IAttributedObject* object, const Korv::CUnicodeString& name)
{
    Store(object, name, value);
}

bool GetIntAttribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name, int& value)
{
    return Read(object, name, value);
}

bool GetInt64Attribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name, long long& value)
{
    return Read(object, name, value);
}

void SetStringAttribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name,
                        const Korv::CUnicodeString& value)
{
    if (value.IsEmpty())
        KORV_INTERNAL_ERROR();
    Store(object, name, value);
}

void SetRangeStringAttribute(Text::ITextPosition* start, Text::ITextPosition* end, const Korv::CUnicodeString& name,
                             const Korv::CUnicodeString& value)
{
    if (!start || !end || name.IsEmpty() || value.IsEmpty() || start->IsEqual(end))
        KORV_INTERNAL_ERROR();
    Text::ITextDocument* document = Quillex::GetPositionDocument(start);
    document->SetObjectAttribute(
        name, Korv::CPtr<CObjectStorage<Korv::CUnicodeString>>(new CObjectStorage<Korv::CUnicodeString>(value, false)).Get(),
        start, end);
}

Korv::CUnicodeString GetStringAttribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name)
{
    Korv::CUnicodeString value;
    Read(object, name, value);
    return value;
}

Korv::CUnicodeString GetRangeStringAttribute(Text::ITextPosition* position, const Korv::CUnicodeString& name)
{
    if (!position || name.IsEmpty())
        KORV_INTERNAL_ERROR();
    Korv::IObject* value = Quillex::GetPositionDocument(position)->GetObjectAttribute(name, position);
    if (!value)
        return {};
    auto* storage = dynamic_cast<CObjectStorage<Korv::CUnicodeString>*>(value);
    if (!storage)
        KORV_INTERNAL_ERROR();
    return storage->value;
}

void KeepElementXml(Text::IAttributedObject* object, const CXMLElement& element)
{
    if (element.IsEmpty())
        return;
    SetStringAttribute(object, MakeXmlDataAttributeName(element.GetName()), element.GetXml());
}

void KeepElementXmlOnRange(const CXMLElement& element, Text::ITextPosition* start, Text::ITextPosition* end)
{
    if (element.IsEmpty())
        return;
    SetRangeStringAttribute(start, end, MakeXmlDataAttributeName(element.GetName()), element.GetXml());
}

CXMLElement GetKeptElement(CXMLBaseDocument& document, Text::IAttributedObject* object,
                           const Korv::CUnicodeString& elementName)
{
    return LoadKept(document, GetStringAttribute(object, MakeXmlDataAttributeName(elementName)));
}

CXMLElement GetKeptElementOrCreate(CXMLBaseDocument& document, Text::IAttributedObject* object,
                                   const Korv::CUnicodeString& elementName)
{
    return OrCreate(document, GetKeptElement(document, object, elementName), elementName);
}

CXMLElement GetKeptRangeElementOrCreate(CXMLBaseDocument& document, Text::ITextPosition* position,
                                        const Korv::CUnicodeString& elementName)
{
    const Korv::CUnicodeString kept = GetRangeStringAttribute(position, MakeXmlDataAttributeName(elementName));
    return OrCreate(document, LoadKept(document, kept), elementName);
}

void StoreXmlAttributes(Korv::CArchive& ar, const CXMLAttributes& attributes)
{
    Korv::CArray<Korv::CUnicodeString> localNames, values, uris;
    Korv::CArray<int> uriIndexes;
    for (int i = 0; i < attributes.GetCount(); ++i)
    {
        const Korv::CUnicodeString uri = attributes.GetNamespaceUri(i);
        int index = 0;
        while (index < uris.GetSize() && uris[index] != uri)
            ++index;
        if (index == uris.GetSize())
            uris.Add(uri);
        localNames.Add(attributes.GetLocalName(i));
        uriIndexes.Add(index);
        values.Add(attributes.GetValue(i));
    }
    ar << localNames << uriIndexes << values << uris;
}

CXMLAttributes LoadXmlAttributes(Korv::CArchive& ar, const CXMLNamespacesMap* map)
{
    Korv::CArray<Korv::CUnicodeString> localNames, values, uris;
    Korv::CArray<int> uriIndexes;
    ar >> localNames >> uriIndexes >> values >> uris;
    ar.Check(uriIndexes.GetSize() == localNames.GetSize() && values.GetSize() == localNames.GetSize());
    CXMLAttributes attributes(map);
    for (int i = 0; i < localNames.GetSize(); ++i)
    {
        ar.Check(uriIndexes[i] >= 0 && uriIndexes[i] < uris.GetSize());
        attributes.AddAttribute(uris[uriIndexes[i]], localNames[i], values[i]);
    }
    return attributes;
}
} // namespace OXml
