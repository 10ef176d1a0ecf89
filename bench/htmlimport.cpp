// Imports a 300-page HTML page (pandoc's standalone page of generated Markdown: a heading, twelve
// paragraphs with emphasis and strong words and a link a page, a list every fifth page, a table
// every tenth) with its plain text written, and exports it back as HTML, through both HTML
// filters; beside soffice --convert-to txt and pandoc -f html -t plain of the same page in one
// run. Every time is set against its filter's floor: the file's bytes read, decoded and parsed
// into the HTML engine's element tree, or into libxml2's tree, with nothing built. Reports the times, the ratios and their goals. The page is made once by
// pandoc in the working folder. Not part of ./test; reports when pandoc or soffice is absent.
//
// Run: build/bench/bench/bench_htmlimport [--cpu] [folder]; --cpu takes CPU seconds instead of
// wall seconds, ours and the peers' (all their processes), for a machine that other work shares.
#include "benchruns.h"

#include "htmlfilter/htmlfilter.h"
#include "htmlonlibxml/htmlonlibxmlfilter.h"
#include "htmlonlibxml/htmlonlibxmlplaintextimporter.h"
#include "library/startup.h"
#include "plaintext/plaintextfilter.h"

#include <html/htmlpage.h>

#include <text/document.h>

#include <korv/exception.h>
#include <korv/file.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int runs = 5;
constexpr int pages = 300;
const char benchHandle = 0;

bool cpuTime = false;
double Elapsed(const std::function<void()>& step)
{
    return cpuTime ? Bench::CpuElapsed(step) : Bench::Elapsed(step);
}
double BestOf(int count, const std::function<void()>& step)
{
    return cpuTime ? Bench::BestCpuOf(count, step) : Bench::BestOf(count, step);
}
bool TimeCommand(const std::string& command, double& best)
{
    return (cpuTime ? Bench::CpuTimeCommand : Bench::TimeCommand)(command, 1, best);
}

void WriteMarkdown(const fs::path& path)
{
    std::ofstream out(path);
    out << "---\ntitle: Harbour records\n---\n\n";
    for (int page = 1; page <= pages; ++page)
    {
        out << "# Page " << page << "\n\n";
        for (int p = 1; p <= 12; ++p)
            out << "Paragraph " << p << " of page " << page << " tells how the *ships* came in at dawn, "
                << "carrying **timber** and salt to the quay, and how the [harbour master](page" << page
                << ".html) counted every crate twice before the tide turned again in the evening light.\n\n";
        if (page % 5 == 0)
            out << "- apples from the north\n- pears, ripe and sweet\n- plums of the valley\n\n";
        if (page % 10 == 0)
            out << "| Ship | Cargo | Crates |\n|------|-------|--------|\n| Gull | timber | " << page
                << " |\n| Tern | salt | " << page * 2 << " |\n\n";
        out << "\\newpage\n\n";
    }
}

