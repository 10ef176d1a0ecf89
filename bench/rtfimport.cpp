// Imports RTF documents of 300 and 3,000 pages, alone and with their plain text written, and has
// LibreOffice convert the 300-page file to text, in one run. Each time is set against the floor:
// the file's bytes read and cut into tokens with nothing done. Reports the times, the ratios and
// their goals. The documents are made once by soffice into the working folder (the build tree
// when run from there). Not part of ./test; reports when soffice is absent.
//
// Run: build/bench/bench/bench_rtfimport [--cpu] [folder]; --cpu takes CPU seconds instead of wall
// seconds, ours and soffice's (all its processes), for a machine that other work shares.
#include "benchruns.h"
#include "rtffloor.h"

#include "library/startup.h"
#include "rtf/rtffilter.h"
#include "text/plaintextfilter.h"

#include <text/document.h>

#include <korv/exception.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int runs = 5;
const char benchHandle = 0;

// About a page of text per heading: a heading and twelve paragraphs, a table every tenth page,
// each page after a break.
void WriteSource(const fs::path& path, int pages)
{
    std::ofstream out(path);
    out << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
  xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
  office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="Break" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style>
  <style:style style:name="Bold" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
)";
    const std::string words = "The quick brown fox jumps over the lazy dog while the committee reviews the "
                              "quarterly figures and the weather stays mild for the season. ";
    for (int page = 0; page < pages; ++page)
    {
        out << "<text:h text:style-name=\"Break\" text:outline-level=\"1\">Chapter " << page + 1 << "</text:h>\n";
        for (int p = 0; p < 12; ++p)
            out << "<text:p>Paragraph " << p + 1 << ": " << words << "<text:span text:style-name=\"Bold\">"
                << words << "</text:span>" << words << "</text:p>\n";
        if (page % 10 == 0)
            out << "<table:table><table:table-column table:number-columns-repeated=\"3\"/>"
                   "<table:table-row><table:table-cell><text:p>a</text:p></table:table-cell>"
                   "<table:table-cell><text:p>b</text:p></table:table-cell>"
                   "<table:table-cell><text:p>c</text:p></table:table-cell></table:table-row></table:table>\n";
    }
    out << "</office:text></office:body></office:document>\n";
}

// The document of `pages` pages in the folder, made by soffice when it is not there yet.
bool MakeDocument(const fs::path& folder, int pages, fs::path& rtf)
{
    const fs::path place = folder / std::to_string(pages);
    rtf = place / "pages.rtf";
    if (fs::exists(rtf))
        return true;
    fs::create_directories(place);
    WriteSource(place / "pages.fodt", pages);
    return Bench::RunQuiet("HOME=" + Bench::Quoted(folder / "home") + " soffice --headless --convert-to rtf --outdir " +
                           Bench::Quoted(place) + " " + Bench::Quoted(place / "pages.fodt")) &&
           fs::exists(rtf);
}

struct CTimes
{
    double floor = std::numeric_limits<double>::max();
    double import = floor;
    double text = floor; // import and plain text
    int characters = 0;
};

// Wall seconds, or CPU seconds with --cpu.
bool cpuTime = false;
double Elapsed(const std::function<void()>& step)
{
    return cpuTime ? Bench::CpuElapsed(step) : Bench::Elapsed(step);
}

CTimes TimeImport(const fs::path& rtf)
{
    Quillex::CRtfFilter filter;
    Quillex::CPlainTextFilter text;
    const Korv::CUnicodeString source = Korv::CUnicodeString::FromUtf8(rtf.string());
    const Korv::CUnicodeString target = Korv::CUnicodeString::FromUtf8((rtf.parent_path() / "ours.txt").string());
    CTimes times;
    std::size_t tokens = 0;
    times.floor = (cpuTime ? Bench::BestCpuOf : Bench::BestOf)(runs, [&] {
        const Bench::CRtfTokenCounts counts = Bench::RtfFloorPass(rtf);
        tokens = counts.words + counts.symbols + counts.groups + counts.textRuns;
    });
    for (int run = 0; run < runs; ++run)
    {
        Korv::CPtr<Text::ITextDocument> document =
            Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        const double imported = Elapsed([&] { filter.Import(document.Get(), source, nullptr, nullptr); });
        const double written = Elapsed([&] { text.Export(document.Get(), target, nullptr, nullptr); });
        times.import = std::min(times.import, imported);
        times.text = std::min(times.text, imported + written);
        times.characters = document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).Length();
    }
    std::printf("%s: %lld bytes, %zu tokens, %d characters imported\n", rtf.c_str(),
                static_cast<long long>(fs::file_size(rtf)), tokens, times.characters);
    std::printf("  floor (read and tokenize, best of %d): %.4f s\n", runs, times.floor);
    std::printf("  import (best of %d): %.3f s, %.1fx the floor (goal: at most 4x, %s)\n", runs, times.import,
                times.import / times.floor, times.import <= 4 * times.floor ? "met" : "missed");
    std::printf("  import and plain text (best of %d): %.3f s, %.1fx the floor\n", runs, times.text,
                times.text / times.floor);
    return times;
}
} // namespace

int Compare(int argc, char** argv);

int main(int argc, char** argv)
{
    try
    {
        return Compare(argc, argv);
    }
    catch (const Korv::CException& e)
    {
        std::fprintf(stderr, "%s\n", e.Describe().c_str());
        return 1;
    }
}

int Compare(int argc, char** argv)
{
    if (!Bench::HasCommand("soffice"))
    {
        std::printf("soffice is not installed: there is nothing to compare with.\n");
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--cpu")
    {
        cpuTime = true;
        --argc;
        ++argv;
    }
    const fs::path folder = fs::absolute(argc > 1 ? argv[1] : "bench-rtfimport");
    fs::path small, large;
    for (auto [pages, rtf] : {std::pair{300, &small}, std::pair{3000, &large}})
        if (!MakeDocument(folder, pages, *rtf))
        {
            std::printf("soffice could not make %s\n", rtf->c_str());
            return 1;
        }

    std::printf("times: %s seconds\n", cpuTime ? "CPU" : "wall");
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-rtfimport", &benchHandle);
    const CTimes few = TimeImport(small);
    const CTimes many = TimeImport(large);
    const double growth = many.text / few.text;
    std::printf("300 -> 3,000 pages, import and plain text: %.1fx (goal: at most 11x, %s)\n", growth,
                growth <= 11 ? "met" : "missed");

    double theirs = 0;
    if (!(cpuTime ? Bench::CpuTimeCommand : Bench::TimeCommand)(
            "HOME=" + Bench::Quoted(folder / "home") + " soffice --headless --convert-to txt --outdir " +
                Bench::Quoted(folder / "soffice-txt") + " " + Bench::Quoted(small),
            1, theirs))
    {
        std::printf("soffice failed to convert %s\n", small.c_str());
        return 1;
    }
    Bench::ReportRatio("300 pages, soffice --convert-to txt against import and plain text", theirs, few.text, 30);
    return 0;
}
