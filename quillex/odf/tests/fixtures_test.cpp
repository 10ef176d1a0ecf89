// The LibreOffice fixtures imported: their text word for word as LibreOffice and pandoc read it,
// sheet grids as LibreOffice's CSV, styles as xmllint reads styles.xml, document properties as
// xmllint reads meta.xml, and what the model holds of notes, comments, headers and footers,
// bookmarks, marks, ruby, pictures, text boxes, tables and slides.
#include "odftestsupport.h"

#include "importtestsupport.h"

#include "general/storage.h"
#include "odf/odfdocumentinfo.h"
#include "odf/stylerecords.h"

#include <quillex/documentinfo.h>
#include <quillex/metadatainfo.h>
#include <text/attributeobjects.h>
#include <text/style.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace
{
using namespace OdfTests;

// Imports afresh on every call, so no test sees what another did to its document.
Korv::CPtr<Text::ITextDocument> Sample()
{
    return ImportOdt(FrameworkTests::Fixture("odf/sample.odt"));
}

// The reference is to an object held by the document, so the document has to outlive its use. The
// check is not a fatal assertion because those return without a value and do not compile in a
// function that returns one.
Quillex::IDocumentInfo& Info(Text::ITextDocument& document)
{
    auto* info = dynamic_cast<Quillex::IDocumentInfo*>(document.GetAttribute(u"Qlx.DocumentInfo.1"));
    EXPECT_NE(info, nullptr);
    return *info;
}

// The runs of letters: numbering labels, note citations and punctuation are the writers' own.
std::vector<std::string> Words(const std::string& text)
{
    // Anything that is not a letter ends a word, digits included: "Figure 1: Red" gives Figure and
    // Red. The space added to the text flushes a word that reaches its end. The cast is needed
    // because isalpha is undefined for negative char values, which UTF-8 bytes can be.
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + " ")
        if (std::isalpha(static_cast<unsigned char>(c)))
            word += c;
        else if (!word.empty())
        {
            words.push_back(word);
            word.clear();
        }
    return words;
}

// A single string makes the comparison depend on order and word boundaries at once, and a failure
// prints the running text.
std::string Joined(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words)
        out += w + " ";
    return out;
}

// Both sides go through the same splitting, so spelling, case and order of the words count, while
// layout and numbering do not.
TEST(OdfFixtures, TextEqualsLibreOfficeWordForWord)
{
    auto document = Sample();
    EXPECT_EQ(Joined(Words(DocxTests::PlainText(*document))), Joined(Words(ReadText(FrameworkTests::Fixture("odf/sample.soffice.txt")))));
}

TEST(OdfFixtures, TextEqualsPandocWordForWord)
{
    auto document = Sample();
    // The bodies are cut off at the first line that begins with "[1] ". If there were no such
    // line, find would return npos and substr would keep the whole text.
    std::string pandoc = ReadText(FrameworkTests::Fixture("odf/sample.pandoc.txt"));
    // pandoc writes the note bodies after the text, where the model keeps them in aux bodies.
    pandoc = pandoc.substr(0, pandoc.find("\n[1] "));
    std::vector<std::string> ours = Words(DocxTests::PlainText(*document));
    // pandoc loses the base text of a ruby; LibreOffice and the model keep it.
    ours.erase(std::find(ours.begin(), ours.end(), "Kanji"));
    EXPECT_EQ(Joined(ours), Joined(Words(pandoc)));
}

// Rows come first in the result, so a cell is placed by y and then x. Positions covered by a
// spanning cell have no cell of their own and stay empty strings, and a position outside the size
// of the table makes at() throw.
std::vector<std::vector<std::string>> Grid(Text::ITable* table)
{
    const Korv::CSize size = table->GetSize();
    std::vector<std::vector<std::string>> grid(static_cast<size_t>(size.cy), std::vector<std::string>(static_cast<size_t>(size.cx)));
    std::vector<Text::ITableCell*> cells;
    CollectBlocks(table, cells);
    for (Text::ITableCell* cell : cells)
    {
        std::string text = BlockText(cell);
        // A block's text ends each paragraph with a line break, which a CSV field does not have.
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        grid.at(static_cast<size_t>(cell->GetPosition().y)).at(static_cast<size_t>(cell->GetPosition().x)) = text;
    }
    return grid;
}

