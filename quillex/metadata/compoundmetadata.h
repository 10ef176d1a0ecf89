// The SummaryInformation and DocumentSummaryInformation property sets of a compound file read into
// metadata information under the vocabulary's keys.
#pragma once

#include "metadata/metadatavocabulary.h"

#include <quillex/metadatainfo.h>

#include <ole/compoundfile.h>
#include <ole/propertyset.h>

namespace MetadataFormats
{
extern const Ole::CClassId summaryInformationFormatId;
extern const Ole::CClassId documentSummaryInformationFormatId;
// The second section of the DocumentSummaryInformation set: properties named by its dictionary.
extern const Ole::CClassId userDefinedPropertiesFormatId;

// Both sets, SummaryInformation first; keys already present are replaced by what a set holds. A
// null info is an internal error; a damaged set is "ERR_QLX_FILE_CORRUPT" (what was stored before
// it stays).
void ReadSummaryPropertySets(const Ole::CStorageReader& storage, Quillex::IMetadataInfo* info);
// The section of the format id in the storage's stream of that set. A storage without the stream,
// or a stream without that section, is no such set and reads nothing; so does a set without a
// code page. The table ends with an empty key; a table without entries is an internal error.
void ReadPropertySet(const Ole::CStorageReader& storage, const Ole::CClassId& formatId, const CPropertyIdKey* table,
                     Quillex::IMetadataInfo* info);
// The same over the bytes of a set's stream; for the DocumentSummaryInformation set the
// user-defined section too.
void ReadPropertySetStream(const Korv::CString& bytes, const Ole::CClassId& formatId, const CPropertyIdKey* table,
                           Quillex::IMetadataInfo* info);
// One section's properties of the table into the info: the reading steps after the set is found.
void ReadPropertySection(const Ole::CPropertySection& section, const CPropertyIdKey* table,
                         Quillex::IMetadataInfo& info);
// The named properties of a user-defined section into the info, each under the custom-property
// prefix and its name; a property without a name, or of a type read as no text, is left out.
void ReadUserDefinedSection(const Ole::CPropertySection& section, Quillex::IMetadataInfo& info);
// The value as text: 16- and 32-bit integers in decimal, booleans "true" or "false", 8-bit strings
// through the code page (none when the page is unknown), UTF-16 strings as they are, FILETIME
// values as their decimal count (none when negative); the empty text for any other type.
Korv::CUnicodeString PropertyValueToText(const Ole::CPropertyValue& value, int codePage);
// The section's code page (property 1, read unsigned), 0 when it has none.
int ReadPropertySetCodePage(const Ole::CPropertySection& section);
} // namespace MetadataFormats
