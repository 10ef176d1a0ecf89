// Imports arbitrary bytes as the workbook stream of a compound file and reads their preview: the
// bytes go into a compound file of their own, so that the records, not the compound-file layer,
// take the input. Refusing it (a check or file error) is the only acceptable failure: anything
// else aborts, so the fuzzer reports it.
#include "docximport.h"
#include "xls/xlsfilter.h"
#include "xls/xlspreviewreader.h"

#include <ole/compoundfile.h>

namespace
{
Korv::CUnicodeString AsWorkbook(const Korv::CUnicodeString& input)
{
    const Korv::CUnicodeString path = input + u".xls";
    Korv::CFile file(input, Korv::CFile::modeRead);
    Ole::CCompoundWriter writer(path);
    writer.Root().WriteStream(u"Workbook", file.ReadAll());
    writer.Commit();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzSupport::ImportAndPreview(
        data, size,
        [](Text::ITextDocument* document, const Korv::CUnicodeString& input) {
            Quillex::CreateXlsFilter()->Import(document, AsWorkbook(input), nullptr, nullptr);
        },
        [](const Korv::CUnicodeString& input) {
            Xls::CPreviewReader().ReadPreviewText(AsWorkbook(input), FuzzSupport::previewLength);
        });
}
