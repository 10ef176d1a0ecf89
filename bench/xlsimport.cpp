// Imports a 50,000-row binary workbook with "XlsFilter" and writes its plain text, and has
// LibreOffice convert the same file to CSV, in one run; reports the times (best of 3 each), the
// floor (opening the compound file and reading every stream) and both ratios, and the peak memory
// of one import in a process of its own, per cell. LibreOffice makes the workbook once in the
// working folder, out of a CSV file written here. Not part of ./test; says so and stops when
// soffice is missing.
//
// Run: build/bench/bench/bench_xlsimport [folder]
#include "benchruns.h"
#include "childrun.h"
#include "docxpages.h"
#include "packagebench.h"

#include "library/startup.h"
#include "xls/xlsfilter.h"

#include <ole/compoundfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int rows = 50000;
constexpr int columns = 6;
constexpr int runs = 3;
const char benchHandle = 0;

// Six columns a row: a name, a region, three numbers and a date, under a header row.
bool WriteWorkbook(const fs::path& folder, const fs::path& xls, const std::string& home)
{
    const fs::path csv = folder / "rows.csv";
    {
        std::ofstream out(csv);
        out << "Name,Region,Units,Price,Total,Date\n";
        const char* const regions[] = {"North", "South", "East", "West"};
        for (int i = 0; i < rows; ++i)
            out << "Item " << i << ',' << regions[i % 4] << ',' << i % 97 << ',' << (i % 13) * 1.25 << ','
                << (i % 97) * (i % 13) * 1.25 << ",2020-" << (1 + i % 12) << '-' << (1 + i % 28) << '\n';
    }
    return Bench::RunQuiet(home + "soffice --headless --convert-to xls --outdir " + Bench::Quoted(folder) + " " +
                           Bench::Quoted(csv)) &&
           fs::exists(xls);
}

// Opening the compound file and reading each of its streams whole.
double StreamFloor(const Korv::CUnicodeString& path)
{
    return Bench::BestOf(runs, [&] {
        const Ole::CCompoundReader reader = Ole::CCompoundReader::OpenFile(path);
        std::function<void(const Ole::CStorageReader&)> readAll = [&](const Ole::CStorageReader& storage) {
            for (const Ole::CStorageEntry& entry : storage.GetEntries())
                if (entry.isStorage)
                    readAll(storage.OpenStorage(entry.name));
                else
                    storage.ReadStream(entry.name, std::numeric_limits<std::int64_t>::max());
        };
        readAll(reader.Root());
    });
}

int Compare(int argc, char** argv)
{
    if (!Bench::HasCommand("soffice"))
    {
        std::printf("soffice is not installed: it is the peer and the maker; nothing measured.\n");
        return 0;
    }
    const fs::path folder = fs::absolute(argc > 1 ? argv[1] : "bench-xls");
    fs::create_directories(folder);
    const std::string home = "HOME=" + Bench::Quoted(folder / "home") + " ";
    const fs::path xls = folder / "rows.xls";
    if (!fs::exists(xls) && !WriteWorkbook(folder, xls, home))
    {
        std::printf("soffice failed to make %s\n", xls.c_str());
        return 1;
    }
    Korv::CPtr<Quillex::ITextFormatFilter> filter = Quillex::CreateXlsFilter();
    const Korv::CUnicodeString path = Korv::CUnicodeString::FromUtf8(xls.string());
    const Korv::CUnicodeString target = Korv::CUnicodeString::FromUtf8((folder / "ours.txt").string());
    std::printf("%s: %lld bytes, %d rows\n", xls.c_str(), static_cast<long long>(fs::file_size(xls)), rows);
    const double ours = Bench::TimeImportAgainstFloor(*filter, path, target, runs, "reading every stream of the compound file",
                                          [&] { return StreamFloor(path); })
                            .withText;
    double theirs = 0;
    if (!Bench::TimeCommand(home + "soffice --headless --convert-to csv --outdir " +
                                Bench::Quoted(folder / "soffice-csv") + " " + Bench::Quoted(xls),
                            runs, theirs))
    {
        std::printf("soffice failed to convert %s\n", xls.c_str());
        return 1;
    }
    Bench::ReportRatio("soffice --convert-to csv", theirs, ours, 10);
    // The header row and the rows, every cell holding a value.
    const long cells = static_cast<long>(rows + 1) * columns;
    // Every child so far was a LibreOffice run (and its shell): the largest of them is its peak.
    rusage soffice{};
    getrusage(RUSAGE_CHILDREN, &soffice);
    int characters = 0;
    long peakKb = 0;
    const bool measured = Bench::RunInChild<int>(
        [&] {
            auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
            filter->Import(document.Get(), path, nullptr, nullptr);
            return document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).Length();
        },
        characters, peakKb);
    if (measured)
        std::printf("peak memory of one import in a process of its own: %.1f MB, %.0f bytes a cell (%ld cells)\n",
                    static_cast<double>(peakKb) / 1024, static_cast<double>(peakKb) * 1024 / static_cast<double>(cells), cells);
    else
        std::printf("the import in a process of its own failed: no memory figure\n");
    std::printf("peak memory of soffice --convert-to csv: %.1f MB\n", static_cast<double>(soffice.ru_maxrss) / 1024);
    return 0;
}

int CompareWithLibrary(int argc, char** argv)
{
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-xlsimport", &benchHandle);
    return Compare(argc, argv);
}
} // namespace

int main(int argc, char** argv)
{
    return Bench::RunReportingErrors(CompareWithLibrary, argc, argv);
}
