// The tables through which the metadata readers map each format's property ids and names onto the
// keys of the metadata vocabulary (the keys and their display messages are the framework's, see
// general/metadatainfo.h).
//
// The tables are built by libquillex's start-up and destroyed by its shut-down; they are null
// outside it and read-only in between, so any thread may read them.
#pragma once

#include <korv/hashmap.h>
#include <korv/string.h>

namespace MetadataFormats
{
// A property-set id and its key. The OLE tables end with an empty key and id 0.
struct CPropertyIdKey
{
    Korv::CUnicodeString Key;
    int Id = 0;
};

// Property name (exact text) to key.
using CPropertyNameMap = Korv::CHashMap<Korv::CUnicodeString, Korv::CUnicodeString>;

// One key per index of the Word associated-strings table; an empty key is not read.
constexpr int wordAssociatedStringCount = 18;

extern const CPropertyIdKey* SummaryInformationKeys;
extern const CPropertyIdKey* DocumentSummaryInformationKeys;
extern const Korv::CUnicodeString* WordAssociatedStringKeys;
// Lower-case qualified names of the children of the core and extended properties roots.
extern const CPropertyNameMap* OfficeXPropertyNameMap;
// Qualified names of the children of "office:meta", compared as written.
extern const CPropertyNameMap* OdfMetaNameMap;
// Control words of the RTF info group.
extern const CPropertyNameMap* RtfInfoNameMap;
// Lower-case names of HTML meta elements that pages and other writers give properties.
extern const CPropertyNameMap* HtmlMetaNameMap;

// The key the map gives the name (exact, case-sensitive), or false when the name has none.
bool FindPropertyKey(const CPropertyNameMap& map, const Korv::CUnicodeString& name, Korv::CUnicodeString& key);

// Start-up step: builds the tables in the order declared above; the reverse step destroys them in
// reverse.
void BuildMetadataTables();
void DestroyMetadataTables();
} // namespace MetadataFormats
