// The attributes of an HTML page's meta elements as document properties: each attribute of a
// meta element under "html:" and its name.
#pragma once

#include <libxmlandwrapper/htmlitem.h>

#include <quillex/metadatainfo.h>

#include <korv/string.h>

namespace MetadataFormats
{
// Every attribute of the element with a name and a non-empty first value piece, in list order;
// a null info or an empty handle is an internal error.
void ReadHtmlMetadata(const HtmlOnLibxml::CHtmlItem& metaElement, Quillex::IMetadataInfo* info);
// "html:" + the name = the value, when both are not empty.
void AddHtmlMetadataValue(const Korv::CUnicodeString& attributeName, const Korv::CUnicodeString& value,
                          Quillex::IMetadataInfo* info);
} // namespace MetadataFormats
