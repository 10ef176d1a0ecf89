// The import of presentations: texts against LibreOffice's reading of the same file, the block
// structure, the style chain, tables, reading order, comments, document information, progress
// and cancel.
#include "pptxtestsupport.h"

#include "general/storage.h"
#include "metadata/officexmetadataformatfilter.h"
#include "pptx/pptxdocumentinfo.h"

#include <quillex/errors.h>
#include <quillex/metadatainfo.h>
#include <text/style.h>
#include <text/table.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace
{
using namespace PptxTests;

// The expected texts are a stored fixture, so this test runs without LibreOffice. The export test
// compares LibreOffice's fresh reading of an exported package with the same file, so a change to
// the fixture affects both.
TEST(PptxImport, SlideTextsAreLibreOfficesReading)
{
    auto document = ImportPptx(FrameworkTests::Fixture("pptx/sample.pptx"));
    EXPECT_EQ(SlideTexts(*document), FrameworkTests::ReadFile(FrameworkTests::Fixture("pptx/sample.slides")).Std());
}

TEST(PptxImport, FlatFormGivesTheSameDocument)
{
    auto zip = ImportPptx(FrameworkTests::Fixture("pptx/sample.pptx"));
    auto flat = Import(*Quillex::CreatePptxXmlFilter(), FrameworkTests::Fixture("pptx/sample-flat.xml"));
    // Dump turns a document into text, so the two forms are compared as a whole and not property
    // by property.
    EXPECT_EQ(Dump(*flat), Dump(*zip));
    // Both keep a zip package for the writer.
    auto* kept = dynamic_cast<Quillex::CFileStorage*>(flat->GetAttribute(OXml::packageAttributeName));
    ASSERT_NE(kept, nullptr);
    // Must stop the test when it fails, because the next line reads four bytes from the start of
    // the array.
    ASSERT_GT(kept->bytes.GetSize(), 4);
    // These four bytes are the signature of a zip local file header, so the flat import must have
    // built a package and not kept the XML it read.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&kept->bytes[0]), 4), "PK\x03\x04");
}

// pandoc types the extended properties' relationship differently: the import and the metadata
// filter both read the package's properties.
TEST(PptxImport, PandocsPropertiesReachTheDocumentAndTheMetadataFilter)
{
    const auto path = FrameworkTests::Fixture("pptx/pandoc.pptx");
    auto document = ImportPptx(path);
    auto* imported = dynamic_cast<Quillex::IMetadataInfo*>(document->GetAttribute(u"ZVK.Qlx.MetadataInfo"));
    ASSERT_NE(imported, nullptr);
    // Held by a smart pointer outside the loop, which handles both sources through plain pointers.
    Korv::CPtr<Quillex::IMetadataInfo> filtered = Quillex::CreatePptxMetadataFilter()->ReadMetadata(path);
    ASSERT_NE(filtered.Get(), nullptr);
    for (Quillex::IMetadataInfo* info : {imported, filtered.Get()})
    {
        CUnicodeString title, creator;
        info->GetValue(u"title", title);
        info->GetValue(u"creator", creator);
        EXPECT_EQ(title, CUnicodeString(u"Pandoc deck"));
        EXPECT_EQ(creator, CUnicodeString(u"Jane Doe"));
    }
}

TEST(PptxImport, SampleStructure)
{
    auto document = ImportPptx(FrameworkTests::Fixture("pptx/sample.pptx"));
    const std::vector<Text::IBlock*> containers = Children(document->GetBody());
    // Fatal on failure, since the checks below index up to the third container.
    ASSERT_EQ(containers.size(), 3u);
    // A slide container holds the slide block, then its notes block.
    const std::vector<Text::IBlock*> first = Children(containers[0]);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_GE(SlideId(first[0]), 0);
    EXPECT_EQ(BlockText(first[1]), "Speaker notes for the review\n");
    // The third slide has no notes, so its container holds the slide block alone and no empty
    // notes block.
    EXPECT_EQ(Children(containers[2]).size(), 1u);

    // Reading order: top to bottom, then left to right.
    std::vector<std::string> shapes;
    for (Text::IBlock* shape : Children(first[0]))
        shapes.push_back(BlockText(shape));
    EXPECT_EQ(shapes, (std::vector<std::string>{"Quarterly review\n", "First point\nSecond point\nNested detail\n",
                                                "Left box\n", "Right box\n"}));

    // The comments, in order, with their indexes.
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    // The same array serves four calls in this test. The expected sizes 2, 1, 1 and 1 hold only if
    // each call replaces what the array held; appending would give 3 at the second.
    OXml::CPptxDocumentInfo info(u"PptxFilter");
    info.GetBlockAuxBodies(first[0], bodies);
    ASSERT_EQ(bodies.GetSize(), 2);
    const char* comments[] = {"Check the numbers\n", "Looks good\n"};
    for (int i = 0; i < 2; ++i)
    {
        // Starts at -1 so that an id never written cannot pass for the first comment's id, 0.
        int id = -1;
        EXPECT_TRUE(OXml::GetIntAttribute(bodies[i].Get(), OXml::commentIdAttributeName, id));
        EXPECT_EQ(id, i);
        EXPECT_EQ(BlockText(bodies[i].Get()), comments[i]);
    }
    // The chart's frame is an aux body of its slide with the chart's texts.
    Text::IBlock* chartSlide = Children(containers[2])[0];
    info.GetBlockAuxBodies(chartSlide, bodies);
    ASSERT_EQ(bodies.GetSize(), 1);
    // The shape id attribute ties the aux body to its frame on the slide; the comment bodies above
    // are told apart by a comment id instead.
    EXPECT_NE(bodies[0]->GetAttribute(OXml::shapeIdAttributeName), nullptr);
    EXPECT_NE(BlockText(bodies[0].Get()).find("Sales by region"), std::string::npos);
    // The main body's: the one holding masters and layouts, whose blocks carry their part ids.
    info.GetBlockAuxBodies(document->GetBody(), bodies);
    ASSERT_EQ(bodies.GetSize(), 1);
    // Part id 0 is the slide master, so the master's block comes first in this aux body.
    EXPECT_EQ(SlideId(bodies[0]->GetFirstChild()), 0);
    // A host's own aux body is none of these.
    document->GetBody()->CreateAuxBody()->AppendChild(
        Korv::CreateObject<Text::IParagraph>(u"ZVK.Text.Paragraph").Get());
    // The main body now has one aux body more, yet the count stays 1: the call must pick out the
    // import's own bodies and not return whatever is attached.
    info.GetBlockAuxBodies(document->GetBody(), bodies);
    EXPECT_EQ(bodies.GetSize(), 1);

    // The properties LibreOffice wrote, as xmllint reads them.
    auto* properties = dynamic_cast<Quillex::IMetadataInfo*>(document->GetAttribute(u"ZVK.Qlx.MetadataInfo"));
    ASSERT_NE(properties, nullptr);
    Korv::CArray<CUnicodeString> keys;
    properties->GetKeys(keys);
    std::vector<std::string> values;
    // Collects only the values. The fixture's property names are not compared with the keys, so a
    // line passes when its value turns up under some key, and further values in the document do no
    // harm.
    for (int i = 0; i < keys.GetSize(); ++i)
    {
        CUnicodeString value;
        properties->GetValue(keys[i], value);
        values.push_back(value.ToUtf8());
    }
    for (const std::string& line : Lines(FrameworkTests::ReadFile(FrameworkTests::Fixture("pptx/sample.properties")).Std()))
    {
        // A fixture line is a name, a tab and the value. In a line without a tab, find gives npos,
        // npos + 1 wraps to 0 and the whole line is taken as the value.
        const std::string value = line.substr(line.find('\t') + 1);
        EXPECT_NE(std::find(values.begin(), values.end(), value), values.end()) << line;
    }
    auto* documentInfo = dynamic_cast<Quillex::IDocumentInfo*>(document->GetAttribute(u"Qlx.DocumentInfo.1"));
    ASSERT_NE(documentInfo, nullptr);
    EXPECT_EQ(documentInfo->GetFilterName(), u"PptxFilter");
}

// A slide whose only text is a SmartArt diagram's (smartart.py): the data part's point texts are
// read into the diagram's aux body beside the slide, where the presentation's own export finds
// them again; the main text holds none of them (the plain text writes them after the slide's).
TEST(PptxImport, SmartArtTextIsReadBesideTheSlide)
{
    auto document = ImportPptx(FrameworkTests::Fixture("pptx/smartart.pptx"));
    const std::vector<Text::IBlock*> containers = Children(document->GetBody());
    ASSERT_EQ(containers.size(), 1u);
    Text::IBlock* slide = Children(containers[0]).at(0);
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    OXml::CPptxDocumentInfo(u"PptxFilter").GetBlockAuxBodies(slide, bodies);
    ASSERT_EQ(bodies.GetSize(), 1);
    EXPECT_EQ(BlockText(bodies[0].Get()), "Plan the work\nDo the work\n");
    // Both diagram texts contain "work", so one search shows that neither has leaked into the
    // slide's main text.
    EXPECT_EQ(BlockText(slide).find("work"), std::string::npos);
}

TEST(PptxImport, MergedTableSpansAndRowHeights)
{
    auto document = ImportPptx(FrameworkTests::Fixture("pptx/sample.pptx"));
    Text::IBlock* slide = Children(Children(document->GetBody())[1])[0];
    Text::ITable* table = nullptr;
    // Keeps the first table among the shapes; the cast gives null for the others and the search
    // goes on.
    for (Text::IBlock* shape : Children(slide))
        table = table ? table : dynamic_cast<Text::ITable*>(shape);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetSize().cx, 3);
    EXPECT_EQ(table->GetSize().cy, 3);
    struct
    {
        int x, y, cx, cy;
        const char* text;
        // True for the cells in column 0: the row's height is stored once, on the cell that starts
        // the row, and the other cells must not carry the attribute.
        bool height;
    } const expected[] = {{0, 0, 2, 1, "Wide head\n", true}, {2, 0, 1, 1, "Tall\n", false},
                          {0, 1, 1, 1, "A2\n", true},        {1, 1, 1, 1, "B2\n", false},
                          {2, 1, 1, 2, "Down\n", false},     {0, 2, 1, 1, "A3\n", true},
                          {1, 2, 1, 1, "B3\n", false}};
    const std::vector<Text::IBlock*> cells = Children(table);
    // The 3 x 3 grid has nine places but seven cells, because "Wide head" covers two columns and
    // "Down" two rows: 2 + 1 + 1 + 1 + 2 + 1 + 1 = 9. Cells come row by row, by the place where
    // they start.
    ASSERT_EQ(cells.size(), std::size(expected));
    for (size_t i = 0; i < cells.size(); ++i)
    {
        SCOPED_TRACE(expected[i].text);
        auto* cell = dynamic_cast<Text::ITableCell*>(cells[i]);
        EXPECT_EQ(cell->GetPosition().x, expected[i].x);
        EXPECT_EQ(cell->GetPosition().y, expected[i].y);
        EXPECT_EQ(cell->GetSpan().cx, expected[i].cx);
        EXPECT_EQ(cell->GetSpan().cy, expected[i].cy);
        EXPECT_EQ(BlockText(cell), expected[i].text);
        long long height = 0;
        // The return value tells whether the attribute is there, and is compared with the flag;
        // the number is looked at only for the cells that should have one.
        EXPECT_EQ(OXml::GetInt64Attribute(cell, OXml::rowHeightAttributeName, height), expected[i].height);
        if (expected[i].height)
        {
            EXPECT_EQ(height, 720000);
        }
        // Takes the row first, then the column. Asking for the last column a cell covers shows
        // that covered places lead back to it: "Wide head" starts at column 0 and spans 2, so row
        // 0, column 1 must find it.
        EXPECT_EQ(OXml::FindTableCell(table, expected[i].y, expected[i].x + expected[i].cx - 1), cell);
    }
    // Row 5 lies outside the three rows, which gives null and not an error.
    EXPECT_EQ(OXml::FindTableCell(table, 5, 0), nullptr);
}

