// Imports arbitrary bytes as a workbook and reads their preview. Refusing the input (a check or
// file error) is the only acceptable failure: anything else aborts, so the fuzzer reports it.
#include "docximport.h"
#include "xlsx/xlsxfilter.h"
#include "xlsx/xlsxpreviewreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr int previewLength = 4096;
    static const char startupHandle = 0;
    static const struct CEnvironment
    {
        std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("fuzz-xlsx", &startupHandle);
        Korv::CUnicodeString folder = Korv::TempFile::NewDir(u"fuzz-xlsx");
    } environment;
    if (environment.startup->Failed())
        std::abort();
    const Korv::CUnicodeString input = FuzzSupport::WriteInputFile(environment.folder, data, size);
    try
    {
        FuzzSupport::RefusalOnly([&] {
            const auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
            Quillex::CreateXlsxFilter()->Import(document.Get(), input, nullptr, nullptr);
        });
        FuzzSupport::RefusalOnly([&] { OXml::ReadXlsxPreviewText(input, previewLength); });
    }
    catch (const Korv::CException& e)
    {
        std::fprintf(stderr, "finding: %s\n", e.Describe().c_str());
        std::abort();
    }
    catch (...)
    {
        std::abort();
    }
    return 0;
}
