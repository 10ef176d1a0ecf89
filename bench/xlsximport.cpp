// Imports a 50,000-row SpreadsheetML workbook with "XlsxFilter" and writes its plain text, and has
// LibreOffice convert the same file to CSV, in one run; reports the times (best of 3 each), the
// floor (unzipping every XML part, the sheet and the shared strings above all, and parsing it with
// a handler that does nothing), both ratios, and the peak memory of one import per cell.
// openpyxl writes the workbook once into the working folder. Not part of ./test; says so and stops
// when soffice or openpyxl is missing.
//
// Run: build/bench/bench/bench_xlsximport [folder]
#include "benchruns.h"
#include "childrun.h"
#include "docxpages.h"
#include "packagebench.h"

#include "library/startup.h"
#include "xlsx/xlsxfilter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int rows = 50000;
constexpr int columns = 6;
constexpr int runs = 3;
const char benchHandle = 0;

// Six columns a row: a name, a region, three numbers and a date, with a bold header row.
bool WriteWorkbook(const fs::path& folder, const fs::path& xlsx)
{
    const fs::path script = folder / "make.py";
    std::ofstream out(script);
    out << "import datetime, sys\n"
           "from openpyxl import Workbook\n"
           "from openpyxl.styles import Font\n"
           "wb = Workbook()\n"
           "ws = wb.active\n"
           "ws.title = 'Figures'\n"
           "ws.append(['Name', 'Region', 'Units', 'Price', 'Total', 'Date'])\n"
           "for cell in ws[1]:\n"
           "    cell.font = Font(bold=True)\n"
           "regions = ['North', 'South', 'East', 'West']\n"
           "start = datetime.date(2020, 1, 1)\n"
           "for i in range(int(sys.argv[2])):\n"
           "    ws.append(['Item %d' % i, regions[i % 4], i % 97, (i % 13) * 1.25, (i % 97) * (i % 13) * 1.25,\n"
           "               start + datetime.timedelta(days=i % 1000)])\n"
           "wb.save(sys.argv[1])\n";
    out.close();
    return Bench::RunQuiet("/usr/bin/python3 " + Bench::Quoted(script) + " " + Bench::Quoted(xlsx) + " " +
                           std::to_string(rows)) &&
           fs::exists(xlsx);
}

int Compare(int argc, char** argv)
{
    if (!Bench::HasCommand("soffice") || !Bench::RunQuiet("/usr/bin/python3 -c 'import openpyxl'"))
    {
        std::printf("soffice or python3-openpyxl is not installed: they are the peer and the maker; nothing "
                    "measured.\n");
        return 0;
    }
    const fs::path folder = fs::absolute(argc > 1 ? argv[1] : "bench-xlsx");
    fs::create_directories(folder);
    const fs::path xlsx = folder / "rows.xlsx";
    if (!fs::exists(xlsx) && !WriteWorkbook(folder, xlsx))
    {
        std::printf("openpyxl failed to make %s\n", xlsx.c_str());
        return 1;
    }
    Korv::CPtr<Quillex::ITextFormatFilter> filter = Quillex::CreateXlsxFilter();
    const Korv::CUnicodeString path = Korv::CUnicodeString::FromUtf8(xlsx.string());
    const Korv::CUnicodeString target = Korv::CUnicodeString::FromUtf8((folder / "ours.txt").string());
    std::printf("%s: %lld bytes, %d rows\n", xlsx.c_str(), static_cast<long long>(fs::file_size(xlsx)), rows);
    const double ours = Bench::TimePackageImport(*filter, path, target, runs).withText;
    double theirs = 0;
    const std::string home = "HOME=" + Bench::Quoted(folder / "home") + " ";
    if (!Bench::TimeCommand(home + "soffice --headless --convert-to csv --outdir " +
                                Bench::Quoted(folder / "soffice-csv") + " " + Bench::Quoted(xlsx),
                            runs, theirs))
    {
        std::printf("soffice failed to convert %s\n", xlsx.c_str());
        return 1;
    }
    Bench::ReportRatio("soffice --convert-to csv", theirs, ours, 10);
    // One import in a child of its own, so that the peak is the import's.
    int characters = 0;
    long peakKb = 0;
    if (Bench::RunInChild(
            [&] {
                auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
                filter->Import(document.Get(), path, nullptr, nullptr);
                return document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).Length();
            },
            characters, peakKb))
        std::printf("peak memory of one import: %.1f MB, %.0f bytes per cell (%d cells)\n", peakKb / 1024.0,
                    peakKb * 1024.0 / ((rows + 1) * columns), (rows + 1) * columns);
    return 0;
}

int CompareWithLibrary(int argc, char** argv)
{
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-xlsximport", &benchHandle);
    return Compare(argc, argv);
}
} // namespace

int main(int argc, char** argv)
{
    return Bench::RunReportingErrors(CompareWithLibrary, argc, argv);
}
