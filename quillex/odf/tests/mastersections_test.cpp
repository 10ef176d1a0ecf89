// A text that takes several master pages in turn is read as sections, each with the headers and
// footers of its master page at its block, marked with their Word slots; a text of one master page
// keeps them at the main body.
#include "odftestsupport.h"

#include "general/storage.h"
#include "general/storagefunctions.h"
#include "odf/mastersections.h"
#include "odf/odffilters.h"
#include "word/wordstorages.h"

#include <text/paragraph.h>
#include <text/style.h>
#include <text/table.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <string>
#include <vector>

namespace
{
using namespace OdfTests;

const std::string standardPage = "<style:master-page style:name='Standard'><style:header><text:p>A head</text:p>"
                                 "</style:header><style:footer><text:p>A foot</text:p></style:footer></style:master-page>";
const std::string otherPage =
    "<style:master-page style:name='B'><style:header><text:p>B head</text:p></style:header></style:master-page>";
const std::string leftPage = "<style:master-page style:name='C'><style:header><text:p>C head</text:p></style:header>"
                             "<style:header-left><text:p>C left</text:p></style:header-left></style:master-page>";
const std::string hiddenPage = "<style:master-page style:name='H'><style:header style:display='false'>"
                               "<text:p>Hidden</text:p></style:header></style:master-page>";

std::string PageStyle(const std::string& name, const std::string& page)
{
    return "<style:style style:name='" + name + "' style:family='paragraph' style:master-page-name='" + page + "'/>";
}
const std::string pageStyles = PageStyle("PS", "Standard") + PageStyle("PB", "B") + PageStyle("PC", "C") +
                               PageStyle("PH", "H") + PageStyle("PX", "Missing");

// "slot=text" of the bodies that carry a Word slot at the block, in their order.
std::vector<std::string> SlotTexts(Text::IBlock* block)
{
    std::vector<std::string> parts;
    for (int i = 0; i < block->GetAuxBodyCount(); ++i)
        if (auto* slot = dynamic_cast<Quillex::CIntStorage*>(
                block->GetAuxBody(i)->GetAttribute(Quillex::headerFooterSlotAttributeName)))
        {
            std::string text = BlockText(block->GetAuxBody(i));
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            parts.push_back(std::to_string(slot->value) + "=" + text);
        }
    return parts;
}

struct CSection
{
    std::string text;
    std::vector<std::string> parts; // "slot=text": 0 even header, 1 header, 2 even footer, 3 footer
    bool operator==(const CSection&) const = default;
};

void PrintTo(const CSection& section, std::ostream* out)
{
    *out << "{" << section.text << ":";
    for (const std::string& part : section.parts)
        *out << " " << part;
    *out << "}";
}

struct CCase
{
    const char* name;
    std::string masters;
    std::string body;
    // Empty: no sections, the parts at the main body.
    std::vector<CSection> sections;
    std::vector<std::string> wholeDocument;
};

const CCase cases[] = {
    {"one master page, named", standardPage + otherPage, "<text:p text:style-name='PS'>one</text:p><text:p>two</text:p>",
     {}, {"1=A head", "3=A foot"}},
    // Not the first master page that shows a header: the one the text uses.
    {"one other master page", standardPage + otherPage, "<text:p text:style-name='PB'>one</text:p><text:p>two</text:p>",
     {}, {"1=B head"}},
    // The second default page has copies of its own; an empty footer stops the one before it.
    {"default, other, default", standardPage + otherPage,
     "<text:p>one</text:p><text:p text:style-name='PB'>two</text:p><text:p text:style-name='PS'>three</text:p>",
     {{"one\n", {"1=A head", "3=A foot"}}, {"two\n", {"1=B head", "3="}}, {"three\n", {"1=A head", "3=A foot"}}},
     {}},
    // A list starts the section of its item's page; a table cell's paragraph names none; a name
    // the file does not define stands for the default page.
    {"list, table and unknown name", standardPage + otherPage,
     "<text:p>one</text:p><text:list><text:list-item><text:p text:style-name='PB'>two</text:p></text:list-item>"
     "</text:list><table:table><table:table-column/><table:table-row><table:table-cell><text:p "
     "text:style-name='PS'>cell</text:p></table:table-cell></table:table-row></table:table>"
     "<text:p text:style-name='PX'>three</text:p>",
     {{"one\n", {"1=A head", "3=A foot"}}, {"two\ncell\n", {"1=B head", "3="}}, {"three\n", {"1=A head", "3=A foot"}}},
     {}},
    {"hidden header", standardPage + hiddenPage, "<text:p>one</text:p><text:p text:style-name='PH'>two</text:p>",
     {{"one\n", {"1=A head", "3=A foot"}}, {"two\n", {"1=", "3="}}},
     {}},
    // Facing pages: a page without left parts shows its parts on both sides.
    {"left pages", standardPage + leftPage, "<text:p>one</text:p><text:p text:style-name='PC'>two</text:p>",
     {{"one\n", {"1=A head", "0=A head", "3=A foot", "2=A foot"}}, {"two\n", {"1=C head", "0=C left", "3=", "2="}}},
     {}},
};

TEST(OdfMasterSections, EachRunOfAMasterPageIsASectionWithItsParts)
{
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempFolder folder;
        auto document = ImportOdt(WritePackage(folder, Content(c.body, pageStyles), {}, Styles("", c.masters)));
        Text::IBody* body = document->GetBody();
        std::vector<CSection> sections;
        for (Text::IBlock* child = body->GetFirstChild(); child; child = child->GetNext())
            if (std::vector<std::string> parts = SlotTexts(child); !parts.empty())
                sections.push_back({BlockText(child), parts});
        EXPECT_EQ(sections, c.sections);
        if (!c.sections.empty())
        {
            EXPECT_EQ(Children(body).size(), c.sections.size()) << "the whole text is in the sections";
        }
        EXPECT_EQ(SlotTexts(body), c.wholeDocument);
        const bool left = std::string(c.name) == "left pages";
        EXPECT_EQ(Quillex::HasMarkAttribute(document.Get(), Quillex::facingPagesAttributeName), left);
    }
}

