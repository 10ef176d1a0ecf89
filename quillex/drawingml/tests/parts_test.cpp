// Drawings, diagrams, graphic frames and charts: their texts into tagged blocks and back into the
// parts, with everything else left as it was read.
#include "drawingml/chartpart.h"
#include "drawingml/diagramdatapart.h"
#include "drawingml/drawingpart.h"
#include "drawingml/graphicobject.h"

#include "drawingml_helpers.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "oxml/oxmlattributes.h"
#include "oxml/package.h"

#include <quillex/errors.h>
#include <testsupport/command.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
using DrawingMLTests::Source;
using Korv::CUnicodeString;

// Imports the texts of drawings, diagrams and charts into blocks under one target block, edits
// them there and exports them into the parts again. Attributes on the blocks, such as a shape id,
// a diagram point id or a chart text id, are what ties a text to its place, so export can work
// from a newly opened part. Dump shows the block tree with those tags as one string, while Texts
// reads a saved file back from disk. Other tests build small parts of their own to try damaged
// data, targets outside the package and deep nesting.
struct Parts : testing::Test
{
    FrameworkTests::CTempFolder temp;
    // Built from temp, so it has to be declared after it.
    CUnicodeString package = temp.File(u"package");
    Korv::CPtr<Text::ITextDocument> document =
        Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    Korv::CPtr<Text::IBlock> target = Korv::CreateObject<Text::IBlock>(u"ZVK.Text.Block");

    void SetUp() override
    {
        // The tests save into the parts, so each one works on its own copy of the fixtures.
        std::filesystem::copy(std::string(QUILLEX_FIXTURES) + "/oxml/dml", package.ToUtf8(),
                              std::filesystem::copy_options::recursive);
        document->GetBody()->AppendChild(target.Get());
    }
    CUnicodeString Part(const char16_t* name) { return package + u"/xl/" + name; }

    std::string Text(Text::IParagraph* paragraph)
    {
        auto start = document->CreatePosition(paragraph, 0);
        // GetLength counts the closing position of the paragraph as well, so the text ends one
        // before it.
        auto end = document->CreatePosition(paragraph, paragraph->GetLength() - 1);
        return CUnicodeString(document->GetText(start.Get(), end.Get(), 0)).ToUtf8();
    }
    // Tagged blocks as "S7[...]", diagram points "M{id}[...]", chart texts "E0[...]", user shapes
    // "U[...]"; paragraphs as their text, separated by "|".
    std::string Dump(Text::IBlock* block)
    {
        std::string out;
        for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        {
            // A blank parts siblings. Each nested call starts with a string of its own, so the
            // first child inside a pair of brackets has none before it.
            if (!out.empty() && out.back() != '[')
                out += ' ';
            // The attribute getters return whether the tag is present, and that alone picks the
            // branch, so an id of 0 still counts, as E0 shows.
            long long shape = 0;
            int element = 0;
            // An empty string stands for a block that is no diagram point. A block without any
            // known tag adds no brackets of its own, only its content.
            const CUnicodeString point = OXml::GetStringAttribute(child, OXml::diagramModelIdName);
            if (auto* paragraph = dynamic_cast<Text::IParagraph*>(child))
                out += Text(paragraph);
            else if (OXml::GetInt64Attribute(child, OXml::drawingShapeIdName, shape))
                out += "S" + std::to_string(shape) + "[" + Dump(child) + "]";
            else if (OXml::GetIntAttribute(child, OXml::chartTextElementIdName, element))
                out += "E" + std::to_string(element) + "[" + Dump(child) + "]";
            else if (!point.IsEmpty())
                out += "M{" + point.ToUtf8() + "}[" + Dump(child) + "]";
            else if (Quillex::HasMarkAttribute(child, OXml::chartDrawingMarkName))
                out += "U[" + Dump(child) + "]";
            else
                out += Dump(child);
        }
        return out;
    }
    // Replaces the text of the first paragraph under the block.
    void Edit(Text::IBlock* block, const char16_t* text)
    {
        Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
        Quillex::CollectParagraphs(block, paragraphs);
        // A fatal assertion in a helper leaves only the helper: the test goes on with the text
        // unchanged and fails there as well.
        ASSERT_FALSE(paragraphs.IsEmpty());
        Text::IParagraph* p = paragraphs[0].Get();
        // The range stops before the closing position, so the paragraph itself remains and only
        // its text is replaced.
        document->ReplaceText(text, document->CreatePosition(p, 0).Get(),
                              document->CreatePosition(p, p->GetLength() - 1).Get(), nullptr, 0);
    }
    Text::IBlock* Child(Text::IBlock* block, int index)
    {
        // Counts from 0 and gives null when the block has too few children.
        Text::IBlock* child = block->GetFirstChild();
        while (child && index-- > 0)
            child = child->GetNext();
        return child;
    }
    // The texts of every a:t in the file, in order.
    std::string Texts(const CUnicodeString& path)
    {
        CXMLFileDocument file(path, OXml::DrawingMLNamespaces, false);
        Korv::CArray<CXMLElement> texts;
        // Chart values held in c:v are not among these, so a test that changes one has to look it
        // up by its path.
        file.GetRoot().FindDescendants(u"a:t", texts);
        std::string out;
        for (int i = 0; i < texts.GetSize(); ++i)
            out += (i ? "," : "") + texts[i].GetText().ToUtf8();
        return out;
    }
};

