// RTF to DOCX at 300 and 3,000 pages: the RTF import alone and the whole conversion (import and
// DOCX export), best of 3 each, and the peak memory of the conversion against the document's text
// (UTF-16, two bytes a character). Times are wall and CPU time; the goal is judged on CPU time.
// Each size runs in a child process of its own, so that its peak is its own. The RTF files are
// made once by soffice (see rtfpages.h) into the working folder (the build tree when run from
// there). Not part of ./test; reports when soffice is absent. The DOCX written stays
// in the folder ("<pages>/ours.docx"), for comparing outputs.
//
// Run: build/bench/bench/bench_rtftodocx [folder]
#include "benchruns.h"
#include "childrun.h"
#include "docxpages.h"
#include "rtfpages.h"

#include "docx/docxfilters.h"
#include "library/startup.h"
#include "rtf/rtffilter.h"

#include <text/document.h>

#include <korv/exception.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>

namespace
{
namespace fs = std::filesystem;

constexpr int runs = 3;
constexpr int sizes[] = {300, 3000};
constexpr double timeGoal = 5.0;   // seconds for 3,000 pages
constexpr double memoryGoal = 12.0; // peak over the text
const char benchHandle = 0;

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
    const bool ran = Bench::RunInChild(
        [&rtf] {
            try
            {
                return Convert(rtf);
            }
            catch (const Korv::CException& e)
            {
                std::fprintf(stderr, "%s\n", e.Describe().c_str());
                return CFigures();
            }
        },
        figures, figures.peakKb);
    return ran && figures.ok;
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
        if (!Bench::MakeRtfPages(folder, pages, rtf))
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
