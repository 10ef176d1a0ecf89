#include "metadata/htmlmetadata.h"

#include "metadata/metadatavocabulary.h"
#include "metadata/officexmetadata.h"

#include "general/metadatainfo.h"

#include <korv/exception.h>

using Korv::CUnicodeString;

namespace MetadataFormats
{
void AddHtmlMetadataValue(const CUnicodeString& attributeName, const CUnicodeString& value,
                          Quillex::IMetadataInfo* info)
{
    if (attributeName.IsEmpty() || value.IsEmpty())
        return;
    info->SetValue(u"html:" + attributeName, value);
}

void AddHtmlMetaProperty(const CUnicodeString& name, const CUnicodeString& content, Quillex::IMetadataInfo* info)
{
    if (!info)
        KORV_INTERNAL_ERROR();
    CUnicodeString value = content;
    value.Trim();
    CUnicodeString key = name;
    key.Trim();
    key.MakeLower();
    if (value.IsEmpty() || key.IsEmpty())
        return;
    CUnicodeString mapped;
    if (HtmlMetaNameMap && FindPropertyKey(*HtmlMetaNameMap, key, mapped))
        key = mapped;
    else if (CUnicodeString shown; key == u"title" || key == u"thumbnail" || key == u"password" ||
                                   !Quillex::CMetadataInfo().GetKeyDisplayName(key, shown))
        return;
    if (key == u"created" || key == u"lastsaved" || key == u"lastprinted")
    {
        Korv::CTime time;
        if (!ParseIsoDateTime(value, time) || !Quillex::FormatTimeAsNumber(time, value))
            return;
    }
    info->SetValue(key, value);
}

void ReadHtmlMetadata(const HtmlOnLibxml::CHtmlItem& metaElement, Quillex::IMetadataInfo* info)
{
    if (!info || metaElement.IsEmpty())
        KORV_INTERNAL_ERROR();
    Korv::CArray<HtmlOnLibxml::CHtmlAttribute> attributes;
    metaElement.GetAttributes(attributes);
    for (int i = 0; i < attributes.GetSize(); ++i)
    {
        CUnicodeString name;
        Korv::CArray<CUnicodeString> values;
        if (attributes[i].GetName(name) && attributes[i].GetValues(values) && values.GetSize() > 0)
            AddHtmlMetadataValue(name, values[0], info);
    }
}
} // namespace MetadataFormats
