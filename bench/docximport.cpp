// Imports the 300-page DOCX with "WordDocXFilter" and writes its plain text, and has LibreOffice
// and pandoc turn the same file into text, in one run; reports the times (best of 3 each) and the
// ratios against their goals. pandoc makes the file once into the working folder (the build tree
// when run from there). Not part of ./test; reports what is missing when a program is absent.
//
// Run: build/bench/bench/bench_docximport [folder]
#include "benchruns.h"
#include "docxpages.h"

#include "docx/docxfilters.h"
#include "text/plaintextfilter.h"
#include "library/startup.h"

#include <text/document.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int runs = 3;
const char benchHandle = 0;

int Compare(int argc, char** argv)
{
    fs::path folder, docx;
    if (int status; !Bench::PrepareDocxPages(argc, argv, folder, docx, status))
        return status;

    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-docximport", &benchHandle);
    Korv::CPtr<Quillex::ITextFormatFilter> filter = Quillex::CreateDocxFilter();
    Quillex::CPlainTextFilter text;
    const Korv::CUnicodeString source = Korv::CUnicodeString::FromUtf8(docx.string());
    const Korv::CUnicodeString target = Korv::CUnicodeString::FromUtf8((folder / "ours.txt").string());
    int characters = 0;
    double import = std::numeric_limits<double>::max(), ours = import;
    for (int run = 0; run < runs; ++run)
    {
        Korv::CPtr<Text::ITextDocument> document =
            Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        const double imported = Bench::Elapsed([&] { filter->Import(document.Get(), source, nullptr, nullptr); });
        const double written = Bench::Elapsed([&] { text.Export(document.Get(), target, nullptr, nullptr); });
        import = std::min(import, imported);
        ours = std::min(ours, imported + written);
        characters = document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).Length();
    }
    std::printf("%s: %lld bytes, %d pages, %d characters imported\n", docx.c_str(),
                static_cast<long long>(fs::file_size(docx)), Bench::docxPages, characters);
    std::printf("import (best of %d): %.3f s\nimport and plain text (best of %d): %.3f s\n", runs, import, runs, ours);

    int status = 0;
    double theirs = 0;
    if (!Bench::HasCommand("soffice"))
        std::printf("soffice is not installed: no comparison with the office suite.\n");
    else if (!Bench::TimeCommand("HOME=" + Bench::Quoted(folder / "home") +
                                     " soffice --headless --convert-to txt --outdir " +
                                     Bench::Quoted(folder / "soffice-txt") + " " + Bench::Quoted(docx),
                                 runs, theirs))
    {
        std::printf("soffice failed to convert %s\n", docx.c_str());
        status = 1;
    }
    else
        Bench::ReportRatio("soffice --convert-to txt", theirs, ours, 20);
    if (!Bench::TimeCommand("pandoc -f docx -t plain -o " + Bench::Quoted(folder / "pandoc.txt") + " " +
                                Bench::Quoted(docx),
                            runs, theirs))
    {
        std::printf("pandoc failed to convert %s\n", docx.c_str());
        status = 1;
    }
    else
        Bench::ReportRatio("pandoc -f docx -t plain", theirs, ours, 100);
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    return Bench::RunReportingErrors(Compare, argc, argv);
}
