// A page of many complex style rules over many paragraphs, as a generator for the growth checks
// of the HTML imports' rule matching, and the time an import of it takes.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

namespace FrameworkTests
{
// rules rules like "div p span.c7 > b + i ~ u", none of which any element of the paragraphs
// matches, and paragraphs paragraphs whose spans carry the classes the rules name.
inline std::string StyleRulesPage(int rules, int paragraphs)
{
    std::string page = "<html><head><style>\n";
    for (int r = 0; r < rules; ++r)
        page += "div p span.c" + std::to_string(r) + " > b + i ~ u { color: red }\n";
    page += "</style></head><body>\n";
    for (int p = 0; p < paragraphs; ++p)
        page += "<div><p><span class=\"c" + std::to_string(p % std::max(rules, 1)) + "\">Paragraph " +
                std::to_string(p) + " <b>bold</b> <i>italic</i></span></p></div>\n";
    return page + "</body></html>\n";
}

// The shortest of three runs, in seconds: the least a loaded machine lets it take.
inline double ShortestSeconds(const std::function<void()>& run)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
} // namespace FrameworkTests
