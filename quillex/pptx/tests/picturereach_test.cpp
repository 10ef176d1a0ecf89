// Pictures read from an HTML page (a file beside it) and from a slide reach the other formats'
// writers: each output, imported again, holds as many pictures as the source, with the same
// bytes; LibreOffice, where installed, finds them too.
#include "pptxtestsupport.h"

#include "docxtestsupport.h"
#include "general/imagefetcher.h"
#include "htmlfilter/htmlfilter.h"
#include "htmlonlibxml/htmlonlibxmlfilter.h"

#include <quillex/filters.h>
#include <testsupport/command.h>
#include <text/attributeobjects.h>

#include <korv/file.h>

#include <gtest/gtest.h>

namespace
{
using namespace PptxTests;

// The picture of picture.pptx: the bytes an HTML page shows beside itself.
std::string FixturePng()
{
    // Entries are looked up by their full name inside the zip, and a missing one gives an empty
    // string. The first test rejects that at once, since an empty string is also what PicturePngs
    // reports for a picture without PNG.
    const auto entries = DocxTests::ZipEntries(FrameworkTests::Fixture("pptx/picture.pptx"), false);
    const auto found = entries.find("ppt/media/image1.png");
    return found == entries.end() ? std::string() : found->second;
}

// The PNG bytes of every picture in the document's text, in order; "" for one without PNG.
std::vector<std::string> PicturePngs(Text::ITextDocument& document)
{
    std::vector<std::string> found;
    const int length =
        static_cast<int>(document.GetText(document.GetStart().Get(), document.GetEnd().Get(), 0).Length());
    // Each text offset is tried in turn, always measured from the start of the document, which is
    // what puts the results in text order.
    for (int offset = 0; offset < length; ++offset)
    {
        Korv::CPtr<Text::ITextPosition> at = document.CreateMovedPosition(document.GetStart().Get(), offset);
        Text::IPicture* picture = document.GetPicture(at.Get());
        if (!picture)
            continue;
        // The cast gives null for an image that can't hand out its bytes. Such a picture is still
        // added below, as an empty string, so the size of the result is the number of pictures
        // whatever their kind.
        auto* fetcher = dynamic_cast<Quillex::IImageFetcher*>(picture->GetImage());
        std::string bytes;
        if (fetcher && fetcher->GetImageType() == Quillex::imagePng)
        {
            Korv::CMemoryFile file;
            fetcher->WriteImage(Quillex::imagePng, &file);
            bytes = file.ToString().Std();
        }
        found.push_back(bytes);
    }
    return found;
}

// An unknown name throws with the name in the message, so the caller never gets a null filter to
// dereference and the test fails with a clear cause.
Quillex::ITextFormatFilter& Filter(Quillex::IQuillex& entry, const char* name)
{
    Quillex::ITextFormatFilter* filter = entry.GetTextFormatFilters()->FindFilter(CUnicodeString::FromUtf8(name));
    if (!filter)
        throw std::runtime_error(std::string("no filter ") + name);
    return *filter;
}

// Three sources go through four writers, giving twelve files. Each is read back by the filter that
// wrote it, and later all twelve are converted in one LibreOffice run.
TEST(PictureReach, HtmlAndSlidePicturesReachTheWordWriters)
{
    const std::string png = FixturePng();
    ASSERT_FALSE(png.empty());
    CTempFolder folder;
    DocxTests::WriteFile(folder, u"pic.png", png);
    // The page sits in the same folder as pic.png so that the relative source resolves. It shows
    // the picture twice, once inside a sentence with a size and once alone without one, hence the
    // count of 2 for both HTML readers.
    const CUnicodeString page = DocxTests::WriteFile(
        folder, u"page.html",
        "<html><body><p>Before <img src=\"pic.png\" width=\"16\" height=\"8\"> after.</p>"
        "<p><img src=\"pic.png\"></p></body></html>");

    struct CSource
    {
        const char* name;
        CUnicodeString path;
        Korv::CPtr<Quillex::ITextFormatFilter> (*filter)();
        size_t pictures;
    };
    const CSource sources[] = {
        {"html", page, &Quillex::CreateHtmlFilter, 2},
        {"html libxml2", page, &Quillex::CreateHtmlOnLibxmlFilter, 2},
        {"pptx", FrameworkTests::Fixture("pptx/picture.pptx"), &Quillex::CreatePptxFilter, 1},
    };
    const char* const writers[] = {"WordDocXFilter", "RtfFilter", "WordDocFilter", "OdtFilter"};
    auto entry = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    ASSERT_TRUE(entry);
    std::string outputs;
    // Numbers the files from 1. The LibreOffice check counts again in the same nested order, so
    // both pairs of loops have to stay alike.
    int n = 0;
    for (const CSource& source : sources)
    {
        SCOPED_TRACE(source.name);
        auto document = Import(*source.filter(), source.path);
        // Checks the reader before any writer runs, so a picture lost on import is not blamed on
        // an export. One comparison covers both the number of pictures and their bytes.
        ASSERT_EQ(PicturePngs(*document), std::vector<std::string>(source.pictures, png));
        for (const char* writer : writers)
        {
            SCOPED_TRACE(writer);
            Quillex::ITextFormatFilter& filter = Filter(*entry, writer);
            // The number keeps the stems apart, which the extension alone would not do after
            // conversion: LibreOffice names its result after the stem, so out1 becomes out1.fodt.
            const CUnicodeString out =
                folder.File(u"out" + Korv::UnicodeStr(++n) + u"." + filter.GetDefaultExtension());
            filter.Export(document.Get(), out, nullptr, nullptr);
            auto back = Import(filter, out);
            EXPECT_EQ(PicturePngs(*back), std::vector<std::string>(source.pictures, png));
            outputs += " '" + out.ToUtf8() + "'";
        }
    }

    // The presentation's own writer keeps the picture shape from its package.
    auto slides = ImportPptx(FrameworkTests::Fixture("pptx/picture.pptx"));
    const CUnicodeString pptx = folder.File(u"again.pptx");
    Quillex::CreatePptxFilter()->Export(slides.Get(), pptx, nullptr, nullptr);
    EXPECT_EQ(PicturePngs(*ImportPptx(pptx)), std::vector<std::string>(1, png));

    // Skipping leaves the test at this point, so the checks that need no LibreOffice have to come
    // before it.
    if (!TestSupport::CanRun("soffice --version"))
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: its reading of the outputs is not checked";
    int status = 0;
    const std::string office = folder.File(u"office").ToUtf8();
    // A profile inside the temporary folder keeps the run apart from the user's own settings.
    // After 300 seconds timeout ends the program with a nonzero status, and the log, which
    // includes the error stream, is shown by the assertion.
    const std::string log = TestSupport::RunCommand("cd '" + folder.Path().ToUtf8() +
                                                        "' && timeout 300 soffice -env:UserInstallation=file://" +
                                                        office + "/profile --headless --convert-to fodt --outdir '" +
                                                        office + "'" + outputs + " 2>&1",
                                                    status);
    ASSERT_EQ(status, 0) << log;
    // Restarts the numbering: html has files 1 to 4, html libxml2 5 to 8 and pptx 9 to 12.
    n = 0;
    for (const CSource& source : sources)
        for (const char* writer : writers)
        {
            SCOPED_TRACE(std::string(source.name) + " -> " + writer);
            const std::string flat = folder.File(u"office/out" + Korv::UnicodeStr(++n) + u".fodt").ToUtf8();
            int read = 0;
            // The flat format is a single XML file, so pictures can be counted as text. With -o
            // grep prints a line per match, which counts two pictures on one line as two; a file
            // that was not produced gives 0 and fails the comparison.
            const std::string count = TestSupport::RunCommand("grep -o '<draw:image' '" + flat + "' | wc -l", read);
            EXPECT_EQ(std::stoul(count), source.pictures);
        }
}
// A picture the slide cannot find, or that lies outside the package, is passed over: the slide's
// text is read as before and nothing outside the package is opened.
TEST(PictureReach, SlidePicturesOutsideThePackageArePassedOver)
{
    CTempFolder folder;
    // A real PNG, so that opening it by mistake would show up as a picture in the document.
    folder.Write(u"outside.png", Korv::CString(FixturePng()));
    const auto pic = [](int id, const std::string& rel) {
        return "<p:pic><p:nvPicPr><p:cNvPr id='" + std::to_string(id) + "' name='p'/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
               "<p:blipFill><a:blip r:embed='" + rel + "'/></p:blipFill><p:spPr/></p:pic>";
    };
    // The five references fail in different ways: rId9 has no record, rId2 climbs above the
    // package root, rId3 names an absent part, rId4 points to a file outside, and rId1 leads to
    // the slide's layout, not an image.
    CParts parts = Presentation({Shape(2, "Kept text") + pic(3, "rId9") + pic(4, "rId2") + pic(5, "rId3") + pic(6, "rId4") +
                                 pic(7, "rId1")});
    parts["ppt/slides/_rels/slide1.xml.rels"] =
        Rels({{"slideLayout", "../slideLayouts/slideLayout1.xml"},
              {"image", "../../../outside.png"},
              {"image", "../media/missing.png"},
              {"image", "file:///etc/passwd"}});
    // The last reference's record is external.
    std::string& rels = parts["ppt/slides/_rels/slide1.xml.rels"];
    // The last "/>" closes the last record, because the end tag of the list does not contain that
    // sequence. The attribute therefore lands on the file reference.
    rels.insert(rels.rfind("/>"), " TargetMode='External'");
    auto document = ImportPptx(WritePackage(folder, parts));
    // PicturePngs also lists pictures without PNG bytes, so an empty result means that no picture
    // of any kind was made.
    EXPECT_TRUE(PicturePngs(*document).empty());
    EXPECT_NE(BlockText(document->GetBody()).find("Kept text"), std::string::npos);
}
} // namespace
