// Imports a 300-page OpenDocument text with "OdtFilter" and writes its plain text, beside
// LibreOffice (--convert-to txt) and pandoc (-f odt -t plain) on the same file, in one run;
// reports the times (best of 3 each), the floor (unzipping every XML part and parsing it with a
// handler that does nothing) and both ratios. LibreOffice makes the ODT from the DOCX benchmarks'
// 300-page document (pandoc makes that). Not part of ./test; says so and stops when soffice or
// pandoc is missing.
//
// Run: build/bench/bench/bench_odtimport [folder]
#include "benchruns.h"
#include "docxpages.h"
#include "packagebench.h"

#include "library/startup.h"
#include "odf/odffilters.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int runs = 3;
const char benchHandle = 0;

int Compare(int argc, char** argv)
{
    if (!Bench::HasCommand("soffice") || !Bench::HasCommand("pandoc"))
    {
        std::printf("soffice or pandoc is not installed: they make the document and are the peers; nothing "
                    "measured.\n");
        return 0;
    }
    fs::path folder;
    fs::path odt;
    std::string home;
    int status = 0;
    if (!Bench::PrepareOdtPages(argc, argv, folder, odt, home, status))
        return status;
    Korv::CPtr<Quillex::ITextFormatFilter> filter = Quillex::CreateOdtFilter();
    const Korv::CUnicodeString path = Korv::CUnicodeString::FromUtf8(odt.string());
    const Korv::CUnicodeString target = Korv::CUnicodeString::FromUtf8((folder / "ours-odt.txt").string());
    std::printf("%s: %lld bytes, %d pages\n", odt.c_str(), static_cast<long long>(fs::file_size(odt)),
                Bench::docxPages);
    const double ours = Bench::TimePackageImport(*filter, path, target, runs).withText;
    double soffice = 0;
    if (!Bench::TimeCommand(home + "soffice --headless --convert-to \"txt:Text (encoded):UTF8\" --outdir " +
                                Bench::Quoted(folder / "soffice-txt") + " " + Bench::Quoted(odt),
                            runs, soffice))
    {
        std::printf("soffice failed to convert %s\n", odt.c_str());
        return 1;
    }
    double pandoc = 0;
    if (!Bench::TimeCommand("pandoc -f odt -t plain -o " + Bench::Quoted(folder / "pandoc-odt.txt") + " " +
                                Bench::Quoted(odt),
                            runs, pandoc))
    {
        std::printf("pandoc failed to convert %s\n", odt.c_str());
        return 1;
    }
    Bench::ReportRatio("soffice --convert-to txt", soffice, ours, 20);
    Bench::ReportRatio("pandoc -f odt -t plain", pandoc, ours, 100);
    return 0;
}

int CompareWithLibrary(int argc, char** argv)
{
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-odtimport", &benchHandle);
    return Compare(argc, argv);
}
} // namespace

int main(int argc, char** argv)
{
    return Bench::RunReportingErrors(CompareWithLibrary, argc, argv);
}
