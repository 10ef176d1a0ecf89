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
const Korv::CMessageText pptxNameMessage[] = {{u"MSG_QLX_FILTER_PPTX_NAME", u"PowerPoint presentation"}};
const Korv::CMessageText pptxXmlNameMessage[] = {{u"MSG_QLX_FILTER_PPTX_XML_NAME", u"PowerPoint XML presentation"}};

void AddPptxNameMessage()
{
    Korv::AddMessageTexts(pptxNameMessage, std::size(pptxNameMessage));
}

void RemovePptxNameMessage()
{
    Korv::RemoveMessageTexts(pptxNameMessage, std::size(pptxNameMessage));
}

void AddPptxXmlNameMessage()
{
    Korv::AddMessageTexts(pptxXmlNameMessage, std::size(pptxXmlNameMessage));
}

void RemovePptxXmlNameMessage()
{
    Korv::RemoveMessageTexts(pptxXmlNameMessage, std::size(pptxXmlNameMessage));
}

const Korv::CStaticInitializer steps[] = {
    {"ZVK.Qlx.Pptx.PptxDocumentInfoClass", &RegisterPptxDocumentInfo, &UnregisterPptxDocumentInfo},
    {"MSG_QLX_FILTER_PPTX_NAME", &AddPptxNameMessage, &RemovePptxNameMessage},
    {"MSG_QLX_FILTER_PPTX_XML_NAME", &AddPptxXmlNameMessage, &RemovePptxXmlNameMessage},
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

const Quillex::CFormatModule pptxModule{"pptx", steps, filters, metadataFilters};
} // namespace OXml
