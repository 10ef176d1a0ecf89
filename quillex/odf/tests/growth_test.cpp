// Costs that must grow with the input, not faster: marks in one paragraph are placed in one pass,
// so ten times the bookmarks take at most twelve times as long to write (loose enough for a loaded
// machine; a walk over the earlier marks for each new one takes seventy times as long). The
// address sanitizer's bookkeeping grows with every allocation made: there the bound is twenty.
#include "odftestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace
{
using namespace OdfTests;

// One paragraph of text with `count` empty bookmarks, every tenth between two letters.
std::string BookmarksRtf(int count)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard ";
    for (int i = 0; i < count; ++i)
    {
        const std::string name = "b" + std::to_string(i);
        rtf += "{\\*\\bkmkstart " + name + "}{\\*\\bkmkend " + name + "}";
        if (i % 10 == 0)
            rtf += "x";
    }
    return rtf + "\\par}";
}

int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The best of two exports of the document, in seconds; the bookmarks written are counted.
double TimeExport(int count, int& written)
{
    const CTempFolder folder;
    const auto document = Import(*Filter(u"RtfFilter"), folder.Write(u"in.rtf", Korv::CString(BookmarksRtf(count))));
    double best = 1e9;
    for (int run = 0; run < 2; ++run)
    {
        const CUnicodeString target = folder.File(u"out" + Korv::UnicodeStr(run) + u".odt");
        const auto start = std::chrono::steady_clock::now();
        Filter(u"OdtFilter")->Export(document.Get(), target, nullptr, nullptr);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const std::string content = EntryData(ReadZip(target), "content.xml");
        written = CountOf(content, "<text:bookmark ") + CountOf(content, "<text:bookmark-start ");
    }
    return best;
}

TEST(OdfGrowth, BookmarksInOneParagraphArePlacedInOnePass)
{
    int few = 0, many = 0;
    // Past the start-up: a few milliseconds for the smaller input would make any ratio noise.
    const double small = std::max(TimeExport(1000, few), 0.02);
    const double large = TimeExport(10000, many);
    EXPECT_EQ(few, 1000);
    EXPECT_EQ(many, 10000);
#if defined(__SANITIZE_ADDRESS__)
    constexpr double bound = 20;
#else
    constexpr double bound = 12;
#endif
    EXPECT_LE(large, bound * small) << "1,000 bookmarks " << small << " s, 10,000 " << large << " s";
}
} // namespace
