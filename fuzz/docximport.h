// The body of the package targets: imports the input file and reads its preview. Refusing the
// input (a check or file error) is the only acceptable failure: an internal error or any other
// exception aborts, so the fuzzer reports it. The WordprocessingML targets choose the package form.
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

// Writes the input into the process's private folder and runs import and then preview on that
// file: a refusal is the only acceptable failure of either, anything else aborts.
template <class Import, class Preview>
int ImportAndPreview(const std::uint8_t* data, std::size_t size, Import&& import, Preview&& preview)
{
    static const char startupHandle = 0;
    // Once per process: the library and a private folder for the input file.
    static const struct CEnvironment
    {
        std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("fuzz-package", &startupHandle);
        Korv::CUnicodeString folder = Korv::TempFile::NewDir(u"fuzz-package");
    } environment;
    if (environment.startup->Failed())
        std::abort();
    const Korv::CUnicodeString input = WriteInputFile(environment.folder, data, size);
    try
    {
        RefusalOnly([&] {
            const auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
            import(document.Get(), input);
        });
        RefusalOnly([&] { preview(input); });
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

// The preview length every package target reads.
constexpr int previewLength = 4096;

inline int ImportDocx(const std::uint8_t* data, std::size_t size, DocxForm form)
{
    const bool zip = form == DocxForm::zip;
    return ImportAndPreview(
        data, size,
        [zip](Text::ITextDocument* document, const Korv::CUnicodeString& input) {
            const auto filter = zip ? Quillex::CreateDocxFilter() : Quillex::CreateDocxXmlFilter();
            filter->Import(document, input, nullptr, nullptr);
        },
        [zip](const Korv::CUnicodeString& input) {
            if (zip)
                OXml::ReadDocxPreviewText(input, previewLength);
            else
                OXml::ReadDocxXmlPreviewText(input, previewLength);
        });
}
} // namespace FuzzSupport
