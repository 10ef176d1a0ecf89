// The core and extended properties of an Office Open XML package read into metadata information
// under the vocabulary's keys.
#pragma once

#include "general/metadatainfo.h"

#include <korv/object.h>
#include <xmltools/xmlnamespacesmap.h>

namespace OXml
{
class CRelationships;
}

namespace MetadataFormats
{
// The target of the package's core-properties relationship under either type writers give it
// (LibreOffice writes "officedocument" in place of "package"); empty when there is none.
Korv::CUnicodeString FindCorePropertiesTarget(const OXml::CRelationships& packageRelationships);
// The extended-properties part's target under either type writers use; empty when there is none.
Korv::CUnicodeString FindExtendedPropertiesTarget(const OXml::CRelationships& packageRelationships);

class COfficeXMetadata
{
public:
    virtual ~COfficeXMetadata() = default;

    // A zip package on disk. A package without "_rels/.rels", without either property
    // relationship or without either target part is "ERR_QLX_FILE_CORRUPT": it is rejected, not
    // read in part.
    Korv::CPtr<Quillex::CMetadataInfo> ReadOfficeXPropertiesFromPackage(const Korv::CUnicodeString& packagePath);
    // Two part files already unpacked; a path that names no file is the file-not-found exception.
    Korv::CPtr<Quillex::CMetadataInfo> ReadOfficeXProperties(const Korv::CUnicodeString& extendedPartPath,
                                                             const Korv::CUnicodeString& corePartPath);
    // One part into the info: the root must have the expected name (any case), or
    // "ERR_QLX_FILE_CORRUPT"; malformed XML is "ERR_XML_ERROR".
    void ReadOfficeXPropertyPart(const Korv::CUnicodeString& path, const Korv::CUnicodeString& expectedRoot,
                                 const CXMLNamespacesMap* map, Quillex::IMetadataInfo& info);
    // The value in the vocabulary's form: times as FILETIME numbers, the total editing time in
    // minutes as a span from the zero time. False when the value is not to be stored (a time that
    // does not parse or lies before the FILETIME origin).
    // docProps/custom.xml into the info: each "property" with a name and a value element (of
    // whatever type) under the custom-property prefix and its name, the value's text as written.
    // Another root is "ERR_QLX_FILE_CORRUPT"; malformed XML is "ERR_XML_ERROR".
    void ReadOfficeXCustomPropertiesPart(const Korv::CUnicodeString& path, Quillex::IMetadataInfo& info);
    static bool ConvertOfficeXPropertyValue(const Korv::CUnicodeString& key, Korv::CUnicodeString& value);
};

// A W3C date and time (a profile of ISO 8601): YYYY, YYYY-MM, YYYY-MM-DD, or a date with
// "Thh:mm", "Thh:mm:ss" or "Thh:mm:ss.s" and a zone designator ("Z", "+hh:mm", "-hh:mm"), as UTC.
// False for any other text or an impossible date.
bool ParseW3cDateTime(const Korv::CUnicodeString& text, Korv::CTime& time);
// The same with a full date (YYYY-MM-DD) and an optional zone designator: a time without one is
// taken as written, as UTC.
bool ParseIsoDateTime(const Korv::CUnicodeString& text, Korv::CTime& time);
} // namespace MetadataFormats
