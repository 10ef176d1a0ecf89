// Imports a 300-slide PowerPoint binary presentation with "PptFilter" and writes its plain text,
// and has LibreOffice convert the same file to flat ODF, in one run; reports the times (best of 3
// each), the floor (opening the compound file and reading every stream whole) and both ratios.
// LibreOffice makes the presentation once, from a generated flat ODF presentation, into the
// working folder. Not part of ./test; says so and stops when soffice is missing.
//
// Run: build/bench/bench/bench_pptimport [folder]
#include "benchruns.h"
#include "compoundfloor.h"
#include "docxpages.h"
#include "packagebench.h"

#include "library/startup.h"
#include "ppt/pptfilter.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int slides = 300;
constexpr int runs = 3;
const char benchHandle = 0;

// Each slide: a title, a list of points on two levels, two text boxes and notes.
void WriteSource(const fs::path& path)
{
    Bench::WriteFlatPresentation(path, slides, [](std::ostream& out, int i) {
        const std::string n = std::to_string(i);
        out << "<draw:page draw:name='page" << n << "'>"
            << "<draw:frame presentation:class='title' svg:x='2cm' svg:y='1cm' svg:width='24cm' svg:height='2cm'>"
               "<draw:text-box><text:p>Slide "
            << n << " of the review</text:p></draw:text-box></draw:frame>"
            << "<draw:frame presentation:class='outline' svg:x='2cm' svg:y='4cm' svg:width='20cm' svg:height='6cm'>"
               "<draw:text-box><text:list><text:list-item><text:p>First point of slide "
            << n << "</text:p></text:list-item><text:list-item><text:p>Second point with more words in it</text:p>"
            << "<text:list><text:list-item><text:p>A detail below it</text:p></text:list-item></text:list>"
            << "</text:list-item><text:list-item><text:p>Third point</text:p></text:list-item></text:list>"
               "</draw:text-box></draw:frame>"
            << "<draw:frame svg:x='2cm' svg:y='11cm' svg:width='6cm' svg:height='1cm'><draw:text-box><text:p>Left "
            << n << "</text:p></draw:text-box></draw:frame>"
            << "<draw:frame svg:x='12cm' svg:y='11cm' svg:width='6cm' svg:height='1cm'><draw:text-box><text:p>Right "
            << n << "</text:p></draw:text-box></draw:frame>"
            << "<presentation:notes><draw:frame presentation:class='notes' svg:x='2cm' svg:y='12cm' svg:width='16cm' "
               "svg:height='10cm'><draw:text-box><text:p>Notes for slide "
            << n << "</text:p></draw:text-box></draw:frame></presentation:notes></draw:page>";
    });
}

int Compare(int argc, char** argv)
{
    Bench::COfficeRace race;
    race.extension = "ppt";
    race.defaultFolder = "bench-ppt";
    race.items = slides;
    race.itemName = "slides";
    race.writeSource = WriteSource;
    race.filter = Quillex::CreatePptFilter();
    race.floorName = "reading every stream of the compound file";
    race.floor = [](const Korv::CUnicodeString& path) { return Bench::CompoundStreamsFloor(path, runs); };
    race.runs = runs;
    return Bench::RaceOffice(argc, argv, race);
}

int CompareWithLibrary(int argc, char** argv)
{
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-pptimport", &benchHandle);
    return Compare(argc, argv);
}
} // namespace

int main(int argc, char** argv)
{
    return Bench::RunReportingErrors(CompareWithLibrary, argc, argv);
}
