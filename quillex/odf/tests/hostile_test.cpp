// Hostile packages, each refused with its error or left without the picture it names, quickly and
// without reading anything outside the package; a cancel; and the shapes that pictures come in.
#include "odftestsupport.h"

#include "general/storage.h"
#include "odf/odfdocumentinfo.h"
#include "oxml/packagefiles.h"

#include <quillex/errors.h>
#include <text/attributeobjects.h>
#include <text/style.h>
#include <xmltools/xmlcommonimpl.h>

#include <testsupport/archives.h>

#include <gtest/gtest.h>

namespace
{
using namespace OdfTests;

// The length is given by hand and must match the literal: 8 signature bytes and four '0'
// characters make 12. There is no header chunk with dimensions in it, so the width a test expects
// can only come from the frame.
const std::string png("\x89PNG\r\n\x1a\n0000", 12);

// The href and the attributes are pasted in unescaped between single quotes, so neither may bring
// an apostrophe, an ampersand or a "<" that would break the XML. The attributes land in the start
// tag of draw:frame, not of draw:image.
std::string Frame(const std::string& href, const std::string& attributes = "")
{
    return "<draw:frame svg:width='2cm' svg:height='1cm' " + attributes + "><draw:image xlink:href='" + href +
           "'/></draw:frame>";
}

// The image of the picture character at the end of the first paragraph, or null.
Quillex::CImageStorage* PictureImage(Text::ITextDocument& document)
{
    // Moving by 1 from the start steps over the single "x" that the caller puts before the frame;
    // with a longer lead-in the position would miss the picture character. Null with a test
    // failure means that there is no picture at all, null without one means a picture character
    // that has no image.
    Korv::CPtr<Text::ITextPosition> at = document.CreateMovedPosition(document.GetStart().Get(), 1);
    Text::IPicture* picture = document.GetPicture(at.Get());
    EXPECT_NE(picture, nullptr);
    return picture ? dynamic_cast<Quillex::CImageStorage*>(picture->GetImage()) : nullptr;
}

// A reference that cannot be loaded must not fail the import: the picture character is still
// there, only its image is null. Each href gets a package of its own with the same four entries,
// so the href alone decides the outcome.
TEST(OdfHostile, PicturesComeOnlyFromThePackage)
{
    CTempFolder folder;
    // The file outside the package holds the same loadable bytes as the entries inside it. If
    // import followed one of the outside paths, an image would appear and the check against loads
    // would fail.
    const CUnicodeString canary = folder.Write(u"canary.png", Korv::CString(png));
    const std::string outside = canary.ToUtf8();
    struct
    {
        std::string href;
        bool loads;
    } const cases[] = {
        {"Pictures/a.png", true},
        {"./Pictures/a.png", true},
        {"Pictures/b.PNG", true},
        {"Pictures/a.bin", false},
        {"Pictures/missing.png", false},
        {"../canary.png", false},
        {"Pictures/../../canary.png", false},
        {outside, false},
        {"file://" + outside, false},
        {"http://127.0.0.1:9/canary.png", false},
        {"Pictures/link.png", false},
        {"", false},
    };
    // The hook is static and its lambda refers to this local vector, so it has to be reset before
    // the vector goes out of scope. It collects entry names over all the cases, and they are
    // checked once after the loop.
    std::vector<Korv::CUnicodeString> inflated;
    OXml::CPackageFiles::inflationHook = [&](const Korv::CUnicodeString& entry) { inflated.push_back(entry); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.href);
        const CUnicodeString path = WritePackage(
            folder, Content("<text:p>x" + Frame(c.href) + "</text:p>"),
            {{"Pictures/a.png", png}, {"Pictures/b.PNG", png}, {"Pictures/a.bin", png},
             {"Pictures/link.png", outside, false, true}});
        auto document = ImportOdt(path);
        Quillex::CImageStorage* image = PictureImage(*document);
        EXPECT_EQ(image != nullptr, c.loads);
        if (image)
        {
            EXPECT_EQ(image->GetImageType(), Quillex::imagePng);
            // 2cm from the frame's svg:width is 2000 thousandths of a centimetre. The frame's size
            // is used, not one read from the image data.
            EXPECT_EQ(image->GetWidth(), (Text::measure{Text::unitThousandthCm, 2000}));
            EXPECT_EQ(image->file.bytes.GetSize(), static_cast<int>(png.size()));
        }
    }
    OXml::CPackageFiles::inflationHook = nullptr;
    for (const Korv::CUnicodeString& entry : inflated)
        EXPECT_EQ(entry.Find(u"canary"), -1) << entry.ToUtf8();
}

// Gives depth spans inside one paragraph, so the real element depth is higher than the argument:
// the paragraph and the elements around it come on top.
std::string Nested(int depth)
{
    std::string open, close;
    for (int i = 0; i < depth; ++i)
    {
        open += "<text:span>";
        close += "</text:span>";
    }
    return "<text:p>" + open + "deep" + close + "</text:p>";
}

