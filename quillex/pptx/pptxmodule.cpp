/*
 * Describes the zip and single-file presentation formats to the library as constant tables,
 * gathered into one module object. The rows carry function pointers, through which control reaches
 * the filter factories and the two preview readers. A detected content type leads to a filter
 * name, and that name matches an entry in the filter table.
 */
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
// The second key is the one CPptxXmlFilter looks up for its display name, so both places have to
// change together.
const Korv::CMessageText messages[] = {
    {u"MSG_QLX_FILTER_PPTX_NAME", u"PowerPoint presentation"},
    {u"MSG_QLX_FILTER_PPTX_XML_NAME", u"PowerPoint XML presentation"},
};

const Korv::CStaticInitializer steps[] = {
    {"ZVK.Qlx.Pptx.PptxDocumentInfoClass", &RegisterPptxDocumentInfo, &UnregisterPptxDocumentInfo},
};

// Adapts the reader to the signature of the preview slot; the object argument is not used.
Korv::CUnicodeString PreviewPackage(const Korv::CUnicodeString& path, int maxLength, Korv::IObject*)
{
    return ReadPptxPreviewText(path, maxLength);
}

Korv::CUnicodeString PreviewFlatPackage(const Korv::CUnicodeString& path, int maxLength, Korv::IObject*)
{
    return ReadPptxXmlPreviewText(path, maxLength);
}

const Quillex::CTextFilterEntry filters[] = {
    {.name = Quillex::pptxFilterName,
     .create = &Quillex::CreatePptxFilter,
     .preview = &PreviewPackage,
     .place = 6,
     .contentDetected = true},
    {.name = Quillex::pptxXmlFilterName,
     .create = &Quillex::CreatePptxXmlFilter,
     .preview = &PreviewFlatPackage,
     .place = 7,
     .contentDetected = true},
};
const Quillex::CMetadataFilterEntry metadataFilters[] = {
    {Quillex::pptxMetadataFilterName, &Quillex::CreatePptxMetadataFilter, 6},
};

// Both forms carry this same type, so the flag in the first column of the rows decides which
// filter is chosen.
const char16_t* const presentationContentType =
    u"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
// A slide show is read as a presentation; there is no single-file slide show.
const Quillex::CContentTypeRow contentTypes[] = {
    {false, presentationContentType, Quillex::pptxFilterName},
    {false, u"application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml",
     Quillex::pptxFilterName},
    {true, presentationContentType, Quillex::pptxXmlFilterName},
};
const Quillex::CDetectionRows detection{.contentTypes = contentTypes};
} // namespace

const Quillex::CFormatModule pptxModule{"pptx",  steps,    filters,   metadataFilters,
                                        nullptr, messages, &detection};
} // namespace OXml
