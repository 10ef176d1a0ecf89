#include "general/previewreader.h"

#include "docx/docxpreviewreader.h"
#include "general/plaintextfilter.h"
#include "rtf/rtfpreview.h"

#include <quillex/errors.h>

namespace Quillex
{
namespace
{
// Every format's preview reader puts itself into its row. HTML and monolingual documents have none.
const CPreviewSlot previewSlots[] = {
    {u"RtfFilter", &Rtf::ReadRtfPreview},   {u"WordDocFilter", nullptr}, {u"WordDocXFilter", [](const Korv::CUnicodeString& path, int maxLength, Korv::IObject*) {
         return OXml::ReadDocxPreviewText(path, maxLength);
     }},
    {u"DocxXmlFilter", [](const Korv::CUnicodeString& path, int maxLength, Korv::IObject*) {
         return OXml::ReadDocxXmlPreviewText(path, maxLength);
     }}, {u"PptFilter", nullptr},   {u"PptxFilter", nullptr},
    {u"PptxXmlFilter", nullptr}, {u"XlsFilter", nullptr},   {u"XlsxFilter", nullptr},
    {u"PlainTextFilter", &ReadPlainTextPreview}, {u"OdtFilter", nullptr}, {u"OdpFilter", nullptr},
    {u"OdsFilter", nullptr},
};
} // namespace

CPreviewReader::CPreviewReader() : m_quillex(Korv::CreateObject<IQuillex>(u"Quillex.1")) {}

Korv::CUnicodeString CPreviewReader::GetPreviewText(const Korv::CUnicodeString& filterName,
                                                    const Korv::CUnicodeString& path, int maxLength,
                                                    Korv::IObject* parameters)
{
    for (const CPreviewSlot& slot : previewSlots)
        if (filterName == slot.filterName)
        {
            if (!slot.read)
                break;
            // Only the plain text reader takes parameters.
            const bool plainText = filterName == u"PlainTextFilter";
            return slot.read(path, maxLength, plainText ? parameters : nullptr);
        }
    Korv::GenerateCheck(ERR_QLX_UNSUPPORTED_FILE_FORMAT);
}

Korv::CUnicodeString CPreviewReader::DetectAndGetPreviewText(const Korv::CUnicodeString& path, int maxLength)
{
    ITextFormatFilter* filter = m_quillex->DetectFilter(path);
    return GetPreviewText(filter ? filter->GetName() : Korv::CUnicodeString(), path, maxLength, nullptr);
}
} // namespace Quillex
