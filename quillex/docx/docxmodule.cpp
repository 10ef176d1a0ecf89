#include "docx/docxmodule.h"

#include "docx/docxdocumentinfo.h"
#include "docx/docxfilters.h"
#include "docx/docxpreviewreader.h"
#include "docx/wmlattributeobjects.h"
#include "docx/wmlformat.h"
#include "metadata/officexmetadataformatfilter.h"

namespace OXml
{
namespace
{
const Korv::CMessageText messages[] = {
    {u"MSG_QLX_FILTER_WORDDOCX_NAME", u"Word document"},
    {u"MSG_QLX_FILTER_DOCX_XML_NAME", u"Word XML document"},
};
const Korv::CStaticInitializer steps[] = {
    {"DOCX attribute objects", &RegisterWmlAttributeObjects, &UnregisterWmlAttributeObjects},
    {"ZVK.Qlx.Docx.DocxInfo", &RegisterDocxDocumentInfo, &UnregisterDocxDocumentInfo},
    {"WordprocessingML property element orders", &FillWmlElementOrders, &ClearWmlElementOrders},
};

Korv::CUnicodeString PreviewPackage(const Korv::CUnicodeString& path, int maxLength, Korv::IObject*)
{
    return ReadDocxPreviewText(path, maxLength);
}

Korv::CUnicodeString PreviewFlatPackage(const Korv::CUnicodeString& path, int maxLength, Korv::IObject*)
{
    return ReadDocxXmlPreviewText(path, maxLength);
}

const Quillex::CTextFilterEntry filters[] = {
    {u"WordDocXFilter", &Quillex::CreateDocxFilter, &PreviewPackage},
    {u"DocxXmlFilter", &Quillex::CreateDocxXmlFilter, &PreviewFlatPackage},
};
const Quillex::CMetadataFilterEntry metadataFilters[] = {
    {u"DocxMetadataFilter", &Quillex::CreateDocxMetadataFilter},
};
} // namespace

const Quillex::CFormatModule docxModule{"docx", steps, filters, metadataFilters, nullptr, messages};
} // namespace OXml
