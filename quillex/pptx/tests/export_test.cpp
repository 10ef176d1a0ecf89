// The export into the kept package: unchanged parts keep their bytes, edits reach the parts they
// came from (and LibreOffice's reading of them), the main content type follows the target, and
// a re-import gives the same document.
#include "pptxtestsupport.h"

#include "docxtestsupport.h"
#include "general/texttools.h"

#include <quillex/errors.h>
#include <testsupport/command.h>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <regex>

namespace
{
using namespace PptxTests;

void Export(Quillex::ITextFormatFilter& filter, Text::ITextDocument& document, const CUnicodeString& path)
{
    filter.Export(&document, path, nullptr, nullptr);
}

bool IsSlideTypePart(const std::string& name)
{
    // The graphic-object writer saves the chart and diagram parts it writes back, changed or not.
    static const std::regex slideType("ppt/(slides|notesSlides|slideLayouts|slideMasters|notesMasters|handoutMasters|"
                                      "comments|charts|diagrams)/[^/]+\\.xml");
    return name == "[Content_Types].xml" || std::regex_match(name, slideType);
}

// Replaces the text of the first paragraph under the block whose text is old.
void Edit(Text::IBlock* block, const std::string& old, const std::string& text)
{
    Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
    Quillex::CollectParagraphs(block, paragraphs);
    for (int i = 0; i < paragraphs.GetSize(); ++i)
        if (BlockText(paragraphs[i].Get()) == old + "\n")
        {
            Text::ITextDocument* document = block->GetDocument();
            Korv::CPtr<Text::ITextPosition> start = document->CreatePosition(paragraphs[i].Get(), 0);
            Korv::CPtr<Text::ITextPosition> end = document->CreatePosition(paragraphs[i].Get(), paragraphs[i]->GetLength() - 1);
            document->ReplaceText(CUnicodeString::FromUtf8(text), start.Get(), end.Get(), nullptr, 0);
            return;
        }
    ADD_FAILURE() << "no paragraph " << old;
}

// LibreOffice's reading of a package: the flat form it converts it to, and that form's slide texts.
struct COfficeReading
{
    std::string flat;
    std::string slides;
};

COfficeReading ReadWithOffice(const CTempFolder& folder, const CUnicodeString& package)
{
    const std::string out = folder.File(u"office").ToUtf8();
    int status = -1;
    TestSupport::RunCommand("cd '" + folder.Path().ToUtf8() + "' && HOME='" + out +
                                "' timeout 120 soffice --headless --convert-to fodp --outdir '" + out + "' '" +
                                package.ToUtf8() + "' >/dev/null 2>&1",
                            status);
    EXPECT_EQ(status, 0);
    std::string name = package.ToUtf8();
    name = name.substr(name.rfind('/') + 1);
    const std::string flat = out + "/" + name.substr(0, name.rfind('.')) + ".fodp";
    COfficeReading reading;
    reading.flat = TestSupport::RunCommand("cat '" + flat + "'", status);
    reading.slides = TestSupport::RunCommand(
        "/usr/bin/python3 '" + FrameworkTests::Fixture("pptx/slidetexts.py").ToUtf8() + "' '" + flat + "'", status);
    EXPECT_EQ(status, 0);
    return reading;
}

TEST(PptxExport, UnchangedExportKeepsPartsAndDocument)
{
    const CUnicodeString source = FrameworkTests::Fixture("pptx/sample.pptx");
    auto document = ImportPptx(source);
    CTempFolder folder;
    const CUnicodeString zip = folder.File(u"out.pptx");
    const CUnicodeString flat = folder.File(u"out.xml");
    Export(*Quillex::CreatePptxFilter(), *document, zip);
    Export(*Quillex::CreatePptxXmlFilter(), *document, flat);

    const auto before = DocxTests::ZipEntries(source, true);
    const auto after = DocxTests::ZipEntries(zip, true);
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [name, bytes] : before)
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(after.count(name), 1u);
        if (!IsSlideTypePart(name))
        {
            EXPECT_EQ(after.at(name), bytes);
        }
    }
    EXPECT_TRUE(Quillex::CreatePptxFilter()->CanReadFile(zip));
    EXPECT_TRUE(Quillex::CreatePptxXmlFilter()->CanReadFile(flat));
    EXPECT_EQ(Dump(*ImportPptx(zip)), Dump(*document));
    EXPECT_EQ(Dump(*Import(*Quillex::CreatePptxXmlFilter(), flat)), Dump(*document));

    if (!TestSupport::CanRun("soffice --version"))
        GTEST_SKIP() << "LibreOffice is not installed: the export is not read back by it";
    EXPECT_EQ(ReadWithOffice(folder, zip).slides,
              FrameworkTests::ReadFile(FrameworkTests::Fixture("pptx/sample.slides")).Std());
}