// LibreOffice's CSV of a sheet without its empty leading and trailing rows and columns.
std::vector<std::vector<std::string>> CsvGrid(const std::string& csv)
{
    // Splits at every comma and line break and knows no quoting, so the fixtures must not have
    // either character inside a cell. The comma added to each line flushes the last field: "a,b"
    // gives a and b, and "a," gives a and an empty field.
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);)
    {
        std::vector<std::string> row;
        std::string field;
        for (const char c : line + ",")
            if (c == ',')
            {
                row.push_back(field);
                field.clear();
            }
            else
                field += c;
        rows.push_back(row);
    }
    const auto emptyRow = [](const std::vector<std::string>& r) {
        return std::all_of(r.begin(), r.end(), [](const std::string& f) { return f.empty(); });
    };
    // Rows are trimmed before columns, and only at the edges: an empty row between filled ones
    // stays, as it does in the model.
    while (!rows.empty() && emptyRow(rows.front()))
        rows.erase(rows.begin());
    while (!rows.empty() && emptyRow(rows.back()))
        rows.pop_back();
    // A row too short to reach the column counts as empty there, so it does not stop the trimming.
    const auto emptyColumn = [&](size_t c) {
        return std::all_of(rows.begin(), rows.end(), [&](const auto& r) { return c >= r.size() || r[c].empty(); });
    };
    // The tests for empty rows and fields end the loop for a sheet without content, where the
    // column test would otherwise hold forever.
    while (!rows.empty() && !rows[0].empty() && emptyColumn(0))
        for (auto& r : rows)
            r.erase(r.begin());
    while (!rows.empty() && !rows[0].empty() && emptyColumn(rows[0].size() - 1))
        for (auto& r : rows)
            r.pop_back();
    return rows;
}

// Relies on the tables coming in the order of the sheets, so the index picks both the expected
// sheet name and the CSV file to compare with.
TEST(OdfFixtures, SheetGridsEqualLibreOfficeCsv)
{
    auto document = Import(*Quillex::CreateOdsFilter(), FrameworkTests::Fixture("odf/sheets.ods"));
    std::vector<Text::ITable*> tables;
    CollectBlocks(document->GetBody(), tables);
    ASSERT_EQ(tables.size(), 2u);
    const char* names[] = {"Grid", "Sparse"};
    for (size_t i = 0; i < tables.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(Info(*document).GetSheetName(tables[i]).ToUtf8(), names[i]);
        const std::string csv = ReadText(FrameworkTests::Fixture((std::string("odf/sheets-") + names[i] + ".csv").c_str()));
        EXPECT_EQ(Grid(tables[i]), CsvGrid(csv));
    }
    // The sparse sheet is cropped to C3:D4, its widths still those of columns C and D.
    auto* extra = dynamic_cast<Odf::CTableExtraData*>(tables[1]->GetAttribute(Odf::tableExtraDataAttributeName));
    ASSERT_NE(extra, nullptr);
    // The origin counts from zero, so column C and row 3 are both 2. It tells how much was cut off
    // in front of the first cell that is left.
    EXPECT_EQ(extra->OriginColumn, 2);
    EXPECT_EQ(extra->OriginRow, 2);
    std::vector<Text::ITableCell*> cells;
    CollectBlocks(tables[0], cells);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells[0]->GetWidth(), (Text::measure{Text::unitThousandthInch, 984}));
    EXPECT_EQ(Info(*document).GetFilterName(), u"OdsFilter");
}