// The copies keep what the header holds: paragraph styles, a table; the .odt written back has each
// master page's header once, as the file had it.
TEST(OdfMasterSections, CopiesKeepTheirContentAndTheOdtKeepsItsMasterPages)
{
    CTempFolder folder;
    const std::string masters =
        "<style:master-page style:name='Standard'><style:header><text:p text:style-name='Top'>A head</text:p>"
        "<table:table><table:table-column/><table:table-row><table:table-cell><text:p>In a cell</text:p>"
        "</table:table-cell></table:table-row></table:table><text:p text:style-name='Bottom'>Last</text:p>"
        "</style:header></style:master-page>" +
        otherPage;
    const std::string styles = "<style:style style:name='Top' style:family='paragraph'/>"
                               "<style:style style:name='Bottom' style:family='paragraph'/>";
    auto document = ImportOdt(WritePackage(
        folder, Content("<text:p>one</text:p><text:p text:style-name='PB'>two</text:p><text:p text:style-name='PS'>three</text:p>",
                        pageStyles),
        {}, Styles(styles, masters)));
    std::vector<Text::IBlock*> sections = Children(document->GetBody());
    ASSERT_EQ(sections.size(), 3u);
    for (Text::IBlock* section : {sections[0], sections[2]})
    {
        ASSERT_EQ(section->GetAuxBodyCount(), 1);
        Text::IAuxBody* header = section->GetAuxBody(0);
        EXPECT_EQ(BlockText(header), "A head\nIn a cell\nLast\n");
        std::vector<Text::IParagraph*> paragraphs;
        CollectBlocks(header, paragraphs);
        ASSERT_EQ(paragraphs.size(), 3u);
        EXPECT_EQ(paragraphs[0]->GetStyle()->GetName().ToUtf8(), "odf:paragraph:Top");
        EXPECT_EQ(paragraphs[2]->GetStyle()->GetName().ToUtf8(), "odf:paragraph:Bottom");
        EXPECT_EQ(paragraphs[0]->GetStyle(), document->GetBody()->GetStyleCollection()->FindStyle(u"odf:paragraph:Top"))
            << "the document's own style";
        std::vector<Text::ITable*> tables;
        CollectBlocks(header, tables);
        EXPECT_EQ(tables.size(), 1u);
    }

    const CUnicodeString out = folder.File(u"out.odt");
    Quillex::CreateOdtFilter()->Export(document.Get(), out, nullptr, nullptr);
    const auto entries = ReadZip(out);
    const std::string written = EntryData(entries, "styles.xml");
    size_t headers = 0;
    for (size_t at = written.find("<style:header>"); at != std::string::npos; at = written.find("<style:header>", at + 1))
        ++headers;
    EXPECT_EQ(headers, 2u);
    const std::string content = EntryData(entries, "content.xml");
    EXPECT_LT(content.find(">one<"), content.find(">two<"));
    EXPECT_LT(content.find(">two<"), content.find(">three<"));
}
// A text that changes its page at every paragraph takes a bounded number of master pages: the
// text after the last one it takes goes on in that section.
TEST(OdfMasterSections, SectionsTakeABoundedNumberOfMasterPages)
{
    const int pages = Odf::maxSectionMasterPages + 4;
    std::string masters, styles, body, rest;
    for (int i = 0; i < pages; ++i)
    {
        const std::string n = std::to_string(i);
        masters += "<style:master-page style:name='M" + n + "'><style:header><text:p>H" + n +
                   "</text:p></style:header></style:master-page>";
        styles += PageStyle("P" + n, "M" + n);
        body += "<text:p text:style-name='P" + n + "'>p" + n + "</text:p>";
        if (i >= Odf::maxSectionMasterPages - 1)
            rest += "p" + n + "\n";
    }
    CTempFolder folder;
    auto document = ImportOdt(WritePackage(folder, Content(body, styles), {}, Styles("", masters)));
    const std::vector<Text::IBlock*> sections = Children(document->GetBody());
    ASSERT_EQ(sections.size(), static_cast<size_t>(Odf::maxSectionMasterPages));
    EXPECT_EQ(BlockText(sections.back()), rest);
    EXPECT_EQ(SlotTexts(sections.back()),
              std::vector<std::string>{"1=H" + std::to_string(Odf::maxSectionMasterPages - 1)});
}
// A text that takes sixteen master pages in turn, a page a paragraph, as hundreds of sections: the
// Word-family writers write each section's headers in time that follows the sections (the DOCX
// writer looked for a free part name from header1.xml on for every header, the RTF writer walked
// every section to know whether even pages have headers of their own, for every header).
TEST(OdfMasterSections, ManySectionsAreWrittenInTimeThatFollowsThem)
{
    std::string masters, styles;
    for (int i = 0; i < Odf::maxSectionMasterPages; ++i)
    {
        const std::string n = std::to_string(i);
        masters += "<style:master-page style:name='M" + n + "'><style:header><text:p>H" + n +
                   "</text:p></style:header><style:footer><text:p>F" + n + "</text:p></style:footer></style:master-page>";
        styles += PageStyle("P" + n, "M" + n);
    }
    const auto writeSeconds = [&](int paragraphs, const char16_t* filter, const char16_t* extension) {
        std::string body;
        for (int i = 0; i < paragraphs; ++i)
            body += "<text:p text:style-name='P" + std::to_string(i % Odf::maxSectionMasterPages) + "'>p</text:p>";
        CTempFolder folder;
        auto document = ImportOdt(WritePackage(folder, Content(body, styles), {}, Styles("", masters)));
        const Korv::CUnicodeString out = folder.File(Korv::CUnicodeString(u"out") + extension);
        double best = 1e9;
        for (int round = 0; round < 2; ++round)
        {
            const auto start = std::chrono::steady_clock::now();
            Filter(filter)->Export(document.Get(), out, nullptr, nullptr);
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    };
    for (const auto& [filter, extension] : {std::pair{u"WordDocXFilter", u".docx"}, std::pair{u"RtfFilter", u".rtf"}})
    {
        SCOPED_TRACE(Korv::CUnicodeString(filter).ToUtf8());
        const double small = writeSeconds(100, filter, extension), large = writeSeconds(1000, filter, extension);
        // Ten times the sections in at most twenty times the time; a search per header takes a hundred.
        EXPECT_LT(large, 20 * small + 0.05) << small << " s for 100 sections, " << large << " s for 1,000";
    }
}
} // namespace
