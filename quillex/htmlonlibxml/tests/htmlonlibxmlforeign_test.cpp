// Both HTML writers give a page made from another format its notes, comments, header, footer,
// title and properties: each source is written by each writer and read back by this filter, and
// every story's text is there, out of the running text, with its links resolving both ways.
#include "htmlonlibxmltestfilter.h"

#include "frameworktestsupport.h"
#include "importtestsupport.h"
#include "storiestestsupport.h"

#include "docx/docxfilters.h"
#include "odf/odffilters.h"
#include "general/metadatainfo.h"
#include "general/rangedexport.h"
#include "htmlonlibxml/htmlonlibxmlstorages.h"
#include "rtf/rtffilter.h"

#include <htmlfilter/htmlfilter.h>

#include <korv/time.h>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace HtmlOnLibxmlTests;
using Korv::CUnicodeString;

namespace
{
const char* const storiesRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\info{\\title Reach title}{\\author Ann Author}}"
    "\\titlepg{\\header\\pard Plain header\\par}{\\footer\\pard Plain footer\\par}{\\headerf\\pard First header\\par}"
    "\\pard Body{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Foot note text\\par} more.\\par"
    "\\pard Ending{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} End note text\\par}.\\par"
    "\\pard Commented{\\*\\atnid AA}{\\*\\atnauthor Ann}\\chatn{\\*\\annotation\\pard Comment text\\par}"
    // A reply, which no text refers to.
    "{\\*\\atnid BB}{\\*\\atnauthor Bob}\\chatn{\\*\\annotation{\\*\\atnparent -1}\\pard Reply text\\par}.\\par}";

struct CSource
{
    const char* name;
    // A fixture, or with "inline:" the RTF above.
    const char* fixture;
    Korv::CPtr<Quillex::ITextFormatFilter> (*filter)();
    // The stories the page shows: the others (a first page's header, an even page's) have no
    // page of their own in HTML.
    std::vector<std::string> stories;
    // The text the main body starts with, which the header comes before.
    const char* firstText;
};

const CSource sources[] = {
    {"rtf", "inline:", &Quillex::CreateRtfFilter,
     {"comment: Comment text", "comment: Reply text", "endnote: End note text", "footer: Plain footer",
      "footnote: Foot note text", "header: Plain header"},
     "Body"},
    {"docx notes and comments", "docx/structure.docx", &Quillex::CreateDocxFilter,
     {"comment: A comment on a word.", "endnote: \u2020\tThe endnote text.", "footnote: *\tThe footnote text."},
     nullptr},
    {"odt", "odf/sample.odt", &Quillex::CreateOdtFilter,
     {"comment: A comment on it.", "footer: Page footer", "footnote: The footnote text.", "header: Page header"}, nullptr},
    {"docx sections", "docx/sections.docx", &Quillex::CreateDocxFilter,
     {"footer: Footer of the first section", "header: Header of the first section"}, nullptr},
};

struct CWriter
{
    const char* name;
    std::function<void(Text::ITextDocument*, const CUnicodeString&)> write;
};

const CWriter writers[] = {
    {"libxml2", [](Text::ITextDocument* d, const CUnicodeString& path) { Quillex::CHtmlOnLibxmlFilter().Export(d, path, nullptr, nullptr); }},
    {"default", [](Text::ITextDocument* d, const CUnicodeString& path) { Quillex::CreateHtmlFilter()->Export(d, path, nullptr, nullptr); }},
};

std::string Squeezed(std::string text)
{
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)) || (!out.empty() && out.back() != ' '))
            out += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// What libxml2's own parser finds of the page's links, ids and head.
struct CPageFacts
{
    std::set<std::string> ids;
    std::vector<std::string> internalLinks;
    std::string title;
    std::map<std::string, std::string> metas;
    // The text of each element with a class, by class.
    std::multimap<std::string, std::string> classed;
};

std::string Attribute(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

std::string Content(xmlNodePtr node)
{
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return Squeezed(text);
}

CPageFacts ReadFacts(const std::string& page)
{
    CPageFacts facts;
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc)
        return facts;
    std::vector<xmlNodePtr> stack{xmlDocGetRootElement(doc)};
    while (!stack.empty())
    {
        xmlNodePtr node = stack.back();
        stack.pop_back();
        if (!node)
            continue;
        for (xmlNodePtr child = node->children; child; child = child->next)
            stack.push_back(child);
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const std::string name = reinterpret_cast<const char*>(node->name);
        if (const std::string id = Attribute(node, "id"); !id.empty())
            facts.ids.insert(id);
        if (const std::string href = Attribute(node, "href"); name == "a" && href.rfind('#', 0) == 0)
            facts.internalLinks.push_back(href.substr(1));
        if (name == "title")
            facts.title = Content(node);
        if (name == "meta" && !Attribute(node, "name").empty())
            facts.metas[Attribute(node, "name")] = Attribute(node, "content");
        if (const std::string c = Attribute(node, "class"); !c.empty())
            facts.classed.emplace(c, Content(node));
    }
    xmlFreeDoc(doc);
    return facts;
}