TEST(OdfFixtures, StylesAsXmllintReadsThem)
{
    auto document = Sample();
    Text::IStyleCollection* styles = document->GetBody()->GetStyleCollection();
    // One style a line, with eight fields separated by tabs: name, family, parent, font size,
    // weight, slant, colour and alignment. Empty fields are meaningful, so a tab is added to each
    // line to keep an empty last one, and the count is asserted before the fields are used.
    std::istringstream in(ReadText(FrameworkTests::Fixture("odf/sample.styles")));
    int checked = 0;
    for (std::string line; std::getline(in, line);)
    {
        std::vector<std::string> f;
        std::string field;
        for (const char c : line + "\t")
            if (c == '\t')
            {
                f.push_back(field);
                field.clear();
            }
            else
                field += c;
        ASSERT_EQ(f.size(), 8u) << line;
        SCOPED_TRACE(line);
        int family = 0;
        ASSERT_TRUE(Odf::ParseFamilyName(CUnicodeString::FromUtf8(f[1]), family));
        Text::IStyle* style = styles->FindStyle(Odf::MakeOdfStyleName({family, CUnicodeString::FromUtf8(f[0])}));
        ASSERT_NE(style, nullptr);
        ++checked;
        // A style without a parent is expected to be based on the default style of its own family,
        // not to stand alone.
        const CUnicodeString base = Odf::MakeOdfStyleName({family, f[2].empty() ? u"default" : CUnicodeString::FromUtf8(f[2])});
        ASSERT_NE(style->GetBaseStyle(), nullptr);
        EXPECT_EQ(style->GetBaseStyle()->GetName(), base);
        const Text::CCharFormat format = style->GetCharFormat(false);
        if (!f[3].empty())
        {
            Text::measure size;
            ASSERT_TRUE(Odf::ParseOdfLength(CUnicodeString::FromUtf8(f[3]), size));
            EXPECT_EQ(format.Size, size);
        }
        // Compared in both directions: a style that xmllint does not show as bold or italic must
        // not have the flag either. Size, colour and alignment are checked only where the listing
        // gives a value that can be used.
        EXPECT_EQ((format.Flags & 0x1) != 0, f[4] == "bold");
        EXPECT_EQ((format.Flags & 0x2) != 0, f[5] == "italic");
        std::uint32_t color = 0;
        if (Odf::ParseOdfColor(CUnicodeString::FromUtf8(f[6]), color))
        {
            EXPECT_TRUE(format.Defines(0x4000000));
            EXPECT_EQ(format.TextColor, color);
        }
        if (f[7] == "center")
        {
            EXPECT_EQ(style->GetBlockFormat(false).Alignment, Text::alignCenter);
        }
    }
    // An empty or cut listing would pass the loop without a single comparison, so a minimum is
    // required.
    EXPECT_GE(checked, 10);
    // The two values that whole points and automatic colours used to lose.
    Text::IStyle* half = styles->FindStyle(u"odf:paragraph:Half");
    ASSERT_NE(half, nullptr);
    // 210 twips are 10.5pt, at 20 to the point, and the border below is a twentieth of a point.
    // Rounding to whole points would give a wrong size and a border of zero.
    EXPECT_EQ(half->GetCharFormat(false).Size, (Text::measure{Text::unitTwip, 210}));
    EXPECT_EQ(half->GetBlockFormat(false).Borders[Text::borderTop].Width, (Text::measure{Text::unitTwip, 1}));
    Text::IStyle* white = styles->FindStyle(u"odf:text:White");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->GetCharFormat(false).TextColor, 0x00FFFFFFu);
}

