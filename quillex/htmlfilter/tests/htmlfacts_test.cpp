// What the import makes of each fixture, as a table of facts read from its source and checked
// against LibreOffice's text of it where that shows them: headings, list items and their types
// (LibreOffice's labels), table grids, links, bookmarks, pictures, the kept head and the page's
// meta data.
#include "frameworktestsupport.h"
#include "htmltestsupport.h"

#include "htmlfilter/htmldocumentinfo.h"
#include "htmlfilter/htmlfilter.h"
#include "htmlfilter/htmlstorages.h"

#include "general/rangedexport.h"
#include "general/storagefunctions.h"

#include <quillex/metadatainfo.h>

#include <testsupport/tempfolder.h>

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/pattern.h>
#include <text/position.h>
#include <text/table.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using FrameworkTests::Fixture;
using Korv::CUnicodeString;

// Both sides of the comparison have this shape: FactsOf fills one from the imported document, and
// the table in the test writes the other by hand. The members are initialised by position there,
// so a change of their order has to be carried into every row of that table.
struct CFacts
{
    std::vector<std::string> headings;          // "H1 text"
    // The key -1 gathers items whose list defines no type. LabelsOf yields no such key, so an item
    // of that kind fails the comparison with LibreOffice's text.
    std::map<int, int> listItems;               // list type -> items
    std::vector<std::string> tables;            // "rows x columns"
    // A set, because FactsOf looks at one position after another and meets a link again at each
    // character it covers: four characters of link text still make one target.
    std::set<std::string> links;                // targets
    std::set<std::string> bookmarks;
    // Counted per position and not per object, unlike the links and bookmarks, which are told
    // apart by target and name.
    int pictures = 0;
    bool head = false;                          // a marked aux body on the main body
    std::map<std::string, std::string> meta;    // "html:" keys
};

// Leaves out the paragraph separator U+2029 and the object replacement character U+FFFC, so a
// heading with a picture in it compares by its words alone: "Harbour report" followed by U+2029
// comes back as "Harbour report".
std::string BlockText(Text::ITextDocument* document, Text::IBlock* block)
{
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    std::u16string text = document->GetText(range->GetStart(), range->GetEnd(), 0).Std();
    std::erase_if(text, [](char16_t c) { return c == u'\uFFFC' || c == u'\u2029'; });
    return CUnicodeString(text).ToUtf8();
}

// The grid the table's cells fill; kept row groups and rows lie between the table and its cells.
void GridOf(Text::IBlock* block, int& rows, int& columns)
{
    // The maxima build up in the caller's variables across the recursion, so both must be 0 at the
    // outermost call. A cell at row 1, column 0 with a span of 1 by 2 raises them to 2 rows and 2
    // columns. Neither a cell nor an inner table is entered, so a table nested in a cell cannot
    // enlarge the outer grid.
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (auto* cell = dynamic_cast<Text::ITableCell*>(child))
        {
            rows = std::max(rows, cell->GetPosition().y + cell->GetSpan().cy);
            columns = std::max(columns, cell->GetPosition().x + cell->GetSpan().cx);
        }
        else if (!dynamic_cast<Text::ITable*>(child))
            GridOf(child, rows, columns);
    }
}

// Visits a block before its children, which puts headings and tables into the vectors in document
// order, an outer table ahead of one nested in it. The expected lists rely on that order.
void CollectBlocks(Text::ITextDocument* document, Text::IBlock* block, CFacts& facts)
{
    // A block without the attribute, or with another kind of object under it, gives a null cast
    // and is no heading. The length test comes first so that index 1 exists; the digit range then
    // keeps out other two-letter tags such as HR.
    if (auto* kept = dynamic_cast<Html::CTagStorage*>(block->GetAttribute(Quillex::rangedAttributeName)))
        if (kept->tagName.Length() == 2 && kept->tagName[0] == u'H' && kept->tagName[1] >= u'1' && kept->tagName[1] <= u'6')
            facts.headings.push_back(kept->tagName.ToUtf8() + " " + BlockText(document, block));
    // The type belongs to the list, so it is read from the item's parent; an item with no parent
    // gets an empty format and counts under -1.
    if (dynamic_cast<Text::IListItem*>(block))
    {
        Text::IBlock* list = block->GetParent();
        const Text::CBlockFormat format = list ? list->GetBlockFormat(true) : Text::CBlockFormat();
        ++facts.listItems[format.Defines(Text::bfListType) ? format.ListType : -1];
    }
    if (dynamic_cast<Text::ITable*>(block))
    {
        int rows = 0, columns = 0;
        GridOf(block, rows, columns);
        facts.tables.push_back(std::to_string(rows) + " x " + std::to_string(columns));
    }
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        CollectBlocks(document, child, facts);
}