TEST(PptxExport, EditsReachTheirParts)
{
    auto document = ImportPptx(FrameworkTests::Fixture("pptx/sample.pptx"));
    const std::vector<Text::IBlock*> containers = Children(document->GetBody());
    Text::IBlock* first = Children(containers[0])[0];
    Edit(first, "Quarterly review", "Annual review");
    Edit(Children(containers[1])[0], "B3", "Changed cell");
    Edit(Children(containers[1])[0], "Down", "Changed merged cell");
    Edit(Children(containers[2])[0]->GetAuxBody(0), "Sales by region", "Sales by country");
    // A comment of two paragraphs is written as one text.
    Text::IAuxBody* comment = first->GetAuxBody(0);
    Edit(comment, "Check the numbers", "Check\u2029again");
    CTempFolder folder;
    const CUnicodeString zip = folder.File(u"edited.pptx");
    Export(*Quillex::CreatePptxFilter(), *document, zip);

    // The comment's paragraphs come back run together.
    std::string expected = Dump(*document);
    expected.replace(expected.find("Check\nagain"), 11, "Checkagain");
    EXPECT_EQ(Dump(*ImportPptx(zip)), expected);
    const auto parts = DocxTests::ZipEntries(zip, false);
    EXPECT_NE(parts.at("ppt/comments/comment1.xml").find("<p:text>Checkagain</p:text>"), std::string::npos);

    if (!TestSupport::CanRun("soffice --version"))
        GTEST_SKIP() << "LibreOffice is not installed: the edits are not read back by it";
    const COfficeReading reading = ReadWithOffice(folder, zip);
    for (const char* text : {"Annual review\tshape", "Changed cell\tshape", "Changed merged cell\tshape"})
        EXPECT_NE(reading.slides.find(text), std::string::npos) << text;
    EXPECT_EQ(reading.slides.find("Quarterly review"), std::string::npos);
    for (const char* text : {"Sales by country", "Checkagain"})
        EXPECT_NE(reading.flat.find(text), std::string::npos) << text;
}