TEST(OdfFixtures, PropertiesAsXmllintReadsThem)
{
    for (const auto& [fixture, properties] : {std::pair{"odf/sample.odt", "odf/sample.properties"},
                                              {"odf/sheets.ods", "odf/sheets.properties"},
                                              {"odf/slides.odp", "odf/slides.properties"}})
    {
        SCOPED_TRACE(fixture);
        auto document = FrameworkTests::NewDocument();
        Quillex::CreateOdtFilter(); // the three filters read the same way
        const CUnicodeString path = FrameworkTests::Fixture(fixture);
        // Each filter is asked whether it can read the file, and the import is left to the one
        // that says so. If none did, the document would have no properties and the assertion after
        // the loop would stop the test.
        for (auto filter : {Quillex::CreateOdtFilter(), Quillex::CreateOdpFilter(), Quillex::CreateOdsFilter()})
            if (filter->CanReadFile(path))
                filter->Import(document.Get(), path, nullptr, nullptr);
        auto* info = dynamic_cast<Quillex::IMetadataInfo*>(document->GetAttribute(u"ZVK.Qlx.MetadataInfo"));
        ASSERT_NE(info, nullptr);
        std::istringstream in(ReadText(FrameworkTests::Fixture(properties)));
        int lines = 0;
        for (std::string line; std::getline(in, line); ++lines)
        {
            // The key stands before the first tab and the value is everything after it, so a value
            // may contain further tabs.
            const size_t tab = line.find('\t');
            CUnicodeString value;
            EXPECT_TRUE(info->GetValue(CUnicodeString::FromUtf8(line.substr(0, tab)), value)) << line;
            EXPECT_EQ(value.ToUtf8(), line.substr(tab + 1));
        }
        EXPECT_GE(lines, 3);
    }
}

// Gives the start of the first match from the beginning of the document. A miss is reported and
// returned as null, and a caller that goes on to use the position should assert it first.
Korv::CPtr<Text::ITextPosition> FindText(Text::ITextDocument& document, const char16_t* text)
{
    Korv::CPtr<Text::ITextRange> found = document.Find(text, document.GetStart().Get(), 0, 0);
    EXPECT_TRUE(found) << CUnicodeString(text).ToUtf8();
    return found ? Korv::CPtr<Text::ITextPosition>(found->GetStart()) : nullptr;
}

std::vector<std::string> AnchoredTexts(Text::ITextDocument& document, Text::ITextPosition* at)
{
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    Info(document).GetAnchoredAuxBodies(at, bodies, nullptr);
    std::vector<std::string> texts;
    for (const auto& body : bodies)
        texts.push_back(BlockText(body.Get()));
    return texts;
}

TEST(OdfFixtures, NotesCommentsAndBoxesAreAuxBodiesAnchoredAtTheirCharacter)
{
    auto document = Sample();
    // The note's object character follows "A note", the comment's "a comment", the box's "a box ".
    struct
    {
        const char16_t* before;
        const char* text;
    } const cases[] = {
        {u"A note", "The footnote text.\n"},
        {u"a comment", "A comment on it.\n"},
        {u"a box ", "Boxed text\n"},
    };
    for (const auto& c : cases)
    {
        Korv::CPtr<Text::ITextPosition> at = FindText(*document, c.before);
        ASSERT_TRUE(at);
        // Moves from the start of the found text to the character right behind it. That has to be
        // U+FFFC, the object replacement character, which stands in the text for the anchored
        // content.
        at = document->CreateMovedPosition(at.Get(), CUnicodeString(c.before).Length());
        EXPECT_EQ(document->GetChar(at.Get(), 0), u'\uFFFC');
        EXPECT_EQ(AnchoredTexts(*document, at.Get()), std::vector<std::string>{c.text});
    }
    // Counterpart to the cases above: a place without an anchor gives no bodies, so the lookup
    // really depends on the position.
    EXPECT_TRUE(AnchoredTexts(*document, document->GetStart().Get()).empty());
    EXPECT_EQ(BodyText(*document).find("Page header"), std::string::npos);
}

