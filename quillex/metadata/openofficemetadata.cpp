/*
 * Turns the "meta.xml" of an OpenDocument package into a metadata object. Control runs from the
 * package to the unpacked part and on to the children of its meta element, and a caller may enter
 * at any of these steps. Standard elements are stored under vocabulary keys and user-defined
 * fields under their own names, and both send dates and durations through the same typed
 * conversion.
 */
#include "metadata/openofficemetadata.h"

#include "general/metadatainfo.h"
#include "general/simplepackage.h"
#include "metadata/metadatavocabulary.h"
#include "metadata/officexmetadata.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/oxmlnamespaces.h"

namespace MetadataFormats
{
Korv::CPtr<Quillex::CMetadataInfo> COpenOfficeMetadata::ReadOdfMetaFromPackage(const Korv::CUnicodeString& packagePath)
{
    // Kept alive until the part has been read, since the path below refers to the file it
    // unpacked.
    Quillex::CSimplePackage package(packagePath);
    const Korv::CUnicodeString metaPart = package.ExtractEntry(u"meta.xml");
    CheckFileData(!metaPart.IsEmpty());
    return ReadOdfMeta(metaPart);
}

Korv::CPtr<Quillex::CMetadataInfo> COpenOfficeMetadata::ReadOdfMeta(const Korv::CUnicodeString& metaPartPath)
{
    const OXml::COXmlFileDocument document(metaPartPath, OXml::OdfMetaNamespaces, false);
    const CXMLElement root = document.GetRoot();
    CheckFileData(!root.IsEmpty() && root.GetName() == u"office:document-meta");
    return ReadOdfMetaElements(root.GetChild(u"office:meta"));
}

Korv::CPtr<Quillex::CMetadataInfo> COpenOfficeMetadata::ReadOdfMetaElements(const CXMLElement& meta)
{
    Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
    for (CXMLElement child = meta.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
    {
        const Korv::CUnicodeString name = child.GetName();
        Korv::CUnicodeString value = child.GetText();
        Korv::CUnicodeString key;
        // The name is looked up as written, without the lower-casing the Office Open XML reader
        // applies.
        if (FindPropertyKey(*OdfMetaNameMap, name, key))
        {
            if (!value.IsEmpty() && ConvertOdfMetaValue(key, value))
                info->SetValue(key, value);
            // Reached also when the value was empty or did not convert, so a known element is
            // never tried as a user-defined field.
            continue;
        }
        if (name != u"meta:user-defined")
            continue;
        const CXMLAttributes attributes = child.GetAttributes();
        // A missing name attribute raises an error, whereas one that is present but empty just
        // skips the field.
        const Korv::CUnicodeString field = attributes.GetRequiredValue(u"meta:name");
        if (field.IsEmpty() || value.IsEmpty())
            continue;
        Korv::CUnicodeString type;
        // A field without a type keeps its text, as does one of a type other than date or time.
        if (attributes.FindAttribute(u"meta:value-type", type) && !ConvertOdfTypedValue(type, value))
            continue;
        info->SetValue(Quillex::userPropertyPrefix + field, value);
    }
    return info;
}

// Standard elements are not asked for a type; the key decides whether the text is read as a date
// or as a duration.
bool COpenOfficeMetadata::ConvertOdfMetaValue(const Korv::CUnicodeString& key, Korv::CUnicodeString& value)
{
    if (key == u"created" || key == u"lastprinted" || key == u"lastsaved")
        return ConvertOdfTypedValue(u"date", value);
    if (key == u"edittime")
        return ConvertOdfTypedValue(u"time", value);
    return true;
}

bool COpenOfficeMetadata::ConvertOdfTypedValue(const Korv::CUnicodeString& type, Korv::CUnicodeString& value)
{
    if (type == u"date")
    {
        // The text is trimmed and parsed in a copy, so a date that does not parse leaves the
        // caller's value as it was.
        Korv::CUnicodeString text = value;
        text.Trim(); // the schema's date types collapse white space
        Korv::CTime time;
        return ParseIsoDateTime(text, time) && Quillex::FormatTimeAsNumber(time, value);
    }
    if (type == u"time")
    {
        Korv::CUnicodeString text = value;
        text.Trim();
        // The parser passes over what precedes "P"; a duration must start with it.
        const int designator = !text.IsEmpty() && text[0] == u'-' ? 1 : 0;
        // In "-PT5M" the "P" is expected at index 1, in "PT5M" at index 0. A lone "-" has length 1
        // and is refused by the first test, before the index is used.
        if (text.Length() <= designator || text[designator] != u'P')
            return false;
        bool negative = false;
        Korv::CTime span;
        return Quillex::ParseIsoDuration(text, negative, span) && Quillex::FormatTimeAsNumber(span, value);
    }
    return true;
}
} // namespace MetadataFormats