TEST_F(Parts, DrawingShapesDiagramsAndChartsImportInReadingOrder)
{
    OXml::CDrawingPart drawing(Part(u"drawings/drawing1.xml"), package);
    drawing.Import(target.Get(), nullptr);
    // y before x; nested groups are read, a shape under the root is not; empty text bodies,
    // pictures and picture frames make no block; the chart's user shapes hold a frame of the same
    // chart, which is not opened again.
    EXPECT_EQ(Dump(target.Get()),
              "S1[A] S2[B] S3[C] S7[first] S7[second] "
              "S8[M{N1}[One] M{n1}[Two] M{N3}[Three]] S9[E0[Title] E1[Literal] U[S1[Note]]]");
    // Two shapes have the id 7, and the lookup gives the first of them. Index 5 belongs to the
    // list of shapes, which differs from the block order above, where that shape comes fourth.
    EXPECT_EQ(drawing.FindShape(7).element, drawing.GetShapes()[5].element);
}

TEST_F(Parts, EditedTextsGoBackIntoTheirParts)
{
    {
        // The part is closed again before the edits, so the export below has nothing but the tags
        // on the blocks to find its shapes by.
        OXml::CDrawingPart drawing(Part(u"drawings/drawing1.xml"), package);
        drawing.Import(target.Get(), nullptr);
    }
    // The indices follow the dump in the test above: 3 and 4 are the blocks with id 7, 5 is the
    // diagram with its points, and 6 is the chart with title, literal and user shapes.
    Edit(Child(target.Get(), 3), u"uno");
    Edit(Child(target.Get(), 4), u"dos");
    Edit(Child(Child(target.Get(), 5), 2), u"Drei");
    Text::IBlock* chart = Child(target.Get(), 6);
    Edit(Child(chart, 0), u"Heading");
    Edit(Child(chart, 1), u"NorthEast");
    Korv::CArray<Korv::CPtr<Text::IParagraph>> literal;
    Quillex::CollectParagraphs(Child(chart, 1), literal);
    // Splits "NorthEast" after five characters into "North" and "East". A c:v holds a single
    // string, so the export has to join the paragraphs, and the check below expects nothing
    // between them.
    document->SplitParagraph(document->CreatePosition(literal[0].Get(), 5).Get(), nullptr);
    Edit(Child(chart, 2), u"Memo");
    {
        OXml::CDrawingPart drawing(Part(u"drawings/drawing1.xml"), package);
        // Only the drawing and its relationships are saved by hand afterwards. The diagram, the
        // chart and its user shapes are checked on disk too, so Export has to store those parts
        // itself.
        drawing.Export(target.Get(), nullptr);
        drawing.GetDocument().Save();
        drawing.GetRelationships().Save();
    }
    // Both blocks of id 7 go into the first shape of that id: the later one wins there, and the
    // second shape keeps its text.
    EXPECT_EQ(Texts(Part(u"drawings/drawing1.xml")), "stray,B,A,C,dos,second");
    EXPECT_EQ(Texts(Part(u"diagrams/data1.xml")), "One,Two,Drei");
    // The title is the chart's only a:t; the literal series name is a c:v and is checked
    // separately.
    EXPECT_EQ(Texts(Part(u"charts/chart2.xml")), "Heading");
    CXMLFileDocument chartFile(Part(u"charts/chart2.xml"), OXml::DrawingMLNamespaces, false);
    EXPECT_EQ(chartFile.GetRoot().GetChild(u"c:chart/c:plotArea/c:lineChart/c:ser/c:tx/c:v").GetText(),
              u"NorthEast");
    EXPECT_EQ(Texts(Part(u"drawings/drawing2.xml")), "Memo");
}