TEST(PptxExport, MainContentTypeFollowsTheTarget)
{
    auto document = ImportPptx(FrameworkTests::Fixture("pptx/sample.pptx"));
    CTempFolder folder;
    struct
    {
        const char16_t* name;
        bool show;
    } const cases[] = {{u"a.ppsx", true}, {u"b.PPSX", true}, {u"c.pptx", false}, {u"d.ppsx.pptx", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(CUnicodeString(c.name).ToUtf8());
        const CUnicodeString path = folder.File(c.name);
        Export(*Quillex::CreatePptxFilter(), *document, path);
        const std::string types = DocxTests::ZipEntries(path, false).at("[Content_Types].xml");
        EXPECT_EQ(types.find("presentationml.slideshow.main+xml") != std::string::npos, c.show);
        // Either is this filter's to read; a slide show read and saved as .pptx is a presentation again.
        EXPECT_TRUE(Quillex::CreatePptxFilter()->CanReadFile(path));
    }
    auto show = ImportPptx(folder.File(u"a.ppsx"));
    Export(*Quillex::CreatePptxFilter(), *show, folder.File(u"e.pptx"));
    EXPECT_EQ(DocxTests::ZipEntries(folder.File(u"e.pptx"), false).at("[Content_Types].xml").find("slideshow"),
              std::string::npos);
}

TEST(PptxExport, TableGridIsRewritten)
{
    // One cell over a 2 x 2 grid; a row height kept on the first row only.
    const std::string rows = "<a:tr h='500'>" + Cell("gridSpan='2' rowSpan='2'", "x") + Cell("hMerge='1'", "") +
                             "</a:tr><a:tr h='600'>" + Cell("gridSpan='2' vMerge='1'", "") +
                             Cell("hMerge='1' vMerge='1'", "") + "</a:tr>";
    CTempFolder folder;
    auto document = ImportPptx(WritePackage(folder, Presentation({Table(rows)})));
    const CUnicodeString path = folder.File(u"out.pptx");
    Export(*Quillex::CreatePptxFilter(), *document, path);
    const std::string slide = DocxTests::ZipEntries(path, false).at("ppt/slides/slide1.xml");
    std::vector<std::string> cells;
    const std::regex tc("<a:tc( [^>/]*)?/?>");
    for (auto it = std::sregex_iterator(slide.begin(), slide.end(), tc); it != std::sregex_iterator(); ++it)
        cells.push_back((*it)[1]);
    EXPECT_EQ(cells, (std::vector<std::string>{" gridSpan=\"2\" rowSpan=\"2\"", " hMerge=\"true\" rowSpan=\"2\"",
                                               " gridSpan=\"2\" vMerge=\"true\"", " hMerge=\"true\" vMerge=\"true\""}));
    EXPECT_NE(slide.find("<a:tr h=\"500\">"), std::string::npos);
    EXPECT_NE(slide.find("<a:tr h=\"370840\">"), std::string::npos);
    // The kept cell properties follow the text of the cell that starts there, and only there.
    EXPECT_EQ(std::regex_search(slide, std::regex("<a:t>x</a:t>.*</a:txBody><a:tcPr marL=\"1\"/></a:tc><a:tc hMerge")),
              true);
}

TEST(PptxExport, EmptiedSlideKeepsItsShapes)
{
    CTempFolder folder;
    auto document = ImportPptx(WritePackage(folder, Presentation({Shape(2, "kept") + Shape(3, "also kept")})));
    Text::IBlock* slide = Children(Children(document->GetBody())[0])[0];
    // A host took the shapes out, leaving the paragraph an emptied block keeps.
    slide->RemoveAllChildren();
    slide->AppendChild(Korv::CreateObject<Text::IParagraph>(u"ZVK.Text.Paragraph").Get());
    const CUnicodeString path = folder.File(u"out.pptx");
    Export(*Quillex::CreatePptxFilter(), *document, path);
    const std::string part = DocxTests::ZipEntries(path, false).at("ppt/slides/slide1.xml");
    EXPECT_NE(part.find("kept"), std::string::npos);
    EXPECT_NE(part.find("also kept"), std::string::npos);
}

// One paragraph of runs alternately bold, with a link every tenth run and a field every
// twenty-fifth, as the importer reads it.
std::string ManyRuns(int runs)
{
    std::string paragraph = "<a:p>";
    for (int i = 0; i < runs; ++i)
    {
        const std::string text = "w" + std::to_string(i) + " ";
        if (i % 25 == 24)
            paragraph += "<a:fld id='{F" + std::to_string(i) + "}' type='slidenum'><a:rPr lang='en-US'/><a:t>" + text +
                         "</a:t></a:fld>";
        else
            paragraph += std::string("<a:r><a:rPr lang='en-US'") + (i % 2 ? " b='1'" : "") + ">" +
                         (i % 10 == 9 ? "<a:hlinkClick r:id='rId2'/>" : "") + "</a:rPr><a:t>" + text + "</a:t></a:r>";
    }
    return paragraph + "</a:p>";
}

double CpuSeconds(const std::function<void()>& f)
{
    // The best of a few runs: a single one is at the mercy of a loaded machine.
    double best = 1e9;
    for (int run = 0; run < 3; ++run)
    {
        timespec start{}, end{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
        f();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
        best = std::min(best, static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) * 1e-9);
    }
    return best;
}

// The writer walks a paragraph's runs once: ten times the runs cost about ten times the time. The
// benchmark holds that to twelve times in an optimised build; here the sanitizers and a loaded
// machine get some room, while the walk that searched every kept run for each run took 35 times.
TEST(PptxExport, ManyRunsInOneParagraphCostLinearTime)
{
    auto exportSeconds = [](int runs) {
        CTempFolder folder;
        const std::string shape =
            "<p:sp><p:nvSpPr><p:cNvPr id='2' name='s'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/>"
            "<a:lstStyle/>" + ManyRuns(runs) + "</p:txBody></p:sp>";
        CParts parts = Presentation({shape});
        parts["ppt/slides/_rels/slide1.xml.rels"] =
            Rels({{"slideLayout", "../slideLayouts/slideLayout1.xml"}, {"hyperlink", "http://example.com/"}});
        std::string& rels = parts["ppt/slides/_rels/slide1.xml.rels"];
        rels.insert(rels.rfind("/>"), " TargetMode='External'");
        auto document = ImportPptx(WritePackage(folder, parts));
        const CUnicodeString path = folder.File(u"out.pptx");
        return CpuSeconds([&] { Export(*Quillex::CreatePptxFilter(), *document, path); });
    };
    const double small = exportSeconds(2000), large = exportSeconds(20000);
    EXPECT_LE(large, 16 * small) << small << " s for 2,000 runs, " << large << " s for 20,000";
}

TEST(PptxExport, ProgressCancelAndForeignDocuments)
{
    CTempFolder folder;
    auto document = ImportPptx(WritePackage(folder, Presentation({Shape(2, "a"), Shape(2, "b"), Shape(2, "c")})));
    const CUnicodeString path = folder.File(u"out.pptx");
    CRecordingProgress progress;
    Quillex::CreatePptxFilter()->Export(document.Get(), path, &progress, nullptr);
    ASSERT_FALSE(progress.reported.empty());
    EXPECT_TRUE(std::is_sorted(progress.reported.begin(), progress.reported.end()));
    EXPECT_EQ(progress.reported.back(), 100);
    for (int stop = 1; stop <= static_cast<int>(progress.reported.size()); ++stop)
    {
        SCOPED_TRACE(stop);
        const CUnicodeString target = folder.File(u"cancelled.pptx");
        CRecordingProgress cancel(stop);
        EXPECT_THROW(Quillex::CreatePptxFilter()->Export(document.Get(), target, &cancel, nullptr), Korv::CUserException);
        EXPECT_FALSE(Korv::FileSystem::AccessFile(target));
    }
    // Only documents of the two PresentationML filters are theirs to export.
    for (const char16_t* name : {u"PptxFilter", u"PptxXmlFilter"})
        EXPECT_TRUE(Quillex::CreatePptxXmlFilter()->CanExportDocumentFrom(name));
    for (const char16_t* name : {u"PptFilter", u"WordDocXFilter", u"pptxfilter"})
        EXPECT_FALSE(Quillex::CreatePptxFilter()->CanExportDocumentFrom(name));
    auto foreign = FrameworkTests::NewDocument();
    EXPECT_THROW(Quillex::CreatePptxFilter()->Export(foreign.Get(), path, nullptr, nullptr), Korv::CInternalError);
}
} // namespace
