// Lists of other formats' documents written as OpenDocument text: a list that goes on a count of
// the source continues the list before it, a label that a reader would count otherwise gets its
// value, and our reader and LibreOffice (where it is installed) show the source's labels.
#include "odftestsupport.h"

#include "exportertestsupport.h"
#include "importtestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

namespace
{
using namespace OdfTests;

struct CCase
{
    const char* name;
    const char16_t* filter;
    const char* source;
    // The start tags of the body's lists and items, in order, without their style names.
    std::vector<std::string> tags;
    // The labelled text our reader gives back (the plain text writer's lines).
    std::string labels;
    // What our reader gives back where it differs: a table out of a nested list loses its indent.
    const char* labelsBack = nullptr;
};

// Lower letters from c with lower roman below; overrides 1 and 2 go on with one count, override 3
// starts it again at a.
const char* const overridesRtf =
    R"({\rtf1{\*\listtable{\list\listid7{\listlevel\levelnfc4\levelstartat3}{\listlevel\levelnfc2}}})"
    R"({\*\listoverridetable{\listoverride\listid7\ls1}{\listoverride\listid7\ls2})"
    R"({\listoverride\listid7\listoverridecount1{\lfolevel\listoverridestartat\levelstartat1}\ls3}})"
    R"(\pard\ls1 one\par\pard\ls1\ilvl1 x\par\pard\ls1\ilvl1 y\par\pard\ls1 two\par\pard plain\par)"
    R"(\pard\ls2 three\par\pard\ls3 again\par\pard plain\par\pard\ls3 on\par})";

const CCase cases[] = {
    {"overrides",
     u"RtfFilter",
     overridesRtf,
     {"<text:list xml:id=\"counted-list-1\">", "<text:list-item text:start-value=\"3\">", "<text:list-item>",
      "<text:list>", "<text:list-item>", "<text:list-item>", "<text:list-item>", "<text:list text:continue-list=\"counted-list-1\">",
      "<text:list-item>", "<text:list xml:id=\"counted-list-2\">", "<text:list-item>",
      "<text:list text:continue-list=\"counted-list-2\">", "<text:list-item>"},
     "c. one\n\ti. x\n\tii. y\nd. two\nplain\ne. three\na. again\nplain\nb. on\n"},
    // A deeper level that starts at 5 starts there again after each label above it.
    {"deeper start",
     u"RtfFilter",
     R"({\rtf1{\*\listtable{\list\listid7{\listlevel\levelnfc0}{\listlevel\levelnfc0\levelstartat5}}})"
     R"({\*\listoverridetable{\listoverride\listid7\ls1}})"
     R"(\pard\ls1 one\par\pard\ls1\ilvl1 x\par\pard\ls1\ilvl1 y\par\pard\ls1 two\par\pard\ls1\ilvl1 z\par})",
     {"<text:list>", "<text:list-item>", "<text:list-item>", "<text:list>", "<text:list-item text:start-value=\"5\">",
      "<text:list-item>", "<text:list-item>", "<text:list-item>", "<text:list>",
      "<text:list-item text:start-value=\"5\">"},
     "1. one\n\t5. x\n\t6. y\n2. two\n\t5. z\n"},
    // Lists that count on their own continue nothing, whatever their start.
    {"own counts",
     u"HtmlFilter",
     "<html><body><ol start='4'><li>four</li><li>five</li></ol><p>plain</p><ol><li>one</li></ol>"
     "<ul><li>round</li></ul></body></html>",
     {"<text:list>", "<text:list-item text:start-value=\"4\">", "<text:list-item>", "<text:list>", "<text:list-item>",
      "<text:list>", "<text:list-item>"},
     "4. four\n5. five\nplain\n1. one\n\xE2\x80\xA2 round\n"},
    // A table may not stand in a list item: the list ends before it and goes on after it, the
    // rest of the cut item without a label of its own, at every level the table is nested in.
    {"tables in items",
     u"HtmlFilter",
     "<html><body><ol><li>one</li><li>two<table><tr><td>cell</td></tr></table>after</li><li>three<ol><li>inner"
     "<table><tr><td>deep</td></tr></table></li><li>next</li></ol></li><li>four</li></ol></body></html>",
     {"<text:list xml:id=\"counted-list-1\">", "<text:list-item>", "<text:list-item>",
      "<text:list xml:id=\"counted-list-2\" text:continue-list=\"counted-list-1\">", "<text:list-header>",
      "<text:list-item>", "<text:list>", "<text:list-item>", "<text:list text:continue-list=\"counted-list-2\">",
      "<text:list-header>", "<text:list>", "<text:list-item>", "<text:list-item>"},
     "1. one\n2. two\ncell\nafter\n3. three\n\t1. inner\n\tdeep\n\t2. next\n4. four\n",
     "1. one\n2. two\ncell\nafter\n3. three\n\t1. inner\ndeep\n\t2. next\n4. four\n"},
};

std::vector<std::string> ListTags(const std::string& content)
{
    const std::string body = content.substr(content.find("<office:body>"));
    const std::regex tag("<text:list(-item|-header)?( [^>]*)?>");
    const std::regex style(" text:style-name=\"[^\"]*\"");
    std::vector<std::string> tags;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), tag); it != std::sregex_iterator(); ++it)
        tags.push_back(std::regex_replace(it->str(), style, ""));
    return tags;
}

