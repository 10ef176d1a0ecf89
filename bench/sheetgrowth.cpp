// How a workbook's cost grows with its cells: 5,000, 50,000 and 500,000 cells of .xls, .xlsx and
// .ods (LibreOffice makes each from one CSV), each imported and then exported in its own format in
// a process of its own, best of 3; reports the times, the peak memory and the growth of each from one size
// to the next, whose goal is at most 11x for 10x the cells. Not part of ./test; says so and stops
// when soffice is missing.
//
// Run: build/bench/bench/bench_sheetgrowth [folder]
#include "benchruns.h"
#include "childrun.h"
#include "docxpages.h"

#include "library/startup.h"
#include "odf/odffilters.h"
#include "xls/xlsfilter.h"
#include "xlsx/xlsxfilter.h"

#include <text/document.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

// Times one import and one export per child process, for each of three formats at three sizes.
// main goes through CompareWithLibrary, which holds the library open while Compare works. For each
// format and size, Compare makes sure a workbook exists, has Measure reduce the runs to one
// CFigures, and prints it. That result is then kept as the baseline ReportGrowth uses for the next
// size. A workbook that can't be made or a run that fails ends the whole program with status 1.
const char benchHandle = 0;
constexpr int columns = 5;
constexpr int sizes[] = {5000, 50000, 500000};
constexpr double growthGoal = 11;
constexpr int runs = 3;

struct CFormat
{
    // Serves as soffice's target format, the file suffix and the heading in the report, so it must
    // suit all three.
    const char* extension;
    Korv::CPtr<Quillex::ITextFormatFilter> (*create)();
};

struct CTimes
{
    double import = 0;
    double exportTime = 0;
};

struct CFigures
{
    CTimes times;
    long peakKb = 0;
    // Stays false until a run succeeds. In Compare it also marks that there is no smaller size to
    // compare with yet.
    bool measured = false;
};

// Five columns a row: a name, a region, two numbers and a date.
bool WriteCsv(const fs::path& csv, int cells)
{
    std::ofstream out(csv);
    const char* const regions[] = {"North", "South", "East", "West"};
    // 5,000 cells give 1,000 rows, with no header row. Row 13 reads "Item
    // 13,South,13,0,2020-2-14". Days stop at 28, so the date is valid in every month.
    for (int i = 0; i < cells / columns; ++i)
        out << "Item " << i << ',' << regions[i % 4] << ',' << i % 97 << ',' << (i % 13) * 1.25 << ",2020-"
            << (1 + i % 12) << '-' << (1 + i % 28) << '\n';
    return static_cast<bool>(out);
}

bool MakeWorkbook(const fs::path& folder, const fs::path& csv, const char* extension, const std::string& home)
{
    // The home prefix must end in a space, as it sets HOME for this one command. soffice names its
    // output after the CSV, which gives the path Compare looks for.
    return Bench::RunQuiet(home + "soffice --headless --infilter=CSV:44,34,76 --convert-to " + extension + " --outdir " +
                           Bench::Quoted(folder) + " " + Bench::Quoted(csv));
}

// The best of three runs, each in a process of its own.
CFigures Measure(const CFormat& format, const fs::path& source, const fs::path& target)
{
    CFigures best;
    Korv::CPtr<Quillex::ITextFormatFilter> filter = format.create();
    const Korv::CUnicodeString from = Korv::CUnicodeString::FromUtf8(source.string());
    const Korv::CUnicodeString to = Korv::CUnicodeString::FromUtf8(target.string());
    for (int run = 0; run < runs; ++run)
    {
        CFigures figures;
        figures.measured = Bench::RunInChild<CTimes>(
            [&] {
                CTimes times;
                // Created outside both timers. The export writes what the import has just read, so
                // the order matters.
                auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
                times.import = Bench::Elapsed([&] { filter->Import(document.Get(), from, nullptr, nullptr); });
                times.exportTime = Bench::Elapsed([&] { filter->Export(document.Get(), to, nullptr, nullptr); });
                return times;
            },
            figures.times, figures.peakKb);
        // Done even after a failed run, so that no run finds the export of an earlier one.
        fs::remove(target);
        if (!figures.measured)
            return figures;
        // Without this the zeros in a new CFigures would win every minimum below.
        if (run == 0)
            best = figures;
        // Each figure takes its own minimum, so the result may mix runs: 2.0 s and 1.0 s, then 1.8
        // s and 1.2 s, give 1.8 s and 1.0 s.
        best.times.import = std::min(best.times.import, figures.times.import);
        best.times.exportTime = std::min(best.times.exportTime, figures.times.exportTime);
        best.peakKb = std::min(best.peakKb, figures.peakKb);
    }
    return best;
}

