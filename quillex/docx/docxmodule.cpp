/*
 * Describes the DOCX format to the application as constant tables gathered in one CFormatModule:
 * start-up steps, text and metadata filters, messages and content detection. The filter names link
 * the tables, since detection answers with the name of an entry in the filter table. The two
 * preview functions only adapt the readers to the signature the table needs.
 */
#include "docx/docxmodule.h"

#include "docx/docxcommentreader.h"
#include "docx/docxdocumentinfo.h"
#include "docx/docxfilters.h"
#include "docx/docxpreviewreader.h"
#include "docx/wmlattributeobjects.h"
#include "docx/wmlformat.h"
#include "metadata/officexmetadataformatfilter.h"

#include <quillex/errors.h>

namespace OXml
{
namespace
{
const Korv::CMessageText messages[] = {
    {u"MSG_QLX_FILTER_WORDDOCX_NAME", u"Word document"},
    {u"MSG_QLX_FILTER_DOCX_XML_NAME", u"Word XML document"},
};
// Each row pairs a registration with the function that undoes it, so a new row needs both halves.
const Korv::CStaticInitializer steps[] = {
    {"DOCX attribute objects", &RegisterWmlAttributeObjects, &UnregisterWmlAttributeObjects},
    {"ZVK.Qlx.Docx.DocxInfo", &RegisterDocxDocumentInfo, &UnregisterDocxDocumentInfo},
    {"ZVK.Qlx.Docx.CommentReader", &RegisterDocxCommentReader, &UnregisterDocxCommentReader},
    {"WordprocessingML property element orders", &FillWmlElementOrders, &ClearWmlElementOrders},
};

// The third parameter is there for the table's function type; DOCX previews do not use it.
Korv::CUnicodeString PreviewPackage(const Korv::CUnicodeString& path, int maxLength, Korv::IObject*)
{
    return ReadDocxPreviewText(path, maxLength);
}

Korv::CUnicodeString PreviewFlatPackage(const Korv::CUnicodeString& path, int maxLength, Korv::IObject*)
{
    return ReadDocxXmlPreviewText(path, maxLength);
}

// Two entries for one format: the zip package and the flat XML form, each with its own factory and
// preview.
const Quillex::CTextFilterEntry filters[] = {
    {.name = Quillex::docxFilterName,
     .create = &Quillex::CreateDocxFilter,
     .preview = &PreviewPackage,
     .place = 2,
     .contentDetected = true},
    {.name = Quillex::docxXmlFilterName,
     .create = &Quillex::CreateDocxXmlFilter,
     .preview = &PreviewFlatPackage,
     .place = 3,
     .contentDetected = true},
};
const Quillex::CMetadataFilterEntry metadataFilters[] = {
    {Quillex::docxMetadataFilterName, &Quillex::CreateDocxMetadataFilter, 4},
};

const char16_t* const documentContentType =
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
// Both forms declare the same main content type, so the flag decides: false leads to the package
// filter, true to the flat XML filter.
const Quillex::CContentTypeRow contentTypes[] = {
    {false, documentContentType, Quillex::docxFilterName},
    {true, documentContentType, Quillex::docxXmlFilterName},
};
// Word 2003 XML, which is refused by its own error.
const Quillex::CRefusedNamespaceRow refusedNamespaces[] = {
    {u"http://schemas.microsoft.com/office/word/2003/wordml", &Quillex::ERR_QLX_XML_OFFICE_2003_UNSUPPORTED}};
const Quillex::CDetectionRows detection{.contentTypes = contentTypes,
                                        .refusedXmlNamespaces = refusedNamespaces};
} // namespace

// Refers to the tables above, which have static storage and so live as long as the module does.
const Quillex::CFormatModule docxModule{"docx",  steps,    filters,   metadataFilters,
                                        nullptr, messages, &detection};
} // namespace OXml
