// Imports a page of 20,000 complex style rules ("div p span.c7 > b + i ~ u", as pages of many
// generated classes have) over 10,000 paragraphs through both HTML filters, beside the floor of
// each: the same paragraphs without a rule. An element tries only the rules filed under its tag,
// class and id, so the rules cost about what reading them does, whatever the paragraphs. Reports
// the times, their ratio to the floor and the goal of 2 seconds a page. Not part of ./test.
//
// Run: build/bench/bench/bench_htmlrules [--cpu] [folder]; --cpu takes CPU seconds instead of wall
// seconds, for a machine that other work shares.
#include "benchruns.h"
#include "stylerulespage.h"

#include "htmlfilter/htmlfilter.h"
#include "htmlonlibxml/htmlonlibxmlfilter.h"
#include "library/startup.h"

#include <text/document.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int runs = 3;
constexpr int rules = 20000;
constexpr int paragraphs = 10000;
constexpr double goalSeconds = 2.0;
const char benchHandle = 0;

bool cpuTime = false;
double BestOf(int count, const std::function<void()>& step)
{
    return cpuTime ? Bench::BestCpuOf(count, step) : Bench::BestOf(count, step);
}

fs::path Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path;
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
    const fs::path folder = fs::absolute(argc > 1 ? argv[1] : "bench-htmlrules");
    fs::create_directories(folder);
    const fs::path ruled = Write(folder / "rules.html", FrameworkTests::StyleRulesPage(rules, paragraphs));
    const fs::path plain = Write(folder / "plain.html", FrameworkTests::StyleRulesPage(0, paragraphs));
    std::printf("times: %s seconds\n", cpuTime ? "CPU" : "wall");
    std::printf("%s: %lld bytes, %d rules over %d paragraphs\n", ruled.c_str(),
                static_cast<long long>(fs::file_size(ruled)), rules, paragraphs);
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-htmlrules", &benchHandle);

    const auto import = [&](Quillex::ITextFormatFilter& filter, const fs::path& page) {
        const Korv::CUnicodeString source = Korv::CUnicodeString::FromUtf8(page.string());
        return BestOf(runs, [&] {
            Korv::CPtr<Text::ITextDocument> document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
            filter.Import(document.Get(), source, nullptr, nullptr);
        });
    };
    Quillex::CHTMLFilter engineFilter;
    Quillex::CHtmlOnLibxmlFilter libxmlFilter;
    const struct
    {
        const char* name;
        Quillex::ITextFormatFilter& filter;
    } filters[] = {{"HtmlFilter", engineFilter}, {"HtmlOnLibxmlFilter", libxmlFilter}};
    for (const auto& f : filters)
    {
        const double floor = import(f.filter, plain);
        const double time = import(f.filter, ruled);
        std::printf("%s:\n", f.name);
        std::printf("  floor (the paragraphs without rules, best of %d): %.3f s\n", runs, floor);
        std::printf("  import with the rules (best of %d): %.3f s, %.1fx the floor, goal under %.1f s: %s\n", runs, time,
                    time / floor, goalSeconds, time < goalSeconds ? "met" : "missed");
    }
    return 0;
}
