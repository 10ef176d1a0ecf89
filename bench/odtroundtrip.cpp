// Reads a 300-page OpenDocument text with "OdtFilter" and writes it back as .odt (the kept package
// with new styles.xml and content.xml), beside LibreOffice's --convert-to odt of the same file, in
// one run; reports the times (best of 3 each), the floor (unzipping every XML part and parsing it
// with a handler that does nothing) and both ratios. LibreOffice makes the ODT from the DOCX
// benchmarks' 300-page document. Not part of ./test; says so and stops when soffice is missing.
//
// Run: build/bench/bench/bench_odtroundtrip [folder]
#include "benchruns.h"
#include "packagebench.h"

#include "library/startup.h"
#include "odf/odffilters.h"

#include <memory>
#include <string>

namespace
{
constexpr int runs = 3;
const char benchHandle = 0;

int Compare(int argc, char** argv)
{
    const Korv::CPtr<Quillex::ITextFormatFilter> filter = Quillex::CreateOdtFilter();
    return Bench::RaceRoundTrip(argc, argv, "odt", *filter, runs, "unzip and parse every XML part",
                                [](const Korv::CUnicodeString& path) { return Bench::PackageFloor(path, runs); });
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
