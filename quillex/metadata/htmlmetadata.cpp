#include "metadata/htmlmetadata.h"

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