// The story's text as a page shows it: tabs and line ends as spaces.
std::string StoryText(const std::string& story)
{
    return Squeezed(story.substr(story.find(": ") + 2));
}

bool HoldsClassed(const CPageFacts& facts, const std::string& kind, const std::string& text)
{
    const auto [from, to] = facts.classed.equal_range(kind);
    for (auto it = from; it != to; ++it)
        if (it->second.find(text) != std::string::npos)
            return true;
    return false;
}

bool HasKeptTag(Text::IBlock* block, const char16_t* name)
{
    auto* kept = dynamic_cast<HtmlOnLibxml::CHtmlOnLibxmlTagStorage*>(block->GetAttribute(Quillex::rangedAttributeName));
    if (kept && kept->tagName == name)
        return true;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        if (HasKeptTag(child, name))
            return true;
    return false;
}

TEST(HtmlOnLibxmlForeign, StoriesAndPropertiesReachBothWriters)
{
    for (const CSource& source : sources)
        for (const CWriter& writer : writers)
        {
            SCOPED_TRACE(std::string(source.name) + " through the " + writer.name + " writer");
            TestSupport::CTempFolder folder("htmlonlibxml-foreign");
            const std::string fixture = source.fixture;
            const CUnicodeString in = fixture == "inline:"
                                          ? CUnicodeString::FromUtf8(folder.Write("source.rtf", storiesRtf))
                                          : FrameworkTests::Fixture(source.fixture);
            const Korv::CPtr<Text::ITextDocument> document = DocxTests::Import(*source.filter(), in);
            const CUnicodeString out = CUnicodeString::FromUtf8(folder / "out.html");
            writer.write(document.Get(), out);
            const std::string page = FrameworkTests::ReadFile(out).Std();
            const CPageFacts facts = ReadFacts(page);

            // Every note and comment: in its element, linked from its reference and back.
            for (const std::string& story : source.stories)
            {
                const std::string kind = story.substr(0, story.find(':'));
                EXPECT_TRUE(HoldsClassed(facts, kind, StoryText(story))) << story;
            }
            for (const std::string& target : facts.internalLinks)
                EXPECT_TRUE(facts.ids.contains(target)) << "a link to #" << target;
            // Each reference links to its story, which links back; a story no text refers to (a
            // reply) links nowhere.
            std::set<std::string> referenced;
            for (const std::string& id : facts.ids)
                for (const char* kind : {"footnote", "endnote", "comment"})
                    if (const std::string prefix = kind + std::string("ref"); id.rfind(prefix, 0) == 0)
                    {
                        const std::string story = kind + id.substr(prefix.size());
                        EXPECT_TRUE(facts.ids.contains(story)) << id;
                        EXPECT_EQ(std::count(facts.internalLinks.begin(), facts.internalLinks.end(), story), 1) << id;
                        EXPECT_EQ(std::count(facts.internalLinks.begin(), facts.internalLinks.end(), id), 1) << id;
                        referenced.insert(kind);
                    }
            for (const std::string& story : source.stories)
                if (const std::string kind = story.substr(0, story.find(':')); kind != "header" && kind != "footer")
                {
                    EXPECT_TRUE(referenced.contains(kind)) << "a reference to a " << kind;
                }

            // Read back by this filter: the stories' texts are there, outside the running text.
            const Korv::CPtr<Text::ITextDocument> back = ImportBytes(page);
            const std::string text = Squeezed(BodyText(back.Get()));
            for (const std::string& story : source.stories)
            {
                const size_t at = text.find(StoryText(story));
                ASSERT_NE(at, std::string::npos) << story << " in " << text;
                if (!source.firstText)
                    continue;
                if (story.rfind("header", 0) == 0)
                {
                    EXPECT_LT(at, text.find(source.firstText)) << "the header first";
                }
                else
                {
                    EXPECT_GT(at, text.find(source.firstText)) << story << " after the running text";
                }
            }

            // The properties: the title, and a meta element for each of the others.
            DocxTests::CStories expected;
            DocxTests::AddProperties(*document, expected);
            for (const std::string& property : expected.properties)
            {
                const std::string key = property.substr(0, property.find('=')), value = property.substr(key.size() + 1);
                if (key == "title")
                {
                    EXPECT_EQ(facts.title, value);
                    continue;
                }
                const std::string name = key == "creator" ? "author" : key;
                ASSERT_TRUE(facts.metas.contains(name)) << key;
                if (key == "created" || key == "lastsaved")
                    EXPECT_EQ(facts.metas.at(name), Korv::CTime::CreateFromFileTime(std::stoll(value))
                                                        .Format(u"%Y-%m-%dT%H:%M:%SZ")
                                                        .ToUtf8())
                        << key;
                else
                    EXPECT_EQ(facts.metas.at(name), value) << key;
            }
            // This filter keeps the title as the page's own.
            if (!facts.title.empty())
            {
                EXPECT_TRUE(HasKeptTag(back->GetBody(), u"title")) << "the title read back";
            }
        }
}

// The page's block elements in order with their text, and the marks of its endnote references.
struct CPageBlocks
{
    std::vector<std::pair<std::string, std::string>> blocks;
    std::vector<std::string> endnoteMarks;
};

