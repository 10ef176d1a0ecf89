// Reads a 300-page Word 97-2003 document with "WordDocFilter" and writes it back unchanged as
// .doc (the kept compound file with new "WordDocument", "0Table" and "Data"), beside
// LibreOffice's --convert-to doc of the same file, in one run; reports the times (best of 3
// each), the floor (opening the compound file and reading every stream whole) and both ratios.
// LibreOffice makes the .doc from the DOCX benchmarks' 300-page document. Not part of ./test;
// says so and stops when soffice is missing.
//
// Run: build/bench/bench/bench_docroundtrip [folder]
#include "benchruns.h"
#include "compoundfloor.h"
#include "packagebench.h"

#include "doc/docfilter.h"
#include "library/startup.h"

#include <memory>
#include <string>

namespace
{
constexpr int runs = 3;
const char benchHandle = 0;

int Compare(int argc, char** argv)
{
    const Korv::CPtr<Quillex::ITextFormatFilter> filter = Quillex::CreateDocFilter();
    return Bench::RaceRoundTrip(argc, argv, "doc", *filter, runs, "read every stream of the compound file",
                                [](const Korv::CUnicodeString& path) { return Bench::CompoundStreamsFloor(path, runs); });
}

int CompareWithLibrary(int argc, char** argv)
{
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-docroundtrip", &benchHandle);
    return Compare(argc, argv);
}
} // namespace

int main(int argc, char** argv)
{
    return Bench::RunReportingErrors(CompareWithLibrary, argc, argv);
}
