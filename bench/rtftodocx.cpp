// RTF to DOCX at 300 and 3,000 pages: the RTF import alone and the whole conversion (import and
// DOCX export), best of 3 each, and the peak memory of the conversion against the document's text
// (UTF-16, two bytes a character). Times are wall and CPU time; the goal is judged on CPU time.
// Each size runs in a child process of its own, so that its peak is its own. The RTF files are
// made once by soffice from generated OpenDocument text, into the working folder (the build tree
// when run from there). Not part of ./test; reports when soffice is absent. The DOCX written stays
// in the folder ("<pages>/ours.docx"), for comparing outputs.
//
// Run: build/bench/bench/bench_rtftodocx [folder]
#include "benchruns.h"
#include "docxpages.h"

#include "docx/docxfilters.h"
#include "library/startup.h"
#include "rtf/rtffilter.h"

#include <text/document.h>

#include <korv/exception.h>

#include <sys/resource.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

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

constexpr int runs = 3;
constexpr int sizes[] = {300, 3000};
constexpr double timeGoal = 5.0;   // seconds for 3,000 pages
constexpr double memoryGoal = 12.0; // peak over the text
const char benchHandle = 0;

// A heading and twelve paragraphs with a bold run a page, a table every tenth page, each page
// after a break.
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
  <style:style style:name="Italic" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
)";
    const std::string words = "The quick brown fox jumps over the lazy dog while the committee reviews the "
                              "quarterly figures and the weather stays mild for the season. ";
    for (int page = 0; page < pages; ++page)
    {
        out << "<text:h text:style-name=\"Break\" text:outline-level=\"1\">Chapter " << page + 1 << "</text:h>\n";
        for (int p = 0; p < 12; ++p)
            out << "<text:p>Paragraph " << p + 1 << ": " << words << "<text:span text:style-name=\"Bold\">" << words
                << "</text:span>" << words << "<text:span text:style-name=\"Italic\">mild</text:span> weather.</text:p>\n";
        if (page % 10 == 0)
            out << "<table:table><table:table-column table:number-columns-repeated=\"3\"/>"
                   "<table:table-row><table:table-cell><text:p>a</text:p></table:table-cell>"
                   "<table:table-cell><text:p>b</text:p></table:table-cell>"
                   "<table:table-cell><text:p>c</text:p></table:table-cell></table:table-row></table:table>\n";
    }
    out << "</office:text></office:body></office:document>\n";
}

// The RTF of `pages` pages in the folder, made by soffice when it is not there yet.
bool MakeRtf(const fs::path& folder, int pages, fs::path& rtf)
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

struct CFigures
{
    double import = std::numeric_limits<double>::max();
    double convert = std::numeric_limits<double>::max(); // import and export
    double importCpu = std::numeric_limits<double>::max();
    double convertCpu = std::numeric_limits<double>::max();
    long long textBytes = 0;
    long long docxBytes = 0;
    long baseKb = 0; // the child's peak before the first import
    long peakKb = 0;
    bool ok = false;
};

// The CPU time of one call of `step`, in seconds: the conversion runs on one thread, and CPU time
// keeps the other work of a shared machine out of the figure.
double CpuSeconds(const std::function<void()>& step)
{
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const double start = now();
    step();
    return now() - start;
}

long PeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

CFigures Convert(const fs::path& rtf)
{
    CFigures f;
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-rtftodocx", &benchHandle);
    Quillex::CRtfFilter rtfFilter;
    Korv::CPtr<Quillex::ITextFormatFilter> docxFilter = Quillex::CreateDocxFilter();
    const Korv::CUnicodeString source = Korv::CUnicodeString::FromUtf8(rtf.string());
    const fs::path docx = rtf.parent_path() / "ours.docx";
    const Korv::CUnicodeString target = Korv::CUnicodeString::FromUtf8(docx.string());
    f.baseKb = PeakKb();
    for (int run = 0; run < runs; ++run)
    {
        Korv::CPtr<Text::ITextDocument> document =
            Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        double readCpu = 0, writtenCpu = 0;
        const double read = Bench::Elapsed(
            [&] { readCpu = CpuSeconds([&] { rtfFilter.Import(document.Get(), source, nullptr, nullptr); }); });
        const double written = Bench::Elapsed(
            [&] { writtenCpu = CpuSeconds([&] { docxFilter->Export(document.Get(), target, nullptr, nullptr); }); });
        f.import = std::min(f.import, read);
        f.convert = std::min(f.convert, read + written);
        f.importCpu = std::min(f.importCpu, readCpu);
        f.convertCpu = std::min(f.convertCpu, readCpu + writtenCpu);
        f.textBytes = 2LL * document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).Length();
    }
    f.docxBytes = static_cast<long long>(fs::file_size(docx));
    f.ok = true;
    return f;
}

// The figures of one size from a child process, with the child's peak memory.
bool RunInChild(const fs::path& rtf, CFigures& figures)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        close(ends[0]);
        CFigures f;
        try
        {
            f = Convert(rtf);
        }
        catch (const Korv::CException& e)
        {
            std::fprintf(stderr, "%s\n", e.Describe().c_str());
        }
        const ssize_t written = write(ends[1], &f, sizeof f);
        _exit(written == static_cast<ssize_t>(sizeof f) && f.ok ? 0 : 1);
    }
    close(ends[1]);
    const ssize_t got = read(ends[0], &figures, sizeof figures);
    close(ends[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    figures.peakKb = usage.ru_maxrss;
    return got == static_cast<ssize_t>(sizeof figures) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const char* Verdict(bool met)
{
    return met ? "met" : "missed";
}

int Compare(int argc, char** argv)
{
    if (!Bench::HasCommand("soffice"))
    {
        std::printf("soffice is not installed: there is no document to measure with.\n");
        return 0;
    }
    const fs::path folder = fs::absolute(argc > 1 ? argv[1] : "bench-rtftodocx");
    CFigures last;
    for (int pages : sizes)
    {
        fs::path rtf;
        if (!MakeRtf(folder, pages, rtf))
        {
            std::printf("soffice could not make %s\n", rtf.c_str());
            return 1;
        }
        CFigures f;
        if (!RunInChild(rtf, f))
        {
            std::printf("the conversion of %s failed\n", rtf.c_str());
            return 1;
        }
        const double textMb = f.textBytes / 1048576.0;
        const double peakMb = (f.peakKb - f.baseKb) / 1024.0;
        std::printf("%d pages: %s, %lld bytes; text %.2f MB; DOCX %lld bytes\n", pages, rtf.c_str(),
                    static_cast<long long>(fs::file_size(rtf)), textMb, f.docxBytes);
        std::printf("  import (best of %d): %.3f s, CPU %.3f s\n", runs, f.import, f.importCpu);
        std::printf("  import and export (best of %d): %.3f s, CPU %.3f s; export %.3f s, CPU %.3f s\n", runs,
                    f.convert, f.convertCpu, f.convert - f.import, f.convertCpu - f.importCpu);
        std::printf("  peak memory over the start-up: %.1f MB, %.1fx the text\n", peakMb, peakMb / textMb);
        last = f;
    }
    const double peak = (last.peakKb - last.baseKb) / 1024.0 / (last.textBytes / 1048576.0);
    std::printf("\ngoals at 3,000 pages: conversion at most %.0f s (CPU %.3f s, %s); peak at most %.0fx the text "
                "(%.1fx, %s)\n",
                timeGoal, last.convertCpu, Verdict(last.convertCpu <= timeGoal), memoryGoal, peak,
                Verdict(peak <= memoryGoal));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    return Bench::RunReportingErrors(Compare, argc, argv);
}
