// Reads a 300-page OpenDocument text with "OdtFilter" and writes it back as .odt (the kept package
// with new styles.xml and content.xml), beside LibreOffice's --convert-to odt of the same file, and
// then a large spreadsheet with "OdsFilter" back to .ods beside --convert-to ods, in one run;
// reports for each the times (best of 3 each), the floor (unzipping every XML part and parsing it
// with a handler that does nothing) and both ratios. LibreOffice makes the ODT from the DOCX
// benchmarks' 300-page document and the ODS from a generated CSV. Not part of ./test; says so and
// stops when soffice is missing.
//
// Run: build/bench/bench/bench_odtroundtrip [folder]
#include "benchruns.h"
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
constexpr int sheetRows = 20000;
constexpr const char* floorName = "unzip and parse every XML part";

// Six columns a row: a name, a region, three numbers and a date, under a header row.
bool WriteSheet(const fs::path& folder, const fs::path& ods, const std::string& home)
{
    const fs::path csv = folder / "rows.csv";
    {
        std::ofstream out(csv);
        out << "Name,Region,Units,Price,Total,Date\n";
        const char* const regions[] = {"North", "South", "East", "West"};
        for (int i = 0; i < sheetRows; ++i)
            out << "Item " << i << ',' << regions[i % 4] << ',' << i % 97 << ',' << (i % 13) * 1.25 << ','
                << (i % 97) * (i % 13) * 1.25 << ",2020-" << 1 + i % 12 << '-' << 1 + i % 28 << '\n';
    }
    return Bench::RunQuiet(home + "soffice --headless --infilter=CSV:44,34,76 --convert-to ods --outdir " +
                           Bench::Quoted(folder) + " " + Bench::Quoted(csv)) &&
           fs::exists(ods);
}

double Floor(const Korv::CUnicodeString& path)
{
    return Bench::PackageFloor(path, runs);
}

int Compare(int argc, char** argv)
{
    return Bench::RaceRoundTrip(argc, argv, "odt", *Quillex::CreateOdtFilter(), runs, floorName, Floor,
                                [](const fs::path& folder, const std::string& home) {
                                    const fs::path ods = folder / "rows.ods";
                                    if (!fs::exists(ods) && !WriteSheet(folder, ods, home))
                                    {
                                        std::printf("soffice failed to make %s\n", ods.c_str());
                                        return false;
                                    }
                                    std::printf("%s: %lld bytes, %d rows\n", ods.c_str(),
                                                static_cast<long long>(fs::file_size(ods)), sheetRows + 1);
                                    return Bench::TimeRoundTrip(*Quillex::CreateOdsFilter(), ods, folder, "ods", home,
                                                                runs, floorName, Floor);
                                });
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