// A picture's caption as LibreOffice and pandoc write it: a paragraph-anchored frame whose text box
// holds the picture's own frame and the caption text. The caption is the text box's: it reaches
// the document in the frame's body, anchored at the frame's character, picture and all.
TEST(OdfFixtures, APictureCaptionInAFramesTextBoxReachesTheDocument)
{
    auto document = ImportOdt(FrameworkTests::Fixture("odf/caption.odt"));
    // The body has a single object character for the whole frame and no word of the caption.
    // Inside the box there is another one, for the picture, followed by a line separator (U+2028)
    // and the caption, so the two levels stay distinct.
    EXPECT_EQ(BodyText(*document), "Before the figure.\n\uFFFC\nAfter the figure.\n");
    Korv::CPtr<Text::ITextPosition> at = FindText(*document, u"\uFFFC");
    ASSERT_TRUE(at);
    const std::vector<std::string> texts = AnchoredTexts(*document, at.Get());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "\uFFFC\u2028Figure 1: Red and blue halves\n");
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    Info(*document).GetAnchoredAuxBodies(at.Get(), bodies, nullptr);
    ASSERT_EQ(bodies.GetSize(), 1);
    Korv::CPtr<Text::ITextRange> box = bodies[0]->GetRange();
    ASSERT_TRUE(box);
    // The picture is the first character of the box, so the start of its range is the place to
    // ask.
    EXPECT_NE(document->GetPicture(box->GetStart()), nullptr);
}

TEST(OdfFixtures, MasterPageHeadersAndFootersBelongToTheBody)
{
    auto document = Sample();
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> masters;
    Info(*document).GetBlockAuxBodies(document->GetBody(), masters);
    ASSERT_EQ(masters.GetSize(), 1);
    Text::IBlock* master = masters[0]->GetFirstChild();
    ASSERT_NE(master, nullptr);
    auto* extra = dynamic_cast<Odf::CMasterPageExtraData*>(master->GetAttribute(Odf::masterPageExtraDataAttributeName));
    ASSERT_NE(extra, nullptr);
    Korv::CArray<int> ids;
    // Two identifiers are collected, one for the header and one for the footer, found at 0 and 2.
    // The model holds only these numbers, and the bodies are looked up through the document.
    extra->CollectAuxIds(ids);
    ASSERT_EQ(ids.GetSize(), 2);
    EXPECT_EQ(BlockText(Odf::FindAuxBodyById(document.Get(), extra->HeaderFooterAuxIds.at(0))), "Page header\n");
    EXPECT_EQ(BlockText(Odf::FindAuxBodyById(document.Get(), extra->HeaderFooterAuxIds.at(2))), "Page footer\n");
    // The header belongs to the master page, so asking for a page header of the body itself gives
    // none.
    EXPECT_EQ(Info(*document).GetPageHeader(document->GetBody(), 0), nullptr);
}

TEST(OdfFixtures, BookmarksMarksRubyAndPicture)
{
    auto document = Sample();
    EXPECT_TRUE(document->HasNamedObject(u"Marked"));
    Korv::CPtr<Text::ITextPosition> at = FindText(*document, u"Bookmarked");
    Text::IBookmark* bookmark = document->GetBookmark(at.Get());
    ASSERT_NE(bookmark, nullptr);
    Korv::CPtr<Text::ITextRange> range = bookmark->GetRange();
    // The search finds only the first word, while the range of the bookmark found there has to
    // cover both.
    EXPECT_EQ(document->GetText(range->GetStart(), range->GetEnd(), 0), u"Bookmarked words");
    at = FindText(*document, u"a reference");
    auto* mark = dynamic_cast<Odf::CMarkData*>(document->GetObjectAttribute(Odf::markDataAttributeName, at.Get()));
    ASSERT_NE(mark, nullptr);
    ASSERT_TRUE(mark->StartData && mark->EndData);
    EXPECT_EQ(mark->EndData->ElementName, u"text:reference-mark-end");

    // Only the base text of the ruby is part of the body text. Its annotation must not slip in
    // between the words.
    const std::string text = BodyText(*document);
    EXPECT_NE(text.find("Ruby: Kanji and"), std::string::npos);
    EXPECT_EQ(text.find("kana"), std::string::npos);

    at = FindText(*document, u"A picture ");
    // The search text has 10 characters, its closing space included, so this lands on the
    // character of the picture.
    at = document->CreateMovedPosition(at.Get(), 10);
    Text::IPicture* picture = document->GetPicture(at.Get());
    ASSERT_NE(picture, nullptr);
    auto* image = dynamic_cast<Quillex::CImageStorage*>(picture->GetImage());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetImageType(), Quillex::imagePng);
    EXPECT_EQ(image->GetWidth(), (Text::measure{Text::unitThousandthInch, 787})); // 2cm as LibreOffice writes it
    EXPECT_EQ(image->file.bytes.GetSize(), 76);
}

