// The attributes of an HTML page's meta elements as document properties: each attribute of a
// meta element under "html:" and its name, and the property a named one gives.
#pragma once

#include <libxmlandwrapper/htmlitem.h>

#include <quillex/metadatainfo.h>

#include <korv/string.h>

namespace MetadataFormats
{
// Every attribute of the element with a name and a non-empty first value piece, in list order;
// a null info or an empty handle is an internal error.
void ReadHtmlMetadata(const HtmlOnLibxml::CHtmlItem& metaElement, Quillex::IMetadataInfo* info);
// The property a meta element's name and content give, under the document's own key (author as
// creator, a date as its time number, and every key the properties know under its own name), so
// that writers of other formats have it; a name of no property, an empty content or a date that
// does not parse adds nothing. The title is the page's TITLE element's, not a meta element's.
void AddHtmlMetaProperty(const Korv::CUnicodeString& name, const Korv::CUnicodeString& content,
                         Quillex::IMetadataInfo* info);
// "html:" + the name = the value, when both are not empty.
void AddHtmlMetadataValue(const Korv::CUnicodeString& attributeName, const Korv::CUnicodeString& value,
                          Quillex::IMetadataInfo* info);
} // namespace MetadataFormats
