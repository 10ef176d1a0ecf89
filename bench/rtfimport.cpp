// Imports RTF documents of 300 and 3,000 pages, alone and with their plain text written, and has
// LibreOffice convert the 300-page file to text, in one run; then the same pages with a bulleted
// list each, whose list table LibreOffice writes one list a page, for their growth too. Each time
// is set against the floor:
// the file's bytes read and cut into tokens with nothing done. Reports the times, the ratios and
// their goals. The documents are made once by soffice into the working folder (the build tree
// when run from there). Not part of ./test; reports when soffice is absent.
//
// Run: build/bench/bench/bench_rtfimport [--cpu] [folder]; --cpu takes CPU seconds instead of wall
// seconds, ours and soffice's (all its processes), for a machine that other work shares.
#include "benchruns.h"
#include "rtffloor.h"
#include "rtfpages.h"

#include "library/startup.h"
#include "rtf/rtffilter.h"
#include "plaintext/plaintextfilter.h"

#include <text/document.h>

#include <korv/exception.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <tuple>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int runs = 5;
const char benchHandle = 0;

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
    return Bench::RunPrintingErrors(argc, argv, &Compare);
}

int Compare(int argc, char** argv)
{
    if (!Bench::HasCommand("soffice"))
    {
        std::printf("soffice is not installed: there is nothing to compare with.\n");
        return 0;
    }
    cpuTime = Bench::TakeCpuFlag(argc, argv);
    const fs::path folder = fs::absolute(argc > 1 ? argv[1] : "bench-rtfimport");
    fs::path small, large, listedSmall, listedLarge;
    for (auto [pages, rtf, shape] : {std::tuple{300, &small, Bench::TRtfPagesShape::plain},
                                     std::tuple{3000, &large, Bench::TRtfPagesShape::plain},
                                     std::tuple{300, &listedSmall, Bench::TRtfPagesShape::listed},
                                     std::tuple{3000, &listedLarge, Bench::TRtfPagesShape::listed}})
        if (!Bench::MakeRtfPages(folder, pages, *rtf, shape))
        {
            std::printf("soffice could not make %s\n", rtf->c_str());
            return 1;
        }

    std::printf("times: %s seconds\n", cpuTime ? "CPU" : "wall");
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-rtfimport", &benchHandle);
    auto growthOf = [](const char* what, const fs::path& fewPages, const fs::path& manyPages) {
        const CTimes few = TimeImport(fewPages);
        const CTimes many = TimeImport(manyPages);
        const double growth = many.text / few.text;
        std::printf("%s, 300 -> 3,000 pages, import and plain text: %.1fx (goal: at most 11x, %s)\n", what,
                    growth, growth <= 11 ? "met" : "missed");
        return few;
    };
    const CTimes few = growthOf("plain pages", small, large);
    growthOf("pages with a list table", listedSmall, listedLarge);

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