TEST_F(Parts, DiagramDataEdgeCases)
{
    OXml::CDiagramDataPart data(Part(u"diagrams/data1.xml"));
    // The data holds both N1 and n1, with the texts "One" and "Two", so ids have to be compared
    // with their case.
    EXPECT_EQ(data.GetPoint(u"n1").GetChild(u"dgm:t/a:p/a:r/a:t").GetText(), u"Two");
    // A point without an id is an XML error. A repeated id is well-formed but ambiguous and counts
    // as a corrupt file, as does a root that is no data model.
    const struct
    {
        const char* xml;
        Korv::CError error;
    } cases[] = {
        {"<dgm:dataModel xmlns:dgm='http://schemas.openxmlformats.org/drawingml/2006/diagram'><dgm:ptLst>"
         "<dgm:pt modelId='a'/><dgm:pt/></dgm:ptLst></dgm:dataModel>",
         ERR_XML_ERROR},
        {"<dgm:dataModel xmlns:dgm='http://schemas.openxmlformats.org/drawingml/2006/diagram'><dgm:ptLst>"
         "<dgm:pt modelId='a'/><dgm:pt modelId='a'/></dgm:ptLst></dgm:dataModel>",
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"<dgm:layoutDef xmlns:dgm='http://schemas.openxmlformats.org/drawingml/2006/diagram'/>",
         Quillex::ERR_QLX_FILE_CORRUPT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const CUnicodeString path = temp.Write(u"data.xml", c.xml);
        // The constructor does the checking. The braces matter: with parentheses the statement
        // would declare a variable named path and not construct from it.
        FrameworkTests::ExpectCheck([&] { OXml::CDiagramDataPart{path}; }, c.error);
    }
}

TEST_F(Parts, GraphicKindsAndTargetsOutsideThePackage)
{
    Source source;
    // Wraps the content in the smallest graphic that has a uri; the kind is decided by that uri.
    auto graphic = [&](const std::u16string& uri, const std::u16string& content)
    {
        return source.Load(u"<a:graphic><a:graphicData uri=\"" + uri + u"\">" + content +
                           u"</a:graphicData></a:graphic>");
    };
    EXPECT_TRUE(
        OXml::IsSupportedGraphic(graphic(u"http://schemas.openxmlformats.org/drawingml/2006/chart", u"")));
    // Differs from the chart uri by one capital letter, so the comparison has to be exact.
    EXPECT_FALSE(
        OXml::IsSupportedGraphic(graphic(u"http://schemas.openxmlformats.org/drawingml/2006/Chart", u"")));
    EXPECT_FALSE(
        OXml::IsSupportedGraphic(graphic(u"http://schemas.openxmlformats.org/drawingml/2006/picture", u"")));
    // A graphic without a:graphicData is an error and not merely an unsupported kind.
    FrameworkTests::ExpectCheck([&] { OXml::IsSupportedGraphic(source.Load(u"<a:graphic/>")); },
                                ERR_XML_ERROR);

    // A chart id naming the diagram-data relationship is damaged.
    OXml::CRelationships relationships(Part(u"drawings/drawing1.xml"), OXml::CRelationships::partLevel,
                                       package);
    // The id does exist in the relationships, so the failure comes from the type, which has to fit
    // the kind of graphic.
    FrameworkTests::ExpectCheck(
        [&]
        {
            OXml::GetGraphicPartPath(
                graphic(u"http://schemas.openxmlformats.org/drawingml/2006/chart",
                        u"<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                        u"r:id=\"rId1\"/>"),
                relationships);
        },
        Quillex::ERR_QLX_FILE_CORRUPT);

    // A chart beside the package, where the relationship points, is never opened: the part is missing.
    temp.Write(u"outside-chart.xml",
               "<c:chartSpace xmlns:c='http://schemas.openxmlformats.org/drawingml/2006/chart'/>");
    OXml::CDrawingPart drawing(Part(u"drawings/outside.xml"), package);
    try
    {
        drawing.Import(target.Get(), nullptr);
        // Without this line an import that throws nothing would let the test pass.
        ADD_FAILURE() << "imported a chart outside the package";
    }
    catch (const Korv::CFileException& e)
    {
        // The file was written above and does exist on disk, so this kind shows that the target
        // was not resolved to it.
        EXPECT_EQ(e.Kind(), Korv::CFileException::fileNotFound);
    }
}
// Chart k's user shapes show chart k + 1: only four parts are open on one path at a time.
TEST_F(Parts, NestingStopsAtTheFourthOpenPart)
{
    // Stops in the middle of the Type value; each use appends the end of the type, the target and
    // the closing tags. Every part has a single relationship, so rId1 serves throughout.
    const std::string rels =
        "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
        "<Relationship Id='rId1' Type='http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // Builds a frame that shows the chart behind rId1. The prefix is xdr in the top drawing and
    // cdr in the user shapes, and the id becomes the shape tag in the dump.
    auto frame = [](const char* prefix, int id)
    {
        const std::string p = prefix;
        return "<" + p + ":graphicFrame><" + p + ":nvGraphicFramePr><" + p + ":cNvPr id='" +
               std::to_string(id) + "' name='f'/></" + p +
               ":nvGraphicFramePr><a:graphic><a:graphicData "
               "uri='http://schemas.openxmlformats.org/drawingml/2006/chart'><c:chart "
               "r:id='rId1'/></a:graphicData>"
               "</a:graphic></" +
               p + ":graphicFrame>";
    };
    const std::string ns = " xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'"
                           " xmlns:c='http://schemas.openxmlformats.org/drawingml/2006/chart'"
                           " xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'";
    Korv::FileSystem::MakeDir(temp.File(u"nest/_rels"));
    temp.Write(u"nest/top.xml",
               "<xdr:wsDr xmlns:xdr='http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing'" +
                   ns + "><xdr:absoluteAnchor>" + frame("xdr", 1) + "</xdr:absoluteAnchor></xdr:wsDr>");
    temp.Write(u"nest/_rels/top.xml.rels", rels + "chart' Target='chart1.xml'/></Relationships>");
    // Six charts are more than the limit lets in, so the limit ends the chain and not a lack of
    // files. The last user shapes name chart7.xml, which is never written, and following the chain
    // that far would fail.
    for (int k = 1; k <= 6; ++k)
    {
        const std::string n = std::to_string(k), next = std::to_string(k + 1);
        temp.Write(CUnicodeString::FromAscii("nest/chart" + n + ".xml"),
                   "<c:chartSpace" + ns + "><c:chart><c:title><c:tx><c:rich><a:p><a:r><a:t>C" + n +
                       "</a:t></a:r></a:p></c:rich></c:tx></c:title></c:chart><c:userShapes "
                       "r:id='rId1'/></c:chartSpace>");
        temp.Write(CUnicodeString::FromAscii("nest/_rels/chart" + n + ".xml.rels"),
                   rels + "chartUserShapes' Target='shapes" + n + ".xml'/></Relationships>");
        temp.Write(CUnicodeString::FromAscii("nest/shapes" + n + ".xml"),
                   "<c:userShapes" + ns +
                       " xmlns:cdr='http://schemas.openxmlformats.org/drawingml/2006/chartDrawing'>"
                       "<cdr:relSizeAnchor>" +
                       frame("cdr", k + 1) + "</cdr:relSizeAnchor></c:userShapes>");
        temp.Write(CUnicodeString::FromAscii("nest/_rels/shapes" + n + ".xml.rels"),
                   rels + "chart' Target='chart" + next + ".xml'/></Relationships>");
    }
    OXml::CDrawingPart top(temp.File(u"nest/top.xml"), temp.File(u"nest"));
    top.Import(target.Get(), nullptr);
    // The open parts are top.xml, chart1, shapes1 and chart2. The user shapes of chart2 would be
    // the fifth, so its title C2 is there but no further U block.
    EXPECT_EQ(Dump(target.Get()), "S1[E0[C1] U[S2[E0[C2]]]]");
    // Export walks the same chain and has to end without an exception; its result is not compared.
    top.Export(target.Get(), nullptr);
}
TEST_F(Parts, SingleValuesLoseWhatXmlCannotCarryAndTextlessChartsWriteNothing)
{
    const std::string ns = " xmlns:c='http://schemas.openxmlformats.org/drawingml/2006/chart'";
    const CUnicodeString path = temp.Write(u"chart.xml", "<c:chartSpace" + ns +
                                                             "><c:chart><c:tx><c:v>old</c:v></c:tx>"
                                                             "</c:chart></c:chartSpace>");
    {
        OXml::CChartPart chart(path);
        chart.Import(target.Get(), nullptr);
    }
    // U+0001 is not allowed in XML 1.0, while the tab is, so only the first is dropped and "ab",
    // tab, "c" remains.
    Edit(target->GetFirstChild(), u"a\u0001b\tc");
    {
        OXml::CChartPart chart(path);
        chart.Export(target.Get(), nullptr);
        // Looks at the element in memory, as the part is not saved here. Id 0 is the chart's first
        // text.
        EXPECT_EQ(chart.GetTextElement(0).GetText(), u"ab\tc");
    }

    const CUnicodeString empty =
        temp.Write(u"empty.xml", "<c:chartSpace" + ns + "><c:chart/></c:chartSpace>");
    auto other = Korv::CreateObject<Text::IBlock>(u"ZVK.Text.Block");
    document->GetBody()->AppendChild(other.Get());
    OXml::CChartPart chart(empty);
    EXPECT_TRUE(chart.GetTextElementIds().empty());
    chart.Import(other.Get(), nullptr);
    EXPECT_FALSE(other->GetFirstChild());
    // Import left the block empty, and normalizing gives it a child. The export therefore meets
    // content that belongs to no text of the chart.
    document->Normalize();
    ASSERT_TRUE(other->GetFirstChild());
    chart.Export(other.Get(), nullptr);
    // The whole root is compared, so even an added empty element would show.
    EXPECT_EQ(chart.GetDocument().GetRoot().GetXml().ToUtf8(),
              "<c:chartSpace "
              "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart/></c:chartSpace>");
}
} // namespace
