// A LibreOffice workbook's bar chart: the texts xmllint lists become blocks in order, edits go back
// into the chart, and the rest of the chart XML stays as it was.
#include "drawingml/chartpart.h"
#include "drawingml/drawingpart.h"

#include "drawingml_helpers.h"
#include "general/texttools.h"
#include "oxml/package.h"

#include <testsupport/command.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Korv::CUnicodeString;

bool Have(const char* program)
{
    // The shell's "command -v" succeeds only for a command it can find, so a missing tool leads to
    // a skip instead of a failure.
    return TestSupport::CanRun(std::string("command -v ") + program);
}

// Each node's string value, in document order; the part is copied out of its package for xmllint.
std::vector<std::string> XPathStrings(const std::string& part, const std::string& nodes)
{
    // The folder object must live until the function returns, because each xmllint run reads the
    // copied file again.
    const FrameworkTests::CTempFolder copy;
    const std::string file =
        copy.Write(u"part.xml", OXml::ReadPartFile(CUnicodeString::FromUtf8(part))).ToUtf8();
    int status = 0;
    // The expression stands in double quotes on the command line, so string literals inside it
    // have to use single quotes. Trailing newlines are cut so that values compare exactly.
    auto run = [&](const std::string& expression)
    {
        std::string out =
            TestSupport::RunCommand("xmllint --xpath \"" + expression + "\" '" + file + "'", status);
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    };
    const int count = std::stoi(run("count(" + nodes + ")"));
    std::vector<std::string> values;
    // XPath positions start at 1. The parentheses make the index count over the whole node set;
    // without them it would count within each parent.
    for (int i = 1; i <= count; ++i)
        values.push_back(run("string((" + nodes + ")[" + std::to_string(i) + "])"));
    return values;
}

// Takes each rich text body as one string, and the c:v values outside numeric data, such as series
// names and categories. Numbers are left out because they are not imported as text.
const std::string chartTexts =
    "//*[local-name()='rich'] | //*[local-name()='v'][not(ancestor::*[local-name()='numCache' "
    "or local-name()='numLit'])]";

// The chart without its texts: rich bodies' paragraphs and the single values outside numeric
// data emptied.
std::string WithoutTexts(const CUnicodeString& path)
{
    CXMLMemoryDocument file(OXml::DrawingMLNamespaces);
    file.LoadXml(CUnicodeString::FromUtf8(OXml::ReadPartFile(path).Std()));
    Korv::CArray<CXMLElement> rich, values;
    file.GetRoot().FindDescendants(u"c:rich", rich);
    // Only the paragraphs go, so a changed a:bodyPr or a:lstStyle would still show up in the
    // comparison.
    for (int i = 0; i < rich.GetSize(); ++i)
        rich[i].RemoveChildren(u"a:p");
    file.GetRoot().FindDescendants(u"c:v", values);
    for (int i = 0; i < values.GetSize(); ++i)
    {
        // The numeric caches may be several levels above the value, so all ancestors are looked
        // at. Numeric values stay in the result, which makes an altered number count as a
        // difference.
        bool numeric = false;
        for (CXMLElement up = values[i].GetParent(); !up.IsEmpty(); up = up.GetParent())
            numeric = numeric || up.GetName() == u"c:numCache" || up.GetName() == u"c:numLit";
        if (!numeric)
            values[i].SetText({});
    }
    return file.GetRoot().GetXml().ToUtf8();
}

// Joins the paragraphs without separators and leaves out each mark, to match the string value that
// XPath gives for a rich body.
std::string Text(Text::ITextDocument* document, Text::IBlock* block)
{
    Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
    Quillex::CollectParagraphs(block, paragraphs);
    std::string out;
    for (int i = 0; i < paragraphs.GetSize(); ++i)
    {
        Text::IParagraph* p = paragraphs[i].Get();
        out += CUnicodeString(document->GetText(document->CreatePosition(p, 0).Get(),
                                                document->CreatePosition(p, p->GetLength() - 1).Get(), 0))
                   .ToUtf8();
    }
    return out;
}

