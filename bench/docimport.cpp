// Imports a 300-page Word 97-2003 document with "WordDocFilter" and writes its plain text, and has
// LibreOffice convert the same file to text, in one run; reports the times (best of 3 each), the
// floor (opening the compound file and reading every stream whole) and both ratios. LibreOffice
// makes the document once, from a generated flat ODF text, into the working folder. Not part of
// ./test; says so and stops when soffice is missing.
//
// Run: build/bench/bench/bench_docimport [folder]
#include "benchruns.h"
#include "compoundfloor.h"
#include "docxpages.h"
#include "packagebench.h"

#include "doc/docfilter.h"
#include "library/startup.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int pages = 300;
constexpr int runs = 3;
const char benchHandle = 0;

// Each page: a heading, formatted paragraphs, a two-level list, a table with a merged cell and a
// footnote; every heading after the first starts a page.
void WriteSource(const fs::path& path)
{
    std::ofstream out(path);
    // LibreOffice recognises a flat text by its root written with double quotes.
    out << R"(<?xml version="1.0" encoding="UTF-8"?><office:document )"
           R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
           R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
           R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
           R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
           R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3" )"
           R"(office:mimetype="application/vnd.oasis.opendocument.text">)"
           R"(<office:automatic-styles><style:style style:name="Break" style:family="paragraph" style:parent-style-name="Heading_20_1">)"
           R"(<style:paragraph-properties fo:break-before="page"/></style:style>)"
           R"(<style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>)"
           R"(<style:style style:name="I" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>)"
           R"(</office:automatic-styles><office:body><office:text>)";
    const std::string words = "The quick brown fox jumps over the lazy dog while the review goes on. ";
    for (int i = 1; i <= pages; ++i)
    {
        const std::string n = std::to_string(i);
        out << "<text:h text:style-name='" << (i == 1 ? "Heading_20_1" : "Break") << "' text:outline-level='1'>Chapter " << n
            << "</text:h>";
        for (int p = 0; p < 4; ++p)
        {
            out << "<text:p>Paragraph " << p << " of chapter " << n << ": <text:span text:style-name='B'>bold words</text:span> and "
                << "<text:span text:style-name='I'>italic ones</text:span>. ";
            for (int w = 0; w < 5; ++w)
                out << words;
            if (p == 1)
                out << "<text:note text:id='n" << n << "' text:note-class='footnote'><text:note-citation>" << n
                    << "</text:note-citation><text:note-body><text:p>Note of chapter " << n << "</text:p></text:note-body></text:note>";
            out << "</text:p>";
        }
        out << "<text:list><text:list-item><text:p>First point of " << n << "</text:p><text:list><text:list-item><text:p>"
            << "A detail below it</text:p></text:list-item></text:list></text:list-item><text:list-item><text:p>Second point"
            << "</text:p></text:list-item></text:list>";
        out << "<table:table table:name='T" << n << "'><table:table-column table:number-columns-repeated='3'/>";
        for (int r = 0; r < 4; ++r)
        {
            out << "<table:table-row>";
            if (r == 0)
                out << "<table:table-cell table:number-columns-spanned='2'><text:p>Merged " << n
                    << "</text:p></table:table-cell><table:covered-table-cell/>";
            else
                for (int c = 0; c < 2; ++c)
                    out << "<table:table-cell><text:p>Cell " << r << "," << c << "</text:p></table:table-cell>";
            out << "<table:table-cell><text:p>" << r * i << "</text:p></table:table-cell></table:table-row>";
        }
        out << "</table:table>";
    }
    out << "</office:text></office:body></office:document>";
}

int Compare(int argc, char** argv)
{
    Bench::COfficeRace race;
    race.extension = "doc";
    race.defaultFolder = "bench-doc";
    race.items = pages;
    race.itemName = "pages";
    race.sourceName = "pages.fodt";
    race.peerFormat = "txt";
    race.writeSource = WriteSource;
    race.filter = Quillex::CreateDocFilter();
    race.floorName = "reading every stream of the compound file";
    race.floor = [](const Korv::CUnicodeString& path) { return Bench::CompoundStreamsFloor(path, runs); };
    race.runs = runs;
    return Bench::RaceOffice(argc, argv, race);
}

int CompareWithLibrary(int argc, char** argv)
{
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-docimport", &benchHandle);
    return Compare(argc, argv);
}
} // namespace

int main(int argc, char** argv)
{
    return Bench::RunReportingErrors(CompareWithLibrary, argc, argv);
}
