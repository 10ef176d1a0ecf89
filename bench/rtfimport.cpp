// Imports a 300-page RTF document and has LibreOffice convert the same file to text, in one run,
// and reports both times and their ratio. The document is made once by soffice into the working
// folder (the build tree when run from there). Not part of ./test; reports when soffice is absent.
//
// Run: build/bench/bench/bench_rtfimport [folder]
#include "rtfpages.h"

#include "library/startup.h"
#include "rtf/rtffilter.h"

#include <text/document.h>

#include <korv/exception.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int pages = 300;
const char benchHandle = 0;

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
    fs::path rtf;
    if (!Bench::MakeRtfPages(folder, pages, rtf))
    {
        std::printf("soffice could not make %s\n", rtf.c_str());
        return 1;
    }
    const std::string quiet = " >/dev/null 2>&1";
    const std::string home = "HOME=\"" + (folder / "home").string() + "\" ";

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
