// Imports arbitrary bytes as an HTML page through the whole HTML filter (code page, parse, markup
// import, frames, document information) and exports the document again as a page with its
// pictures and as clipboard HTML, then reads the bytes as clipboard HTML too. Refusing the input
// (a check or file error) is the only acceptable failure: an internal error or any other exception
// aborts, so the fuzzer reports it.
#include "docximport.h"
#include "html/htmlfilter.h"

#include <korv/filesystem.h>
#include <korv/tempfile.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char startupHandle = 0;
    static const struct CEnvironment
    {
        std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("fuzz-html", &startupHandle);
        Korv::CUnicodeString folder = Korv::TempFile::NewDir(u"fuzz-html");
    } environment;
    if (environment.startup->Failed())
        std::abort();
    const Korv::CUnicodeString input = FuzzSupport::WriteInputFile(environment.folder, data, size);
    const Korv::CUnicodeString page = Korv::FileSystem::CombinePath(environment.folder, u"page.html");
    const Korv::CUnicodeString pictures = Korv::FileSystem::CombinePath(environment.folder, u"page");
    try
    {
        Quillex::CHTMLFilter filter;
        const auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        FuzzSupport::RefusalOnly([&] { filter.Import(document.Get(), input, nullptr, nullptr); });
        FuzzSupport::RefusalOnly([&] { filter.Export(document.Get(), page, nullptr, nullptr); });
        FuzzSupport::RefusalOnly([&] {
            Korv::CMemoryFile clip;
            filter.ExportToFile(document.Get(), &clip, nullptr, nullptr);
        });
        FuzzSupport::RefusalOnly([&] {
            Korv::CMemoryFile clip;
            clip.Attach(data, static_cast<int>(size));
            const auto pasted = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
            filter.ImportFromFile(pasted.Get(), &clip, nullptr, nullptr);
        });
        // Each run starts without the pictures of the last.
        if (Korv::FileSystem::AccessDir(pictures))
            Korv::TempFile::DeleteDir(pictures);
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