TEST(OdfFixtures, TableWithSpansAndColumnWidths)
{
    auto document = Sample();
    std::vector<Text::ITable*> tables;
    CollectBlocks(document->GetBody(), tables);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->GetSize(), Korv::CSize(3, 3));
    std::vector<Text::ITableCell*> cells;
    CollectBlocks(tables[0], cells);
    std::vector<std::string> seen;
    for (Text::ITableCell* cell : cells)
    {
        const Korv::CPoint at = cell->GetPosition();
        const Korv::CSize span = cell->GetSpan();
        seen.push_back(std::to_string(at.x) + "," + std::to_string(at.y) + " " + std::to_string(span.cx) + "x" +
                       std::to_string(span.cy) + " " + BlockText(cell));
    }
    // Position as column and row, then the span as width and height, then the text. The nine
    // places of the grid are filled by seven cells, since the 2x1 cell and the 1x2 cell each cover
    // one more place, and covered places have no entry of their own.
    EXPECT_EQ(seen, (std::vector<std::string>{"0,0 2x1 Spanning two\n", "2,0 1x1 C1\n", "0,1 1x2 Two rows\n",
                                              "1,1 1x1 42\n", "2,1 1x1 C2\n", "1,2 1x1 B3\n", "2,2 1x1 C3\n"}));
    // LibreOffice gives text tables relative column widths only, which no cell takes.
    EXPECT_EQ(cells[0]->GetWidth(), Text::measure());
}

TEST(OdfFixtures, SlidesInReadingOrderWithNotes)
{
    auto document = Import(*Quillex::CreateOdpFilter(), FrameworkTests::Fixture("odf/slides.odp"));
    EXPECT_EQ(Info(*document).GetFilterName(), u"OdpFilter");
    // Pages are recognised by the element they were read from. Other children of the body are
    // passed over, so the count is that of the slides alone.
    std::vector<Text::IBlock*> pages;
    for (Text::IBlock* child : Children(document->GetBody()))
        if (auto data = ElementDataOf(child); data && data->ElementName == u"draw:page")
            pages.push_back(child);
    ASSERT_EQ(pages.size(), 2u);
    const std::vector<Text::IBlock*> first = Children(pages[0]);
    // A slide has two children here, its content and then its notes. The notes are thus kept apart
    // from the text on the slide, and the order of the two matters to whoever reads them by index.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(BlockText(first[0]), "First slide title\nLower text\n");
    EXPECT_EQ(BlockText(first[1]), "Notes of the first slide\n");
    // The shape without text left the slide for an aux body that the slide's content names.
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> kept;
    // Asks the first child of the second slide, its content, and not the slide itself. The body
    // found there wraps the shape in a holder block, so the element data is one level further
    // down.
    Info(*document).GetBlockAuxBodies(Children(pages[1])[0], kept);
    ASSERT_EQ(kept.GetSize(), 1);
    Text::IBlock* holder = kept[0]->GetFirstChild();
    ASSERT_TRUE(holder && holder->GetFirstChild());
    ASSERT_TRUE(ElementDataOf(holder->GetFirstChild()));
    EXPECT_EQ(ElementDataOf(holder->GetFirstChild())->ElementName, u"draw:custom-shape");
}
} // namespace
