// Imports arbitrary bytes as a PresentationML document, the zip form for bytes starting "PK" and
// the single-file form otherwise, and reads their preview. Refusing the input (a check or file
// error) is the only acceptable failure: anything else aborts, so the fuzzer reports it.
#include "docximport.h"
#include "pptx/pptxfilter.h"
#include "pptx/pptxpreviewreader.h"
#include "pptx/pptxxmlfilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr int previewLength = 4096;
    static const char startupHandle = 0;
    static const struct CEnvironment
    {
        std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("fuzz-pptx", &startupHandle);
        Korv::CUnicodeString folder = Korv::TempFile::NewDir(u"fuzz-pptx");
    } environment;
    if (environment.startup->Failed())
        std::abort();
    const Korv::CUnicodeString input = FuzzSupport::WriteInputFile(environment.folder, data, size);
    const bool zip = size >= 2 && data[0] == 'P' && data[1] == 'K';
    try
    {
        FuzzSupport::RefusalOnly([&] {
            const auto filter = zip ? Quillex::CreatePptxFilter() : Quillex::CreatePptxXmlFilter();
            const auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
            filter->Import(document.Get(), input, nullptr, nullptr);
        });
        FuzzSupport::RefusalOnly([&] {
            if (zip)
                OXml::ReadPptxPreviewText(input, previewLength);
            else
                OXml::ReadPptxXmlPreviewText(input, previewLength);
        });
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