// Replaces the text of the block's first paragraph up to its mark, which stays in place.
void Edit(Text::ITextDocument* document, Text::IBlock* block, const char16_t* text)
{
    Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
    Quillex::CollectParagraphs(block, paragraphs);
    Text::IParagraph* p = paragraphs[0].Get();
    document->ReplaceText(text, document->CreatePosition(p, 0).Get(),
                          document->CreatePosition(p, p->GetLength() - 1).Get(), nullptr, 0);
}

TEST(ChartWorkbook, TextsRoundTripThroughTheChartPart)
{
    if (!Have("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    FrameworkTests::CTempFolder temp;
    OXml::CPackage package(FrameworkTests::Fixture("oxml/chart.xlsx"), OXml::CPackage::zipKind);
    const CUnicodeString folder = package.GetFolder();
    const CUnicodeString drawingPath = folder + u"/xl/drawings/drawing1.xml";
    const CUnicodeString chartPath = folder + u"/xl/charts/chart1.xml";
    const std::vector<std::string> expected = XPathStrings(chartPath.ToUtf8(), chartTexts);
    // Pins the fixture's texts and their order, as the edits below pick their blocks by position.
    ASSERT_EQ(expected, (std::vector<std::string>{"Sales by region", "Sales", "North", "South"}));
    // Has to be taken before the export, which rewrites the chart file in the unpacked folder.
    const std::string before = WithoutTexts(chartPath);

    auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    auto target = Korv::CreateObject<Text::IBlock>(u"ZVK.Text.Block");
    // The target joins the document before the import, because the imported paragraphs need a
    // document for their positions.
    document->GetBody()->AppendChild(target.Get());
    OXml::CDrawingPart(drawingPath, folder).Import(target.Get(), nullptr);
    // The block tagged for the chart's frame; its children are the chart's texts, one block each.
    Text::IBlock* chart = target->GetFirstChild();
    ASSERT_TRUE(chart);
    std::vector<std::string> imported;
    for (Text::IBlock* e = chart->GetFirstChild(); e; e = e->GetNext())
        imported.push_back(Text(document.Get(), e));
    EXPECT_EQ(imported, expected);

    Text::IBlock* title = chart->GetFirstChild();
    Edit(document.Get(), title, u"Revenue");
    // Two steps on from the title "Sales by region" come first the series name "Sales" and then
    // the category "North".
    Edit(document.Get(), title->GetNext()->GetNext(), u"Nord");
    {
        // A newly loaded drawing finds the shape by the id stored on the block. The chart part is
        // saved during Export, while the drawing and its relationships are left to the caller.
        OXml::CDrawingPart drawing(drawingPath, folder);
        drawing.Export(target.Get(), nullptr);
        drawing.GetDocument().Save();
        drawing.GetRelationships().Save();
    }
    // The unedited "Sales" and "South" must come back unchanged beside the two edits.
    EXPECT_EQ(XPathStrings(chartPath.ToUtf8(), chartTexts),
              (std::vector<std::string>{"Revenue", "Sales", "Nord", "South"}));
    EXPECT_EQ(WithoutTexts(chartPath), before);

    const CUnicodeString saved = temp.File(u"edited.xlsx");
    package.Save(saved, OXml::CPackage::zipKind);
    // LibreOffice opens workbooks only with its spreadsheet component installed.
    if (!Have("soffice") || !TestSupport::CanRun("test -e /usr/lib/libreoffice/program/libsclo.so"))
        GTEST_SKIP() << "LibreOffice with its spreadsheet component is not installed; the edited workbook was not opened";
    int status = 0;
    // The profile lies in the temporary folder, so the run does not touch the user's own, and the
    // timeout ends a conversion that hangs. Error output is merged into the log for the failure
    // messages.
    const std::string out = temp.Path().ToUtf8();
    const std::string log = TestSupport::RunCommand(
        "cd '" + out + "' && timeout 180 soffice --headless -env:UserInstallation=file://" + out +
            "/profile --convert-to csv --outdir '" + out + "/csv' edited.xlsx 2>&1",
        status);
    EXPECT_EQ(status, 0) << log;
    // The output file is checked as well, because the exit status alone does not show that one was
    // written.
    EXPECT_TRUE(Korv::FileSystem::AccessFile(temp.File(u"csv/edited.csv"))) << log;
}
} // namespace