TEST(OdfHostile, RefusedQuicklyWithTheirErrors)
{
    // Entity a is 10 characters and each later one is ten of the one before: b is 100, c 1,000,
    // and h reaches 100,000,000. A single reference to h in a paragraph would expand to all of
    // them.
    const std::string laughs =
        "<?xml version='1.0'?><!DOCTYPE d [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
        "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'><!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>"
        "<!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'><!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'>"
        "<!ENTITY g '&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;'><!ENTITY h '&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;'>]>";
    // Each count fits a signed 32-bit integer by itself, but 10^9 rows of 10^6 cells are 10^15
    // cells, which do not. The limit therefore has to hold for the product, not just for each
    // attribute.
    const std::string huge = "<table:table-row table:number-rows-repeated='1000000000'><table:table-cell "
                             "table:number-columns-repeated='1000000'><text:p>t</text:p></table:table-cell>"
                             "</table:table-row>";
    // The same counts without text: a text table is refused even when there is nothing in its
    // cells.
    const std::string hugeEmpty = "<table:table-row table:number-rows-repeated='1000000000'><table:table-cell "
                                  "table:number-columns-repeated='1000000'/></table:table-row>";
    struct
    {
        const char* what;
        std::vector<CEntry> entries;
        const Korv::CError* error;
    } const cases[] = {
        {"entities that multiply",
         {{"content.xml", laughs + Content("<text:p>&h;</text:p>")}},
         &ERR_XML_ERROR},
        {"300 nested elements", {{"content.xml", Content(Nested(300))}}, &ERR_XML_ERROR},
        {"a sheet of 10^9 rows of 10^6 cells with text",
         {{"content.xml", Content("<table:table>" + huge + "</table:table>", "", "office:spreadsheet")}},
         &Quillex::ERR_QLX_FILE_CORRUPT},
        {"a text table of 10^9 by 10^6 empty cells",
         {{"content.xml", Content("<table:table>" + hugeEmpty + "</table:table>")}},
         &Quillex::ERR_QLX_FILE_CORRUPT},
        {"content.xml only under an escaping name", {{"../content.xml", Content("<text:p>x</text:p>")}},
         &Quillex::ERR_QLX_FILE_CORRUPT},
        {"content.xml only as a link", {{"content.xml", "/etc/passwd", false, true}}, &Quillex::ERR_QLX_FILE_CORRUPT},
        {"a foreign root", {{"content.xml", "<office:document-other" + namespaces + "/>"}},
         &Quillex::ERR_QLX_FILE_CORRUPT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTempFolder folder;
        // The mimetype entry goes in first, as ODF asks, so that the case's own entries are the
        // reason for the refusal. With content.xml present only under an escaping name or as a
        // link, the error is the same file-corrupt one as for a foreign root.
        std::vector<CEntry> entries{{"mimetype", textMimeType, true}};
        entries.insert(entries.end(), c.entries.begin(), c.entries.end());
        const CUnicodeString path = WriteZip(folder, u"h.odt", entries);
        FrameworkTests::ExpectCheck([&] { ImportOdt(path); }, *c.error);
    }
    // Entries that escape the package or link out of it are left out; the rest imports.
    CTempFolder folder;
    const CUnicodeString path = WritePackage(folder, Content("<text:p>fine</text:p>"),
                                             {{"../../escape.txt", "x"}, {"/abs.txt", "x"}, {"link", "/etc/passwd", false, true}});
    EXPECT_EQ(BodyText(*ImportOdt(path)), "fine\n");
    EXPECT_FALSE(Korv::FileSystem::AccessFile(Korv::FileSystem::CombinePath(folder.Path(), u"../escape.txt"), 0));
}

TEST(OdfHostile, CancelAtTheFirstReportEmptiesTheDocument)
{
    // The argument makes the progress object cancel at its first report, hence the single recorded
    // value. The cancel arrives as an exception, and the document must then hold no text, no aux
    // bodies and no document information.
    FrameworkTests::CRecordingProgress progress(1);
    auto document = FrameworkTests::NewDocument();
    EXPECT_THROW(Quillex::CreateOdtFilter()->Import(document.Get(), FrameworkTests::Fixture("odf/sample.odt"), &progress,
                                                    nullptr),
                 Korv::CUserException);
    EXPECT_EQ(progress.reported.size(), 1u);
    EXPECT_EQ(BodyText(*document), "");
    EXPECT_EQ(document->GetBody()->GetAuxBodyCount(), 0);
    EXPECT_EQ(document->GetAttribute(u"Qlx.DocumentInfo.1"), nullptr);

    // Without a cancel the reports only grow, through paragraphs and rows.
    FrameworkTests::CRecordingProgress all;
    Import(*Quillex::CreateOdsFilter(), FrameworkTests::Fixture("odf/sheets.ods"), &all);
    // An empty or one-element list counts as sorted, so the size is checked first. Equal
    // neighbours pass too: the reports may stand still but not fall.
    ASSERT_GT(all.reported.size(), 4u);
    EXPECT_TRUE(std::is_sorted(all.reported.begin(), all.reported.end()));
}

TEST(OdfImport, NamesAndIdsContinueAcrossImportsAndTheInformationArchives)
{
    CTempFolder folder;
    const CUnicodeString path = WritePackage(folder, Content("<text:p><text:date>d</text:date></text:p>"));
    // Imports the same package afresh and returns the number that follows the 8-character prefix
    // of the element's object name. The second call must give a larger number, so the counter does
    // not restart with each document. Without element data both calls return -1 and the comparison
    // fails as well.
    const auto name = [&] {
        auto document = ImportOdt(path);
        auto* data = dynamic_cast<Odf::CElementData*>(
            document->GetObjectAttribute(Odf::elementDataAttributeName, document->GetStart().Get()));
        EXPECT_NE(data, nullptr);
        long long n = -1;
        if (data)
            data->ObjectName.Mid(8).Value(n);
        return n;
    };
    const long long first = name();
    EXPECT_GT(name(), first);

    // A round trip through the archive must bring back the filter name and the concrete class. The
    // registered class name is compared as an exact string, so a rename shows up here.
    Odf::CDocumentInfo info(u"OdsFilter");
    Korv::CPtr<Korv::IObject> back = TestSupport::LoadObject(TestSupport::StoreObject(&info));
    auto* loaded = dynamic_cast<Quillex::IDocumentInfo*>(back.Get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetFilterName(), u"OdsFilter");
    EXPECT_EQ(Korv::GetRegisteredClassName(*back), u"ZVK.Qlx.Odf.OdfInfo");
}

// Frames are ordered by y, then by x, with the unplaced one last: left (1, 2), right (3, 2), low
// (1, 5). A frame without draw:z-index gets its place in the source counted from 0: low 0, right
// 1, unplaced 3. The left frame keeps its own 7 but still uses up place 2.
TEST(OdfShapes, FramesOnASlideInReadingOrderWithZIndexes)
{
    const auto box = [](const char* x, const char* y, const char* text, const char* extra = "") {
        return std::string("<draw:frame svg:x='") + x + "' svg:y='" + y + "' " + extra + "><draw:text-box><text:p>" +
               text + "</text:p></draw:text-box></draw:frame>";
    };
    CTempFolder folder;
    auto document = ImportOdt(WritePackage(
        folder,
        Content("<draw:page>" + box("1cm", "5cm", "low") + box("3cm", "2cm", "right") +
                    box("1cm", "2cm", "left", "draw:z-index='7'") +
                    "<draw:frame><draw:text-box><text:p>unplaced</text:p></draw:text-box></draw:frame>" +
                    "<draw:rect svg:x='0cm' svg:y='0cm' presentation:style-name='pr' draw:style-name='gr'/></draw:page>",
                "", "office:presentation"),
        {}, "", "application/vnd.oasis.opendocument.presentation"));
    Text::IBlock* page = document->GetBody()->GetFirstChild();
    ASSERT_NE(page, nullptr);
    Text::IBlock* content = page->GetFirstChild();
    std::vector<std::string> order, zIndexes;
    for (Text::IBlock* shape : Children(content))
    {
        order.push_back(BlockText(shape));
        auto data = Korv::DynamicCast<Odf::CContainerElementData>(ElementDataOf(shape));
        zIndexes.push_back(data->Attributes.GetValueOrDefault(u"draw:z-index", u"").ToUtf8());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"left\n", "right\n", "low\n", "unplaced\n"}));
    EXPECT_EQ(zIndexes, (std::vector<std::string>{"7", "1", "0", "3"}));
    // The rectangle without text went to an aux body; its presentation style won.
    auto* info = dynamic_cast<Quillex::IDocumentInfo*>(document->GetAttribute(u"Qlx.DocumentInfo.1"));
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> kept;
    // Aux bodies are looked up by the block they belong to, here the slide's content block. The
    // rectangle lies two levels down in its aux body.
    info->GetBlockAuxBodies(content, kept);
    ASSERT_EQ(kept.GetSize(), 1);
    Text::IBlock* rect = kept[0]->GetFirstChild()->GetFirstChild();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetStyle()->GetName(), u"odf:presentation:pr");
}

// Unlike the rectangle on a slide, the frame makes no aux body: it becomes one U+FFFC between x
// and y, and position 1 is where its element data hangs. Frame writes one child, draw:image, and
// the data holds one piece of child XML.
TEST(OdfShapes, APictureFrameInAParagraphIsOneCharacter)
{
    CTempFolder folder;
    auto document = ImportOdt(WritePackage(folder, Content("<text:p>x" + Frame("Pictures/a.png") + "y</text:p>"),
                                           {{"Pictures/a.png", png}}));
    EXPECT_EQ(BodyText(*document), "x\uFFFCy\n");
    EXPECT_EQ(document->GetBody()->GetAuxBodyCount(), 0);
    Korv::CPtr<Text::ITextPosition> at = document->CreateMovedPosition(document->GetStart().Get(), 1);
    auto* data = dynamic_cast<Odf::CContainerElementData*>(document->GetObjectAttribute(Odf::elementDataAttributeName, at.Get()));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->ElementName, u"draw:frame");
    ASSERT_EQ(data->EpilogueChildrenXml.GetSize(), 1);
}
} // namespace