CFacts FactsOf(Text::ITextDocument* document)
{
    CFacts facts;
    CollectBlocks(document, document->GetBody(), facts);
    Korv::CPtr<Text::ITextRange> body = document->GetBody()->GetRange();
    Korv::CPtr<Text::ITextPosition> at = body->GetStart()->Clone();
    // Hyperlinks, bookmarks and pictures are found through the attribute pattern at a position,
    // not through the block tree, hence this second walk over the body's text.
    for (; at->Compare(body->GetEnd()) < 0; at = document->CreateMovedPosition(at.Get(), 1))
    {
        Korv::CPtr<Text::IAttributePattern> pattern = document->GetAttributePatternAt(at.Get());
        if (!pattern)
            continue;
        std::vector<Korv::CPtr<Text::IHyperLink>> links;
        pattern->GetHyperLinks(links);
        for (const auto& link : links)
            facts.links.insert(link->GetTarget().ToUtf8());
        std::vector<Korv::CPtr<Text::IBookmark>> bookmarks;
        pattern->GetBookmarks(bookmarks);
        for (const auto& bookmark : bookmarks)
            facts.bookmarks.insert(bookmark->GetName().ToUtf8());
        if (pattern->GetPicture())
            ++facts.pictures;
        // Ends the walk before the loop's step would move on from the end of the text.
        if (at->IsAtEnd())
            break;
    }
    for (int i = 0; i < document->GetBody()->GetAuxBodyCount(); ++i)
        facts.head = facts.head || Quillex::HasMarkAttribute(document->GetBody()->GetAuxBody(i), Html::htmlAuxMarkName);
    // The cast is null when the import left no such attribute; the map then stays empty and every
    // expected key reads "(none)".
    if (auto* info = dynamic_cast<Quillex::IMetadataInfo*>(document->GetAttribute(u"ZVK.Qlx.MetadataInfo")))
    {
        Korv::CArray<CUnicodeString> keys;
        info->GetKeys(keys);
        for (int i = 0; i < keys.GetSize(); ++i)
            if (keys[i].StartsWith(u"html:"))
            {
                CUnicodeString value;
                info->GetValue(keys[i], value);
                facts.meta[keys[i].ToUtf8()] = value.ToUtf8();
            }
    }
    return facts;
}

// LibreOffice's list labels: bullets, and numbers with a dot.
std::map<int, int> LabelsOf(const std::string& text)
{
    // A number counts only if the digits at the line's start run straight up to the first ". ". In
    // "1. First" both searches give index 1, so it is a label; in "1998 was dry. Then" they give 4
    // and 12, so it is text.
    std::map<int, int> labels;
    size_t lineStart = 0;
    while (lineStart < text.size())
    {
        // The last line may lack a line end; its end is then the text's size, and the next start
        // lies past it, which stops the loop.
        size_t end = text.find('\n', lineStart);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(lineStart, end - lineStart);
        // A line of spaces only finds no other character, and erasing up to npos empties it. That
        // is why line[0] is read only after the empty test.
        line.erase(0, line.find_first_not_of(' '));
        if (line.rfind("\xE2\x80\xA2 ", 0) == 0)
            ++labels[Text::listBullet];
        else if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && line.find(". ") != std::string::npos &&
                 line.find_first_not_of("0123456789") == line.find(". "))
            ++labels[Text::listDecimal];
        lineStart = end + 1;
    }
    return labels;
}
} // namespace

// The list items are checked twice, against the handwritten row and against the labels counted in
// LibreOffice's text, so a mistake in the row cannot pass by agreeing with the import.
TEST(HtmlFacts, EachFixtureAsItsSourceAndLibreOfficeShowIt)
{
    const struct
    {
        // The bare name, from which both the page (.html) and LibreOffice's text of it
        // (.soffice.txt) are found.
        const char* fixture;
        CFacts facts;
    } cases[] = {
        {"sample",
         {{"H1 Quarterly notes", "H1 Harbour report"},
          {{Text::listBullet, 2}, {Text::listDecimal, 2}},
          {},
          {"port.html"},
          {},
          1,
          true,
          // Each attribute of a meta element under its name: the last element's win.
          {{"html:charset", "utf-8"},
           {"html:name", "viewport"},
           {"html:content", "width=device-width, initial-scale=1.0, user-scalable=yes"}}}},
        {"writer",
         {{"H1 Minutes of the meeting"},
          {},
          {"2 x 2"},
          {},
          {},
          0,
          true,
          {{"html:http-equiv", "content-type"}, {"html:name", "changed"}, {"html:content", "00:00:00"}}}},
        // Paragraphs in a declared code page: only the declaration is meta data.
        {"russian-1251",
         {{}, {}, {}, {}, {}, 0, true, {{"html:http-equiv", "Content-Type"}, {"html:content", "text/html; charset=windows-1251"}}}},
        {"japanese-sjis", {{}, {}, {}, {}, {}, 0, true, {{"html:charset", "Shift_JIS"}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        Korv::CPtr<Text::ITextDocument> document = HtmlTests::NewDocument();
        Quillex::CHTMLFilter().Import(document.Get(), Fixture((std::string("html/") + c.fixture + ".html").c_str()),
                                      nullptr, nullptr);
        const CFacts facts = FactsOf(document.Get());
        EXPECT_EQ(facts.headings, c.facts.headings);
        EXPECT_EQ(facts.listItems, c.facts.listItems);
        EXPECT_EQ(facts.listItems,
                  LabelsOf(TestSupport::ReadFile(Fixture((std::string("html/") + c.fixture + ".soffice.txt").c_str()).ToUtf8())))
            << "LibreOffice's labels";
        EXPECT_EQ(facts.tables, c.facts.tables);
        EXPECT_EQ(facts.links, c.facts.links);
        EXPECT_EQ(facts.bookmarks, c.facts.bookmarks);
        EXPECT_EQ(facts.pictures, c.facts.pictures);
        EXPECT_EQ(facts.head, c.facts.head);
        // Only the listed keys are compared, so further "html:" keys in the document pass
        // unnoticed. The count test keeps at() from throwing on a missing key, which shows as
        // "(none)" in the failure.
        for (const auto& [key, value] : c.facts.meta)
            EXPECT_EQ(facts.meta.count(key) ? facts.meta.at(key) : "(none)", value) << key;
    }
}