void ReportGrowth(const char* what, double smaller, double larger)
{
    // From 0.2 s to 2.1 s is 10.5x, which meets the goal. A smaller figure of zero gives 0.0x
    // instead of a division by zero.
    const double growth = smaller > 0 ? larger / smaller : 0;
    std::printf("  %-14s %6.1fx (goal: at most %.0fx, %s)\n", what, growth, growthGoal, growth <= growthGoal ? "met" : "missed");
}

int Compare(int argc, char** argv)
{
    if (!Bench::HasCommand("soffice"))
    {
        std::printf("soffice is not installed: it makes the workbooks; nothing measured.\n");
        return 0;
    }
    const fs::path folder = fs::absolute(argc > 1 ? argv[1] : "bench-sheetgrowth");
    fs::create_directories(folder);
    const std::string home = "HOME=" + Bench::Quoted(folder / "home") + " ";
    const CFormat formats[] = {{"xls", Quillex::CreateXlsFilter}, {"xlsx", Quillex::CreateXlsxFilter},
                               {"ods", Quillex::CreateOdsFilter}};
    for (const CFormat& format : formats)
    {
        std::printf("%s, import then export in a process of its own:\n", format.extension);
        // Declared inside the format loop, so growth is not worked out across formats.
        CFigures previous;
        for (const int cells : sizes)
        {
            const std::string name = "cells" + std::to_string(cells);
            const fs::path csv = folder / (name + ".csv");
            const fs::path workbook = folder / (name + "." + format.extension);
            // A workbook left by an earlier run is reused, and the formats share one CSV per size.
            // The last check catches a command that reports success but leaves no file.
            if (!fs::exists(workbook) && !((fs::exists(csv) || WriteCsv(csv, cells)) &&
                                           MakeWorkbook(folder, csv, format.extension, home) && fs::exists(workbook)))
            {
                std::printf("soffice failed to make %s\n", workbook.c_str());
                return 1;
            }
            // The "-ours" suffix keeps the export, which Measure deletes, apart from the source
            // workbook.
            const CFigures figures = Measure(format, workbook, folder / (name + "-ours." + format.extension));
            if (!figures.measured)
            {
                std::printf("%7d cells: the run in a process of its own failed\n", cells);
                return 1;
            }
            // A peak of 51,200 KB at 50,000 cells prints as 50.0 MB and 1049 bytes a cell.
            std::printf("%7d cells: import %.3f s, export %.3f s, peak %.1f MB (%.0f bytes a cell)\n", cells,
                        figures.times.import, figures.times.exportTime, static_cast<double>(figures.peakKb) / 1024,
                        static_cast<double>(figures.peakKb) * 1024 / cells);
            if (previous.measured)
            {
                ReportGrowth("import time", previous.times.import, figures.times.import);
                ReportGrowth("export time", previous.times.exportTime, figures.times.exportTime);
                ReportGrowth("peak memory", static_cast<double>(previous.peakKb), static_cast<double>(figures.peakKb));
            }
            // Shows this size's figures before the longer run at the next one, even when the
            // output goes to a pipe.
            std::fflush(stdout);
            previous = figures;
        }
    }
    return 0;
}

int CompareWithLibrary(int argc, char** argv)
{
    // Must outlive Compare, which creates the filters and documents; it is released only when this
    // function returns.
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-sheetgrowth", &benchHandle);
    return Compare(argc, argv);
}
} // namespace

int main(int argc, char** argv)
{
    return Bench::RunReportingErrors(CompareWithLibrary, argc, argv);
}
