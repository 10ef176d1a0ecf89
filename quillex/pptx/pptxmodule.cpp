#include "pptx/pptxmodule.h"

#include "metadata/officexmetadataformatfilter.h"
#include "pptx/pptxdocumentinfo.h"
#include "pptx/pptxfilter.h"
#include "pptx/pptxpreviewreader.h"
#include "pptx/pptxxmlfilter.h"

#include <korv/exception.h>

#include <iterator>

namespace OXml
{
namespace
{
const Korv::CMessageText messages[] = {
    {u"MSG_QLX_FILTER_PPTX_NAME", u"PowerPoint presentation"},
    {u"MSG_QLX_FILTER_PPTX_XML_NAME", u"PowerPoint XML presentation"},
};

const Korv::CStaticInitializer steps[] = {
    {"ZVK.Qlx.Pptx.PptxDocumentInfoClass", &RegisterPptxDocumentInfo, &UnregisterPptxDocumentInfo},
};

Korv::CUnicodeString PreviewPackage(const Korv::CUnicodeString& path, int maxLength, Korv::IObject*)
{
    return ReadPptxPreviewText(path, maxLength);
}

Korv::CUnicodeString PreviewFlatPackage(const Korv::CUnicodeString& path, int maxLength, Korv::IObject*)
{
    return ReadPptxXmlPreviewText(path, maxLength);
}

const Quillex::CTextFilterEntry filters[] = {
    {u"PptxFilter", &Quillex::CreatePptxFilter, &PreviewPackage},
    {u"PptxXmlFilter", &Quillex::CreatePptxXmlFilter, &PreviewFlatPackage},
};
const Quillex::CMetadataFilterEntry metadataFilters[] = {
    {u"PptxMetadataFilter", &Quillex::CreatePptxMetadataFilter},
};
} // namespace

const Quillex::CFormatModule pptxModule{"pptx", steps, filters, metadataFilters, nullptr, messages};
} // namespace OXml