bool MakePage(const fs::path& folder, fs::path& html)
{
    html = folder / "pages.html";
    if (fs::exists(html))
        return true;
    fs::create_directories(folder);
    WriteMarkdown(folder / "pages.md");
    return Bench::RunQuiet("pandoc -s -o " + Bench::Quoted(html) + " " + Bench::Quoted(folder / "pages.md"));
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

int Compare(int argc, char** argv);

int main(int argc, char** argv)
{
    return Bench::RunPrintingErrors(argc, argv, &Compare);
}

int Compare(int argc, char** argv)
{
    cpuTime = Bench::TakeCpuFlag(argc, argv);
    if (!Bench::HasCommand("pandoc"))
    {
        std::printf("pandoc is not installed: the page cannot be made.\n");
        return 0;
    }
    const fs::path folder = fs::absolute(argc > 1 ? argv[1] : "bench-htmlimport");
    fs::path html;
    if (!MakePage(folder, html))
    {
        std::printf("pandoc could not make %s\n", html.c_str());
        return 1;
    }
    std::printf("times: %s seconds\n", cpuTime ? "CPU" : "wall");
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-htmlimport", &benchHandle);

    int elements = 0;
    const double floor = BestOf(runs, [&] {
        const std::string bytes = ReadBytes(html);
        elements = static_cast<int>(HtmlEngine::CPage::Parse(Korv::CUnicodeString::FromUtf8(bytes))->Elements().size());
    });

    // The libxml2 filter's floor: the bytes read, decoded and parsed by libxml2.
    const double libxmlFloor = BestOf(runs, [&] {
        Korv::CFile file(Korv::CUnicodeString::FromUtf8(html.string()), Korv::CFile::modeRead);
        HtmlOnLibxml::CHtmlDocument parsed;
        HtmlOnLibxml::LoadHtmlPage(file, 0, parsed);
    });

    Quillex::CPlainTextFilter text;
    const Korv::CUnicodeString source = Korv::CUnicodeString::FromUtf8(html.string());
    const Korv::CUnicodeString target = Korv::CUnicodeString::FromUtf8((folder / "ours.txt").string());
    const Korv::CUnicodeString page = Korv::CUnicodeString::FromUtf8((folder / "ours.html").string());
    struct CTimes
    {
        double imported = std::numeric_limits<double>::max();
        double withText = imported;
        double exported = imported;
        int characters = 0;
    };
    const auto measure = [&](Quillex::ITextFormatFilter& filter) {
        CTimes best;
        for (int run = 0; run < runs; ++run)
        {
            Korv::CPtr<Text::ITextDocument> document =
                Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
            const double import = Elapsed([&] { filter.Import(document.Get(), source, nullptr, nullptr); });
            const double written = Elapsed([&] { text.Export(document.Get(), target, nullptr, nullptr); });
            best.exported = std::min(best.exported, Elapsed([&] { filter.Export(document.Get(), page, nullptr, nullptr); }));
            best.imported = std::min(best.imported, import);
            best.withText = std::min(best.withText, import + written);
            best.characters = document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).Length();
        }
        return best;
    };
    Quillex::CHTMLFilter engineFilter;
    Quillex::CHtmlOnLibxmlFilter libxmlFilter;
    const CTimes engine = measure(engineFilter);
    const CTimes libxml = measure(libxmlFilter);
    std::printf("%s: %lld bytes, %d elements\n", html.c_str(), static_cast<long long>(fs::file_size(html)), elements);
    const auto report = [&](const char* name, const CTimes& t, double floor) {
        std::printf("%s: %d characters imported\n", name, t.characters);
        std::printf("  floor (read, decode and parse, best of %d): %.4f s\n", runs, floor);
        std::printf("  import (best of %d): %.3f s, %.1fx the floor\n", runs, t.imported, t.imported / floor);
        std::printf("  import and plain text (best of %d): %.3f s, %.1fx the floor\n", runs, t.withText,
                    t.withText / floor);
        std::printf("  export as HTML (best of %d): %.3f s, %.1fx the floor\n", runs, t.exported, t.exported / floor);
    };
    report("HtmlFilter", engine, floor);
    report("HtmlOnLibxmlFilter", libxml, libxmlFloor);
    const double withText = engine.withText;

    if (Bench::HasCommand("soffice"))
    {
        double theirs = 0;
        if (TimeCommand("HOME=" + Bench::Quoted(folder / "home") + " soffice --headless --convert-to txt --outdir " +
                            Bench::Quoted(folder / "soffice-txt") + " " + Bench::Quoted(html),
                        theirs))
        {
            Bench::ReportRatio("soffice --convert-to txt against import and plain text", theirs, withText, 20);
            Bench::ReportRatio("soffice --convert-to txt against HtmlOnLibxmlFilter", theirs, libxml.withText, 20);
        }
        else
            std::printf("soffice failed to convert %s\n", html.c_str());
    }
    else
        std::printf("soffice is not installed: no LibreOffice comparison.\n");
    double theirs = 0;
    if (TimeCommand("pandoc -f html -t plain -o " + Bench::Quoted(folder / "pandoc.txt") + " " + Bench::Quoted(html), theirs))
    {
        Bench::ReportRatio("pandoc -f html -t plain against import and plain text", theirs, withText, 100);
        Bench::ReportRatio("pandoc -f html -t plain against HtmlOnLibxmlFilter", theirs, libxml.withText, 100);
    }
    else
        std::printf("pandoc failed to convert %s\n", html.c_str());
    return 0;
}
