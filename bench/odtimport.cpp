// Imports a 300-page OpenDocument text with "OdtFilter" and writes its plain text, beside
// LibreOffice (--convert-to txt) and pandoc (-f odt -t plain) on the same file, in one run;
// reports the times (best of 3 each), the floor (unzipping every XML part and parsing it with a
// handler that does nothing) and both ratios. LibreOffice makes the ODT from the DOCX benchmarks'
// 300-page document (pandoc makes that). Then the growth from 300 to 3,000 pages of ODT that
// pandoc writes, where every table has column styles of its own (a table on every other page),
// with the floor of each. Not part of ./test; says so and stops when soffice or pandoc is missing.
//
// Run: build/bench/bench/bench_odtimport [folder]
#include "benchruns.h"
#include "docxpages.h"
#include "packagebench.h"

#include "library/startup.h"
#include "odf/odffilters.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int runs = 3;
const char benchHandle = 0;
constexpr double growthGoal = 11;

// A page of pandoc's shape: a heading, paragraphs with bold and italic runs, a list, and on every
// other page a table, which pandoc's ODT gives its own table and column styles.
void WritePandocPage(std::ofstream& out, int page)
{
    const char* const sentence = "The quick brown fox jumps over the lazy dog while the committee reviews the "
                                 "quarterly figures.";
    const std::string n = std::to_string(page);
    out << "# Chapter " << n << "\n\n";
    for (int p = 1; p <= 4; ++p)
        out << "Paragraph " << p << ": " << sentence << " **" << sentence << "** *" << sentence << "*\n\n";
    out << "- A first point of chapter " << n << "\n- A second point with **bold** words\n\n";
    if (page % 2 == 0)
    {
        out << "| Item | Quantity | Remark |\n|------|---------:|--------|\n";
        for (int row = 1; row <= 4; ++row)
            out << "| Row " << row << " of " << n << " | " << row * page << " | the weather stays mild |\n";
        out << "\n";
    }
}

// pandoc's ODT of that many pages, made once in the folder; empty after a message when pandoc fails.
fs::path MakePandocOdt(const fs::path& folder, int pages)
{
    const fs::path odt = folder / ("pandoc-" + std::to_string(pages) + ".odt");
    if (fs::exists(odt))
        return odt;
    const fs::path markdown = folder / ("pandoc-" + std::to_string(pages) + ".md");
    {
        std::ofstream out(markdown);
        for (int page = 1; page <= pages; ++page)
            WritePandocPage(out, page);
    }
    const fs::path made = folder / ("pandoc-" + std::to_string(pages) + ".odt.part");
    if (!Bench::RunQuiet("pandoc -f markdown -t odt -o " + Bench::Quoted(made) + " " + Bench::Quoted(markdown)) ||
        !fs::exists(made))
    {
        std::printf("pandoc could not make %s\n", odt.c_str());
        return {};
    }
    fs::rename(made, odt);
    return odt;
}

// The growth of the import with its plain text from 300 to 3,000 pages of pandoc's ODT.
int ReportPandocGrowth(const fs::path& folder, Quillex::ITextFormatFilter& filter)
{
    double times[2] = {};
    int i = 0;
    for (const int pages : {300, 3000})
    {
        const fs::path odt = MakePandocOdt(folder, pages);
        if (odt.empty())
            return 1;
        std::printf("%s: %lld bytes, %d pages\n", odt.c_str(), static_cast<long long>(fs::file_size(odt)), pages);
        const Korv::CUnicodeString path = Korv::CUnicodeString::FromUtf8(odt.string());
        const Korv::CUnicodeString target = Korv::CUnicodeString::FromUtf8((folder / "ours-pandoc.txt").string());
        times[i++] = Bench::TimePackageImport(filter, path, target, runs).withText;
    }
    const double growth = times[0] > 0 ? times[1] / times[0] : 0;
    std::printf("pandoc's ODT, 300 -> 3,000 pages, import and plain text: %.1fx (goal: at most %.0fx, %s)\n",
                growth, growthGoal, growth <= growthGoal ? "met" : "missed");
    return 0;
}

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
    return ReportPandocGrowth(folder, *filter);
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