// The tables that stand inside a list item or header, which ODF does not allow.
int TablesInItems(const std::string& content)
{
    const std::regex tag("<(/?)(text:list-item|text:list-header|table:table)[ >]");
    int depth = 0, tables = 0;
    for (auto it = std::sregex_iterator(content.begin(), content.end(), tag); it != std::sregex_iterator(); ++it)
    {
        const bool end = (*it)[1].length() != 0;
        if ((*it)[2] == "table:table")
            tables += !end && depth > 0;
        else
            depth += end ? -1 : 1;
    }
    return tables;
}

// The text's lines, each ended, without empty ones; with trimmed, also without their indents.
std::string Lines(const std::string& text, bool trimmed = false)
{
    std::string out;
    for (size_t start = 0, end = 0; start < text.size(); start = end + 1)
    {
        end = std::min(text.find('\n', start), text.size());
        const size_t first = trimmed ? std::min(text.find_first_not_of(" \t", start), end) : start;
        if (end > first)
            out += text.substr(first, end - first) + "\n";
    }
    return out;
}

TEST(OdfListCounts, ContinuedListsAndStartValuesKeepTheSourceLabels)
{
    const bool office = HasTool("soffice");
    if (!office)
        std::cout << "soffice is not installed: LibreOffice's labels are not checked\n";
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CTempFolder folder;
        const auto imported = Import(*Filter(c.filter), folder.Write(u"in.src", Korv::CString(c.source)));
        ASSERT_EQ(Lines(DocxTests::PlainText(*imported)), c.labels);
        const CUnicodeString target = folder.File(u"out.odt");
        Filter(u"OdtFilter")->Export(imported.Get(), target, nullptr, nullptr);
        const std::string content = EntryData(ReadZip(target), "content.xml");
        EXPECT_EQ(ListTags(content), c.tags) << content;
        EXPECT_EQ(TablesInItems(content), 0) << content;
        EXPECT_EQ(Lines(DocxTests::PlainText(*ImportOdt(target))), c.labelsBack ? c.labelsBack : c.labels);
        if (!office)
            continue;
        int status = -1;
        const std::string log = DocxTests::ConvertWithLibreOffice(folder, "txt:Text", " 'out.odt'", status);
        ASSERT_EQ(status, 0) << log;
        EXPECT_EQ(Lines(DocxTests::OfficeText(folder.File(u"office/out.txt")), true), Lines(c.labels, true));
    }
}
} // namespace