CPageBlocks ReadBlocks(const std::string& page)
{
    CPageBlocks found;
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc)
        return found;
    std::vector<xmlNodePtr> stack{xmlDocGetRootElement(doc)};
    while (!stack.empty())
    {
        xmlNodePtr node = stack.back();
        stack.pop_back();
        if (!node || node->type != XML_ELEMENT_NODE)
            continue;
        std::vector<xmlNodePtr> children;
        for (xmlNodePtr child = node->children; child; child = child->next)
            children.push_back(child);
        stack.insert(stack.end(), children.rbegin(), children.rend());
        const std::string name = reinterpret_cast<const char*>(node->name);
        if (name == "p" || (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6'))
            found.blocks.emplace_back(name, Content(node));
        if (name == "a" && Attribute(node, "id").rfind("endnoteref", 0) == 0)
            found.endnoteMarks.push_back(Content(node));
    }
    xmlFreeDoc(doc);
    return found;
}

// Headings by their styles' names, a style based on a heading's and levels past six; two endnotes.
const char* const headingsRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
    "{\\stylesheet{\\s0 Normal;}{\\s1 heading 1;}{\\s2 heading 2;}{\\s8 heading 8;}{\\s20\\sbasedon1 Chapter;}"
    "{\\s21 Headings list;}}"
    "\\pard\\plain\\s1 One\\par\\pard\\plain\\s2 Two\\par"
    "\\pard\\plain Body{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} First end\\par}"
    " more{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} Second end\\par}.\\par"
    "\\pard\\plain\\s20 Derived\\par\\pard\\plain\\s8 Deep\\par\\pard\\plain\\s21 Not one\\par}";

// A paragraph whose style names a heading (or is based on one) is a heading in both writers, H6
// for the levels HTML has not; endnote marks count in small roman numerals as the word processors
// show them.
TEST(HtmlOnLibxmlForeign, HeadingsAndEndnoteMarksReachBothWriters)
{
    using CBlocks = std::vector<std::pair<std::string, std::string>>;
    const struct
    {
        const char* name;
        const char* fixture; // null: the RTF above
        Korv::CPtr<Quillex::ITextFormatFilter> (*filter)();
        CBlocks headings; // in page order; every other block is a P
        std::vector<std::string> endnoteMarks;
    } sources[] = {
        {"rtf", nullptr, &Quillex::CreateRtfFilter,
         {{"h1", "One"}, {"h2", "Two"}, {"h1", "Derived"}, {"h6", "Deep"}}, {"i", "ii"}},
        {"docx", "docx/headings.docx", &Quillex::CreateDocxFilter, {{"h1", "Alpha"}, {"h2", "Beta"}, {"h3", "Gamma"}}, {}},
        // LibreOffice's headings: the items of an outline list without numbers.
        {"docx outline", "docx/styled.docx", &Quillex::CreateDocxFilter, {{"h1", "A heading"}}, {}},
    };
    for (const auto& source : sources)
        for (const CWriter& writer : writers)
        {
            SCOPED_TRACE(std::string(source.name) + " through the " + writer.name + " writer");
            TestSupport::CTempFolder folder("htmlonlibxml-headings");
            const CUnicodeString in = source.fixture ? FrameworkTests::Fixture(source.fixture)
                                                     : CUnicodeString::FromUtf8(folder.Write("source.rtf", headingsRtf));
            const Korv::CPtr<Text::ITextDocument> document = DocxTests::Import(*source.filter(), in);
            const CUnicodeString out = CUnicodeString::FromUtf8(folder / "out.html");
            writer.write(document.Get(), out);
            const std::string page = FrameworkTests::ReadFile(out).Std();
            const CPageBlocks found = ReadBlocks(page);
            CBlocks headings;
            for (const auto& block : found.blocks)
                if (block.first != "p")
                    headings.push_back(block);
            EXPECT_EQ(headings, source.headings) << page;
            EXPECT_GT(found.blocks.size(), headings.size()) << "the body's paragraphs stay paragraphs";
            EXPECT_EQ(found.endnoteMarks, source.endnoteMarks) << page;
        }
}

// A document of no other importer's marks gets no notes section, header or footer.
TEST(HtmlOnLibxmlForeign, PlainDocumentsGetNoStorySections)
{
    for (const CWriter& writer : writers)
    {
        TestSupport::CTempFolder folder("htmlonlibxml-foreign");
        const Korv::CPtr<Text::ITextDocument> document =
            DocxTests::Import(*Quillex::CreateRtfFilter(), CUnicodeString::FromUtf8(folder.Write("a.rtf", "{\\rtf1\\ansi a\\par}")));
        const CUnicodeString out = CUnicodeString::FromUtf8(folder / "out.html");
        writer.write(document.Get(), out);
        const std::string page = FrameworkTests::ReadFile(out).Std();
        EXPECT_EQ(page.find("class="), std::string::npos) << writer.name << page;
        EXPECT_EQ(page.find("<TITLE>"), std::string::npos) << writer.name;
    }
}
} // namespace
