// Imports arbitrary bytes as a WordprocessingML document, the zip form for bytes starting "PK" and
// the single-file form otherwise, and reads their preview. Refusing the input (a check or file
// error) is the only acceptable failure: an internal error or any other exception aborts, so the
// fuzzer reports it.
#include "docx/docxfilters.h"
#include "docx/docxpreviewreader.h"
#include "library/startup.h"
#include "hostileinput.h"

#include <text/document.h>

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>
#include <korv/tempfile.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
const char startupHandle = 0;
constexpr int previewLength = 4096;

struct CFuzzEnvironment
{
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("fuzz-docx", &startupHandle);
    Korv::CUnicodeString folder = Korv::TempFile::NewDir(u"fuzz-docx");
};

template <class F> void Try(F&& step)
{
    try
    {
        step();
    }
    catch (const Korv::CCheckException&)
    {
    }
    catch (const Korv::CFileException&)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CFuzzEnvironment environment;
    if (environment.startup->Failed())
        std::abort();
    const Korv::CUnicodeString input = FuzzSupport::WriteInputFile(environment.folder, data, size);
    const bool zip = size >= 2 && data[0] == 'P' && data[1] == 'K';
    try
    {
        Try([&] {
            const auto filter = zip ? Quillex::CreateDocxFilter() : Quillex::CreateDocxXmlFilter();
            const auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
            filter->Import(document.Get(), input, nullptr, nullptr);
        });
        Try([&] {
            if (zip)
                OXml::ReadDocxPreviewText(input, previewLength);
            else
                OXml::ReadDocxXmlPreviewText(input, previewLength);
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
