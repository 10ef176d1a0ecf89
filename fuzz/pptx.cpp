// Imports arbitrary bytes as a PresentationML document, the zip form for bytes starting "PK" and
// the single-file form otherwise, and reads their preview. Refusing the input (a check or file
// error) is the only acceptable failure: anything else aborts, so the fuzzer reports it.
#include "docximport.h"
#include "pptx/pptxfilter.h"
#include "pptx/pptxpreviewreader.h"
#include "pptx/pptxxmlfilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const bool zip = size >= 2 && data[0] == 'P' && data[1] == 'K';
    return FuzzSupport::ImportAndPreview(
        data, size,
        [zip](Text::ITextDocument* document, const Korv::CUnicodeString& input) {
            const auto filter = zip ? Quillex::CreatePptxFilter() : Quillex::CreatePptxXmlFilter();
            filter->Import(document, input, nullptr, nullptr);
        },
        [zip](const Korv::CUnicodeString& input) {
            if (zip)
                OXml::ReadPptxPreviewText(input, FuzzSupport::previewLength);
            else
                OXml::ReadPptxXmlPreviewText(input, FuzzSupport::previewLength);
        });
}
