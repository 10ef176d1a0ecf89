// Imports a 300-page RTF document and has LibreOffice convert the same file to text, in one run,
// and reports both times and their ratio. The document is made once by soffice into the working
// folder (the build tree when run from there). Not part of ./test; reports when soffice is absent.
//
// Run: build/bench/bench/bench_rtfimport [folder]
#include "library/startup.h"
#include "rtf/rtffilter.h"

#include <text/document.h>

#include <korv/exception.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int pages = 300;
const char benchHandle = 0;

// About a page of text per heading: a heading and twelve paragraphs, a table every tenth page,
// each page after a break.
void WriteSource(const fs::path& path)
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

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

int Run(const std::string& command)
{
    return std::system(command.c_str());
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
    if (Run("command -v soffice >/dev/null 2>&1") != 0)
    {
        std::printf("soffice is not installed: there is nothing to compare with.\n");
        return 0;
    }
    const fs::path folder = fs::absolute(argc > 1 ? argv[1] : "bench-rtfimport");
    fs::create_directories(folder);
    const fs::path rtf = folder / "pages.rtf";
    const std::string quiet = " >/dev/null 2>&1";
    const std::string home = "HOME=\"" + (folder / "home").string() + "\" ";
    if (!fs::exists(rtf))
    {
        WriteSource(folder / "pages.fodt");
        if (Run(home + "soffice --headless --convert-to rtf --outdir \"" + folder.string() + "\" \"" +
                (folder / "pages.fodt").string() + "\"" + quiet) != 0 ||
            !fs::exists(rtf))
        {
            std::printf("soffice could not make %s\n", rtf.c_str());
            return 1;
        }
    }

    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-rtfimport", &benchHandle);
    Quillex::CRtfFilter filter;
    Clock::duration ours = Clock::duration::max();
    int paragraphs = 0;
    for (int run = 0; run < 3; ++run)
    {
        Korv::CPtr<Text::ITextDocument> document =
            Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        const auto start = Clock::now();
        filter.Import(document.Get(), Korv::CUnicodeString::FromUtf8(rtf.string()), nullptr, nullptr);
        ours = std::min(ours, Clock::now() - start);
        paragraphs = document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).Length();
    }

    const auto start = Clock::now();
    const int status = Run(home + "soffice --headless --convert-to txt --outdir \"" + (folder / "txt").string() +
                           "\" \"" + rtf.string() + "\"" + quiet);
    const Clock::duration theirs = Clock::now() - start;
    if (status != 0)
    {
        std::printf("soffice failed to convert %s\n", rtf.c_str());
        return 1;
    }
    std::printf("%s: %lld bytes, %d characters imported\n", rtf.c_str(),
                static_cast<long long>(fs::file_size(rtf)), paragraphs);
    std::printf("import (best of 3): %.3f s\nsoffice --convert-to txt: %.3f s\nratio: %.1fx (goal: at least 20x)\n",
                Seconds(ours), Seconds(theirs), Seconds(theirs) / Seconds(ours));
    return 0;
}