// Cases where the merge flags are odd or stand at the edge of the grid. Each is imported from a
// package of its own, and the resulting cells are written into one string for comparison.
TEST(PptxImport, TableMergeEdges)
{
    const auto tr = [](const std::string& cells) { return "<a:tr h='100'>" + cells + "</a:tr>"; };
    struct
    {
        const char* what;
        // The first case has no row above to merge into, so the flag is ignored and the text stays
        // in its own cell. In the second, each flagged row adds one to the span, 1 + 1 + 1 = 3,
        // with "1" and "true" both accepted as set. In the third, the covered cell's text must not
        // be lost.
        std::string rows;
        const char* cells; // "x,y cx,cy text|..."
    } const cases[] = {
        {"vMerge in the first row stands alone", tr(Cell("vMerge='1'", "a") + Cell("", "b")),
         "0,0 1,1 a|1,0 1,1 b|"},
        {"a vertical merge over three rows", tr(Cell("", "a")) + tr(Cell("vMerge='1'", "")) + tr(Cell("vMerge='true'", "")),
         "0,0 1,3 a|"},
        {"a merged-away cell's run joins the covering cell", tr(Cell("gridSpan='2'", "a") + Cell("hMerge='1'", "b")),
         "0,0 2,1 a b|"},
        {"a flag that is no boolean merges nothing", tr(Cell("", "a") + Cell("hMerge='yes'", "b")),
         "0,0 1,1 a|1,0 1,1 b|"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTempFolder folder;
        auto document = ImportPptx(WritePackage(folder, Presentation({Table(c.rows)})));
        auto* table = dynamic_cast<Text::ITable*>(Children(Children(Children(document->GetBody())[0])[0])[0]);
        ASSERT_NE(table, nullptr);
        std::string cells;
        for (Text::IBlock* block : Children(table))
        {
            auto* cell = dynamic_cast<Text::ITableCell*>(block);
            std::string text = BlockText(cell);
            // Paragraph ends become spaces and the last one is dropped, so a cell of two
            // paragraphs, "a\nb\n", is written as "a b". The text must not be empty for pop_back.
            std::replace(text.begin(), text.end(), '\n', ' ');
            text.pop_back();
            cells += std::to_string(cell->GetPosition().x) + "," + std::to_string(cell->GetPosition().y) + " " +
                     std::to_string(cell->GetSpan().cx) + "," + std::to_string(cell->GetSpan().cy) + " " + text + "|";
        }
        // Comparing the joined string checks the number and order of the cells together with their
        // places, spans and texts.
        EXPECT_EQ(cells, c.cells);
    }
    // Cells without runs give no table at all.
    CTempFolder folder;
    // The slide must not be left without a child, so the dropped table leaves a paragraph in its
    // place.
    auto document = ImportPptx(WritePackage(folder, Presentation({Table(tr(Cell("", "")))})));
    EXPECT_EQ(Children(Children(Children(document->GetBody())[0])[0]).size(), 1u); // the empty paragraph
}

// Every cell merges into the first: the lookup of the covering cell stays cheap.
TEST(PptxImport, LargeMergedTable)
{
    // Gives 90,000 cells: one with text, 299 flagged hMerge in the first row and 89,700 flagged
    // both ways below. A lookup that searched the table for each of them would show as a very long
    // run, as no time limit is checked.
    constexpr int size = 300;
    std::string rows;
    for (int r = 0; r < size; ++r)
    {
        rows += "<a:tr h='10'>";
        // The first cell states neither gridSpan nor rowSpan. Its span of 300 by 300 has to come
        // from the merge flags of the cells around it.
        for (int c = 0; c < size; ++c)
            rows += r == 0 && c == 0 ? "<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>all</a:t></a:r></a:p></a:txBody></a:tc>"
                    : r == 0         ? "<a:tc hMerge='1'/>"
                                     : "<a:tc vMerge='1' hMerge='1'/>";
        rows += "</a:tr>";
    }
    CTempFolder folder;
    auto document = ImportPptx(WritePackage(folder, Presentation({Table(rows)})));
    auto* table = dynamic_cast<Text::ITable*>(Children(Children(Children(document->GetBody())[0])[0])[0]);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(Children(table).size(), 1u);
    auto* cell = dynamic_cast<Text::ITableCell*>(table->GetFirstChild());
    EXPECT_EQ(cell->GetSpan().cx, size);
    EXPECT_EQ(cell->GetSpan().cy, size);
    // Nothing is expected of the file written; the step passes when the export of the same grid
    // returns without an exception.
    Quillex::CreatePptxFilter()->Export(document.Get(), folder.File(u"out.pptx"), nullptr, nullptr);
}

// Parts: master 0, its layouts 1 to 8, the slide 9 on layout 4.
CParts ChainPackage(const std::string& slide, const std::string& layout4, const std::string& master)
{
    // Starts from the plain package and then replaces the master, the layouts and the
    // relationships between them, so entries not assigned below stay as Presentation made them.
    CParts parts = Presentation({slide}, master);
    std::string list;
    std::vector<std::pair<std::string, std::string>> rels;
    for (int i = 1; i <= 8; ++i)
    {
        const std::string name = "slideLayout" + std::to_string(i) + ".xml";
        // The r:id has to name the layout's entry in the master's relationships. The entries are
        // pushed in the same loop, so layout i is the i-th of them, and changing one order without
        // the other would renumber the parts. The sum exceeds a 32-bit signed integer and is
        // computed in the wider type of the literal.
        list += "<p:sldLayoutId id='" + std::to_string(2147483648 + i) + "' r:id='rId" + std::to_string(i) + "'/>";
        rels.push_back({"slideLayout", "../slideLayouts/" + name});
        // Only layout 4 gets shapes. As the slide rests on it and not on the first, the tests see
        // whether the relationship is followed or simply the first layout taken.
        parts["ppt/slideLayouts/" + name] = SlideXml("sldLayout", i == 4 ? layout4 : "");
        parts["ppt/slideLayouts/_rels/" + name + ".rels"] = Rels({{"slideMaster", "../slideMasters/slideMaster1.xml"}});
    }
    // The title style is empty and the body style formats level 1 only, which lets a test tell a
    // level with formats from levels without.
    parts["ppt/slideMasters/slideMaster1.xml"] =
        SlideXml("sldMaster", master,
                 "<p:txStyles><p:titleStyle/><p:bodyStyle><a:lvl1pPr algn='ctr'/></p:bodyStyle></p:txStyles>"
                 "<p:sldLayoutIdLst>" + list + "</p:sldLayoutIdLst>");
    parts["ppt/slideMasters/_rels/slideMaster1.xml.rels"] = Rels(rels);
    parts["ppt/slides/_rels/slide1.xml.rels"] = Rels({{"slideLayout", "../slideLayouts/slideLayout4.xml"}});
    return parts;
}

// Writes a style and its base styles as "a < b < c", the most derived first; a null style gives an
// empty string.
std::string Chain(Text::IStyle* style)
{
    std::string chain;
    // The bound ends the walk after eight styles, so a chain that ran in a circle would fail the
    // comparison instead of hanging the test.
    for (int i = 0; style && i < 8; style = style->GetBaseStyle(), ++i)
        chain += (chain.empty() ? "" : " < ") + style->GetName().ToUtf8();
    return chain;
}

Text::IStyle* Style(Text::ITextDocument& document, const char* name)
{
    return document.GetBody()->GetStyleCollection()->FindStyle(CUnicodeString::FromUtf8(name));
}

TEST(PptxImport, StyleChains)
{
    // The three shapes take different ways: a body that the layout and the master also have, a
    // plain box that is no placeholder, and a footer that neither of them offers.
    const std::string slide = Shape(3, "body", "<p:ph type='body' idx='1'/>") + Shape(4, "box") +
                              Shape(6, "footer", "<p:ph type='ftr' idx='2'/>");
    CTempFolder folder;
    // The slide's body finds the layout's by type and index 1. The master's body states no idx and
    // counts as 0, so it is reached by the fallback to the last entry of the type. The footer
    // finds no ftr entry and goes straight to the default style, as the plain box does.
    auto document = ImportPptx(WritePackage(
        folder, ChainPackage(slide, Shape(2, "", "<p:ph type='body' idx='1'/>"), Shape(5, "", "<p:ph type='body'/>"))));
    struct
    {
        const char* style;
        const char* chain;
    } const cases[] = {
        {"slideId.9.shapeId.3.level.1",
         "slideId.9.shapeId.3.level.1 < slideId.4.shapeId.2.level.1 < slideId.0.shapeId.5.level.1 < "
         "masterSlideId.0.body.level.1"},
        {"slideId.9.shapeId.4.level.1", "slideId.9.shapeId.4.level.1 < default.level.1"},
        {"slideId.9.shapeId.6.level.1", "slideId.9.shapeId.6.level.1 < default.level.1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(Chain(Style(*document, c.style)), c.chain);
    }
    // The master's body style carries its level's formats; the levels without any still chain.
    EXPECT_EQ(Style(*document, "masterSlideId.0.body.level.1")->GetBlockFormat(false).Alignment, 1);
    // A notes body ends its chain in the notes master's notes style. Parts: master 0, notes
    // master 1, layout 2, slide 3, notes 4.
    CParts withNotes = Presentation({Shape(2, "slide")});
    // Replaces the presentation's relationships to add the notes master.
    withNotes["ppt/_rels/presentation.xml.rels"] = Rels({{"slideMaster", "slideMasters/slideMaster1.xml"},
                                                         {"slide", "slides/slide1.xml"},
                                                         {"notesMaster", "notesMasters/notesMaster1.xml"}});
    withNotes["ppt/notesMasters/notesMaster1.xml"] =
        SlideXml("notesMaster", Shape(5, "", "<p:ph type='body'/>"), "<p:notesStyle><a:lvl1pPr algn='r'/></p:notesStyle>");
    // The notes slide is reached from its slide, so the slide's relationships are written anew
    // with the layout kept beside it.
    withNotes["ppt/slides/_rels/slide1.xml.rels"] = Rels({{"slideLayout", "../slideLayouts/slideLayout1.xml"},
                                                          {"notesSlide", "../notesSlides/notesSlide1.xml"}});
    withNotes["ppt/notesSlides/notesSlide1.xml"] = SlideXml("notes", Shape(3, "note", "<p:ph type='body' idx='1'/>"));
    // Gets a file name of its own because the packages of this test share one folder.
    auto notes = ImportPptx(WritePackage(folder, withNotes, u"notes.pptx"));
    // The notes slide rests directly on the notes master, part 1, with no layout between. The idx
    // of 1 has no match there either, so the master's only body is taken.
    EXPECT_EQ(Chain(Style(*notes, "slideId.4.shapeId.3.level.1")),
              "slideId.4.shapeId.3.level.1 < slideId.1.shapeId.5.level.1 < masterSlideId.1.body.level.1");
    EXPECT_EQ(Style(*notes, "masterSlideId.1.body.level.1")->GetBlockFormat(false).Alignment, 2);
    // A slide without a layout: its placeholders rest on the default style.
    CParts parts = Presentation({Shape(3, "t", "<p:ph type='title'/>")});
    // Without its relationships the slide names no layout, so there is no base slide in which to
    // look for a title.
    parts.erase("ppt/slides/_rels/slide1.xml.rels");
    auto loose = ImportPptx(WritePackage(folder, parts, u"loose.pptx"));
    std::string names;
    Korv::CArray<Korv::CPtr<Text::IStyle>> styles;
    loose->GetBody()->GetStyleCollection()->GetStyles(styles);
    for (int i = 0; i < styles.GetSize(); ++i)
        if (styles[i]->GetName().StartsWith(u"slideId."))
        {
            // A style without a base is compared as an empty string, so it is reported as a
            // failure and not followed through a null pointer.
            EXPECT_EQ(styles[i]->GetBaseStyle() ? styles[i]->GetBaseStyle()->GetName().ToUtf8() : "", "default.level.1");
        }
}

TEST(PptxImport, PositionsAndPromptsOfLayoutsAndMasters)
{
    // The slide's body placeholder has no position of its own: it takes the layout's (below the
    // box), so it comes after the box.
    const std::string slide = Shape(3, "body", "<p:ph type='body' idx='1'/>") + Shape(4, "box", {}, "0 1270000");
    // In points the layout's body lies at 2540000 / 12700 = 200 and the slide's box at 1270000 /
    // 12700 = 100. The slide lists the body first, so the order expected below can come only from
    // the inherited position.
    const std::string layout = Shape(2, "", "<p:ph type='body' idx='1'/>", "0 2540000") +
                               Shape(7, "Title prompt", "<p:ph type='title'/>") +
                               Shape(8, "Custom prompt", "<p:ph type='subTitle' hasCustomPrompt='1'/>");
    const std::string master = Shape(5, "Master body", "<p:ph type='body'/>") +
                               Shape(9, "Master footer", "<p:ph type='ftr'/>");
    CTempFolder folder;
    auto document = ImportPptx(WritePackage(folder, ChainPackage(slide, layout, master)));
    std::vector<std::string> shapes;
    for (Text::IBlock* shape : Children(Children(Children(document->GetBody())[0])[0]))
        shapes.push_back(BlockText(shape));
    EXPECT_EQ(shapes, (std::vector<std::string>{"box\n", "body\n"}));
    // Masters and layouts: only what a slide shows of them as it is.
    Text::IAuxBody* aux = document->GetBody()->GetAuxBody(0);
    std::vector<std::string> texts;
    for (Text::IBlock* part : Children(aux))
        for (const std::string& line : Lines(BlockText(part)))
            texts.push_back(line);
    // The master's part comes before the layouts'. "Master body" and "Title prompt" are left out
    // as mere prompts for text, while the footer stays, and so does the subtitle because of its
    // hasCustomPrompt.
    EXPECT_EQ(texts, (std::vector<std::string>{"Master footer", "Custom prompt"}));
}

TEST(PptxImport, ProgressAndCancel)
{
    CTempFolder folder;
    const CUnicodeString path = WritePackage(folder, Presentation({Shape(2, "one"), Shape(2, "two"), Shape(2, "three")}));
    CRecordingProgress progress;
    ImportPptx(path);
    auto document = Import(*Quillex::CreatePptxFilter(), path, &progress);
    ASSERT_FALSE(progress.reported.empty());
    // Equal neighbours pass too: progress may stand still but must not go back.
    EXPECT_TRUE(std::is_sorted(progress.reported.begin(), progress.reported.end()));
    EXPECT_EQ(progress.reported.back(), 100);
    // Cancelled at each report in turn: the user exception, an empty document, no document info.
    for (int stop = 1; stop <= static_cast<int>(progress.reported.size()); ++stop)
    {
        SCOPED_TRACE(stop);
        CRecordingProgress cancel(stop);
        // A new document for each round, so nothing left by an earlier cancel can hide or cause a
        // failure.
        auto cancelled = FrameworkTests::NewDocument();
        EXPECT_THROW(Quillex::CreatePptxFilter()->Import(cancelled.Get(), path, &cancel, nullptr), Korv::CUserException);
        // A completed import leaves an aux body for the masters and layouts, so 0 shows that this
        // one is taken back too, or was not yet made.
        EXPECT_EQ(cancelled->GetAuxBodyCount(), 0);
        EXPECT_EQ(cancelled->GetAttribute(u"Qlx.DocumentInfo.1"), nullptr);
        EXPECT_EQ(BlockText(cancelled->GetBody()), "");
    }
}

// With no slides the body still needs a child and gets a lone paragraph.
TEST(PptxImport, EmptyPresentation)
{
    CTempFolder folder;
    auto document = ImportPptx(WritePackage(folder, Presentation({})));
    EXPECT_EQ(Children(document->GetBody()).size(), 1u);
    EXPECT_NE(dynamic_cast<Text::IParagraph*>(document->GetBody()->GetFirstChild()), nullptr);
    // The masters and layouts are read whether or not a slide uses them.
    EXPECT_EQ(document->GetBody()->GetAuxBodyCount(), 1);
    // The package is kept as well, as it is for a presentation with slides.
    EXPECT_NE(document->GetAttribute(OXml::packageAttributeName), nullptr);
}
} // namespace
