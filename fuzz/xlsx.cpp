// Imports arbitrary bytes as a workbook and reads their preview. Refusing the input (a check or
// file error) is the only acceptable failure: anything else aborts, so the fuzzer reports it.
#include "docximport.h"
#include "xlsx/xlsxfilter.h"
#include "xlsx/xlsxpreviewreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzSupport::ImportAndPreview(
        data, size,
        [](Text::ITextDocument* document, const Korv::CUnicodeString& input) {
            Quillex::CreateXlsxFilter()->Import(document, input, nullptr, nullptr);
        },
        [](const Korv::CUnicodeString& input) { OXml::ReadXlsxPreviewText(input, FuzzSupport::previewLength); });
}
