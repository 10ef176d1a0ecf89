// Base and next styles of a style sheet: cycles cut where a walk in number order would close them,
// the formats resolved along the chains as a naive resolution resolves them, and chains of any
// length linked in linear time.
#include "rtfimporttest.h"

#include <text/body.h>
#include <text/style.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>

namespace
{
Text::IStyle* StyleOf(const RtfTest::CImportedDocument& imported, int number)
{
    return imported.document->GetBody()->GetStyleCollection()->FindStyle(Korv::UnicodeStr(number));
}

int NumberOf(Text::IStyle* style)
{
    return style ? std::stoi(style->GetName().ToUtf8()) : -1;
}

// The links as a walk in number order makes them, one style at a time: a link is dropped when the
// links made so far lead from its target back to the style.
std::map<int, int> NaiveLinks(const std::map<int, int>& links)
{
    std::map<int, int> made;
    for (const auto& [style, target] : links)
    {
        bool closes = false;
        for (int at = target, steps = 0; at != -1 && steps <= static_cast<int>(links.size()); ++steps)
        {
            if (at == style)
                closes = true;
            auto next = made.find(at);
            at = next == made.end() ? -1 : next->second;
        }
        made[style] = closes || !links.count(target) ? -1 : target;
    }
    return made;
}

TEST(RtfStyleChains, ResolvedFormatsEqualANaiveResolution)
{
    // Number -> based on; each style sets one character effect of its own.
    const std::map<int, int> bases = {{1, 3}, {2, 1}, {3, 2}, {4, 4}, {5, 9}, {6, 2}, {7, 6}, {8, 7}};
    const std::map<int, int> nexts = {{1, 2}, {2, 1}, {3, 3}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 4}};
    const char* effects[] = {"", "\\b", "\\i", "\\ul", "\\strike", "\\caps", "\\v", "\\b\\i", "\\ul\\caps"};
    std::string rtf = "{\\rtf1{\\stylesheet";
    for (const auto& [style, base] : bases)
        rtf += "{\\s" + std::to_string(style) + "\\sbasedon" + std::to_string(base) + "\\snext" +
               std::to_string(nexts.at(style)) + effects[style] + " Style " + std::to_string(style) + ";}";
    rtf += "}x}";
    RtfTest::CImportedDocument imported(rtf);

    const std::map<int, int> naiveBases = NaiveLinks(bases);
    const std::map<int, int> naiveNexts = NaiveLinks(nexts);
    for (const auto& [number, base] : naiveBases)
    {
        SCOPED_TRACE(number);
        Text::IStyle* style = StyleOf(imported, number);
        ASSERT_TRUE(style);
        EXPECT_EQ(NumberOf(style->GetBaseStyle()), base);
        EXPECT_EQ(NumberOf(style->GetNextStyle()), naiveNexts.at(number));
        // The effective format: each feature from the nearest style on the naive chain that
        // defines it.
        Text::CCharFormat expected;
        std::set<int> passed;
        for (int at = number; at != -1 && passed.insert(at).second; at = naiveBases.at(at))
        {
            const Text::CCharFormat own = StyleOf(imported, at)->GetCharFormat(false);
            const unsigned fresh = own.Mask & ~expected.Mask & 0xFFu;
            expected.Flags |= own.Flags & fresh;
            expected.Mask |= fresh;
        }
        const Text::CCharFormat effective = style->GetCharFormat(true);
        EXPECT_EQ(effective.Mask & 0xFFu, expected.Mask) << std::hex << effective.Mask;
        EXPECT_EQ(effective.Flags & effective.Mask & 0xFFu, expected.Flags & expected.Mask);
    }
}

std::string Chain(int count, const char* link)
{
    std::string rtf = "{\\rtf1{\\stylesheet";
    rtf.reserve(static_cast<size_t>(count) * 32);
    for (int i = 0; i < count; ++i)
        rtf += "{\\s" + std::to_string(i) + link + std::to_string(i == 0 ? 0 : i - 1) + " S;}";
    return rtf + "}x}";
}

double ImportSeconds(const std::string& rtf, int count, const char* link)
{
    const auto start = std::chrono::steady_clock::now();
    RtfTest::CImportedDocument imported(rtf);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int length = 0;
    const bool base = std::string(link) == "\\sbasedon";
    for (Text::IStyle* s = StyleOf(imported, count - 1); s; s = base ? s->GetBaseStyle() : s->GetNextStyle())
        ++length;
    EXPECT_EQ(length, count) << link;
    return seconds;
}

// Chains of 20,000 base styles and of next styles. Each imports in a fraction of a second in a
// release build; the limits leave room for the sanitizers and a loaded machine, where a quadratic
// walk would take many minutes. Five times the styles take about five times as long.
TEST(RtfStyleChains, ALongChainImportsInLinearTime)
{
    constexpr int count = 20000;
    const double small = ImportSeconds(Chain(count / 5, "\\sbasedon"), count / 5, "\\sbasedon");
    const double large = ImportSeconds(Chain(count, "\\sbasedon"), count, "\\sbasedon");
    EXPECT_LT(large, 12 * small + 1.0);
    EXPECT_LT(large, 300.0);
    EXPECT_LT(ImportSeconds(Chain(count, "\\snext"), count, "\\snext"), 300.0);
}
} // namespace
