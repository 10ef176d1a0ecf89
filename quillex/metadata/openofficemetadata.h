// The meta part ("meta.xml") of an OpenDocument package read into metadata information: the
// standard elements under the vocabulary's keys, user-defined fields as "user:" and their name.
#pragma once

#include "general/metadatainfo.h"

#include <xmltools/xmlelement.h>

#include <korv/object.h>

namespace MetadataFormats
{
class COpenOfficeMetadata
{
public:
    virtual ~COpenOfficeMetadata() = default;

    // The "meta.xml" entry of a zip package; a package without one is "ERR_QLX_FILE_CORRUPT".
    Korv::CPtr<Quillex::CMetadataInfo> ReadOdfMetaFromPackage(const Korv::CUnicodeString& packagePath);
    // An unpacked meta part: a root other than "office:document-meta" is "ERR_QLX_FILE_CORRUPT", a
    // root without "office:meta" and malformed XML "ERR_XML_ERROR".
    Korv::CPtr<Quillex::CMetadataInfo> ReadOdfMeta(const Korv::CUnicodeString& metaPartPath);
    // The children of "office:meta" in document order; a later element replaces an earlier value of
    // its key. A user-defined field without "meta:name" is "ERR_XML_ERROR".
    Korv::CPtr<Quillex::CMetadataInfo> ReadOdfMetaElements(const CXMLElement& meta);
    // Times and durations in the vocabulary's form; false when the value is not to be stored.
    static bool ConvertOdfMetaValue(const Korv::CUnicodeString& key, Korv::CUnicodeString& value);
    // A value of the type: "date" as a FILETIME number (a zone offset applied, a time without one
    // taken as UTC), "time" an ISO 8601 duration from the zero time; false for a value that does not
    // parse, which is skipped. Other types keep their value.
    static bool ConvertOdfTypedValue(const Korv::CUnicodeString& type, Korv::CUnicodeString& value);
};
} // namespace MetadataFormats
