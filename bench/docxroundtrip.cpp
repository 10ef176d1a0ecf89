// An unchanged round trip of the 300-page DOCX: "WordDocXFilter" imports it and exports it as
// DOCX again, against LibreOffice's conversion of the same file to DOCX, in one run; reports the
// times (best of 3 each) and the ratio against its goal. The output is imported once more and must
// give the same text, so that a broken writer cannot pass for a fast one. pandoc makes the file
// once into the working folder (the build tree when run from there). Not part of ./test.
//
// Run: build/bench/bench/bench_docxroundtrip [folder]
#include "benchruns.h"
#include "docxpages.h"

#include "docx/docxfilters.h"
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

Korv::CUnicodeString DocumentText(Text::ITextDocument& document)
{
    return document.GetText(document.GetStart().Get(), document.GetEnd().Get(), 0);
}

int Compare(int argc, char** argv)
{
    fs::path folder, docx;
    if (int status; !Bench::PrepareDocxPages(argc, argv, folder, docx, status))
        return status;

    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-docxroundtrip", &benchHandle);
    Korv::CPtr<Quillex::ITextFormatFilter> filter = Quillex::CreateDocxFilter();
    const Korv::CUnicodeString source = Korv::CUnicodeString::FromUtf8(docx.string());
    const Korv::CUnicodeString target = Korv::CUnicodeString::FromUtf8((folder / "ours.docx").string());
    Korv::CUnicodeString imported;
    double import = std::numeric_limits<double>::max(), ours = import;
    for (int run = 0; run < runs; ++run)
    {
        Korv::CPtr<Text::ITextDocument> document =
            Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        const double read = Bench::Elapsed([&] { filter->Import(document.Get(), source, nullptr, nullptr); });
        const double written = Bench::Elapsed([&] { filter->Export(document.Get(), target, nullptr, nullptr); });
        import = std::min(import, read);
        ours = std::min(ours, read + written);
        imported = DocumentText(*document);
    }
    Korv::CPtr<Text::ITextDocument> again = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    filter->Import(again.Get(), target, nullptr, nullptr);
    if (!(DocumentText(*again) == imported))
    {
        std::printf("the exported %s does not give the text of %s back\n", target.ToUtf8().c_str(), docx.c_str());
        return 1;
    }
    std::printf("%s: %lld bytes, %d pages; %s: %lld bytes, the same text\n", docx.c_str(),
                static_cast<long long>(fs::file_size(docx)), Bench::docxPages, (folder / "ours.docx").c_str(),
                static_cast<long long>(fs::file_size(folder / "ours.docx")));
    std::printf("import (best of %d): %.3f s\nimport and export (best of %d): %.3f s\n", runs, import, runs, ours);

    double theirs = 0;
    if (!Bench::HasCommand("soffice"))
    {
        std::printf("soffice is not installed: there is nothing to compare with.\n");
        return 0;
    }
    if (!Bench::TimeCommand("HOME=" + Bench::Quoted(folder / "home") + " soffice --headless --convert-to docx --outdir " +
                                Bench::Quoted(folder / "soffice-docx") + " " + Bench::Quoted(docx),
                            runs, theirs))
    {
        std::printf("soffice failed to convert %s\n", docx.c_str());
        return 1;
    }
    Bench::ReportRatio("soffice --convert-to docx", theirs, ours, 10);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    return Bench::RunReportingErrors(Compare, argc, argv);
}
