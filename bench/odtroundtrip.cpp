// Reads a 300-page OpenDocument text with "OdtFilter" and writes it back as .odt (the kept package
// with new styles.xml and content.xml), beside LibreOffice's --convert-to odt of the same file, in
// one run; reports the times (best of 3 each), the floor (unzipping every XML part and parsing it
// with a handler that does nothing) and both ratios. LibreOffice makes the ODT from the DOCX
// benchmarks' 300-page document. Not part of ./test; says so and stops when soffice is missing.
//
// Run: build/bench/bench/bench_odtroundtrip [folder]
#include "benchruns.h"
#include "docxpages.h"
#include "packagebench.h"

#include "library/startup.h"
#include "odf/odffilters.h"

#include <text/document.h>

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
    if (!Bench::HasCommand("soffice"))
    {
        std::printf("soffice is not installed: it makes the document and is the peer; nothing measured.\n");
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
    const Korv::CUnicodeString target = Korv::CUnicodeString::FromUtf8((folder / "ours-roundtrip.odt").string());
    std::printf("%s: %lld bytes, %d pages\n", odt.c_str(), static_cast<long long>(fs::file_size(odt)),
                Bench::docxPages);
    const double ours = Bench::BestOf(runs, [&] {
        auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        filter->Import(document.Get(), path, nullptr, nullptr);
        filter->Export(document.Get(), target, nullptr, nullptr);
    });
    const double floor = Bench::PackageFloor(path, runs);
    std::printf("ours (import and export): %.3f s; floor (unzip and parse every XML part): %.3f s, %.1fx the floor\n",
                ours, floor, floor > 0 ? ours / floor : 0.0);
    double soffice = 0;
    if (!Bench::TimeCommand(home + "soffice --headless --convert-to odt --outdir " +
                                Bench::Quoted(folder / "soffice-odt") + " " + Bench::Quoted(odt),
                            runs, soffice))
    {
        std::printf("soffice failed to convert %s\n", odt.c_str());
        return 1;
    }
    Bench::ReportRatio("soffice --convert-to odt", soffice, ours, 20);
    return 0;
}

int CompareWithLibrary(int argc, char** argv)
{
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-odtroundtrip", &benchHandle);
    return Compare(argc, argv);
}
} // namespace

int main(int argc, char** argv)
{
    return Bench::RunReportingErrors(CompareWithLibrary, argc, argv);
}
