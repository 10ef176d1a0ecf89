// The body of the WordprocessingML targets: imports the input file in one package form and reads
// its preview. Refusing the input (a check or file error) is the only acceptable failure: an
// internal error or any other exception aborts, so the fuzzer reports it.
#pragma once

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

namespace FuzzSupport
{
enum class DocxForm
{
    zip,
    flat
};

template <class F> void RefusalOnly(F&& step)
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

inline int ImportDocx(const std::uint8_t* data, std::size_t size, DocxForm form)
{
    constexpr int previewLength = 4096;
    static const char startupHandle = 0;
    // Once per process: the library and a private folder for the input file.
    static const struct CEnvironment
    {
        std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("fuzz-docx", &startupHandle);
        Korv::CUnicodeString folder = Korv::TempFile::NewDir(u"fuzz-docx");
    } environment;
    if (environment.startup->Failed())
        std::abort();
    const Korv::CUnicodeString input = WriteInputFile(environment.folder, data, size);
    const bool zip = form == DocxForm::zip;
    try
    {
        RefusalOnly([&] {
            const auto filter = zip ? Quillex::CreateDocxFilter() : Quillex::CreateDocxXmlFilter();
            const auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
            filter->Import(document.Get(), input, nullptr, nullptr);
        });
        RefusalOnly([&] {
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
} // namespace FuzzSupport
