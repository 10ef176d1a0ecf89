// New pictures: image parts numbered in their folder, kept in their own type when they cannot
// become another, and left out with a warning when they cannot be written at all.
#include "exportertestsupport.h"

#include "docx/docxexporter.h"
#include "general/storage.h"
#include "oxml/package.h"

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/filesystem.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using FrameworkTests::CTempFolder;
using FrameworkTests::ReadFile;
using Korv::CUnicodeString;

// The loader receives the type next to the bytes, so a test can pair a type with content that does
// not fit it, such as five letters given as a bitmap.
struct CPictureSpec
{
    int type;
    std::string bytes;
};

// A 2 x 1 bitmap of 24 bits without file header: the 40-byte info header and one padded row.
std::string Dib()
{
    // The header starts as zeros and only the low byte of each little-endian field is set: header
    // size 40, width 2, height 1, one plane, 24 bits. Two pixels take 2 * 3 = 6 bytes, and rows
    // are padded to a multiple of four, hence the 8 bytes of pixels and 48 in all.
    std::string dib(40, '\0');
    dib[0] = 40;
    dib[4] = 2;
    dib[8] = 1;
    dib[12] = 1;
    dib[14] = 24;
    return dib + std::string(8, '\x7F');
}

// One paragraph with a picture character for each entry, each 200 x 100 points.
struct CPictureDocument
{
    explicit CPictureDocument(const std::vector<CPictureSpec>& pictures)
    {
        Text::IBody* body = document->GetBody();
        body->RemoveAllChildren();
        auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
        body->AppendChild(paragraph.Get());
        // A picture takes up one character of the paragraph, so offset i is the end of the
        // pictures inserted so far and the order of the specs is kept.
        for (size_t i = 0; i < pictures.size(); ++i)
        {
            const CTempFolder source;
            const CUnicodeString path = source.Write(u"picture", Korv::CString(pictures[i].bytes));
            Korv::CPtr<Quillex::CImageStorage> image(new Quillex::CImageStorage());
            image->LoadFromFile(pictures[i].type, path);
            // The size is set here because these bytes hold no usable one; the first test expects
            // it back as width:200pt;height:100pt.
            image->width = {Text::unitPoint, 200};
            image->height = {Text::unitPoint, 100};
            auto at = document->CreatePosition(paragraph.Get(), static_cast<int>(i));
            document->InsertPicture(at.Get())->SetImage(image.Get());
        }
    }
    // Initialized before the constructor's body runs, which already fills it.
    Korv::CPtr<Text::ITextDocument> document = FrameworkTests::NewDocument();
};

DocxTests::CWrittenPackage Export(const CPictureDocument& source, const CTempFolder& folder)
{
    return DocxTests::ExportToFolder(source.document.Get(), folder);
}

TEST(DocxImageExporter, PicturesBecomeNumberedPartsShownByVml)
{
    const CTempFolder folder;
    // Numbers run separately for each extension: three PNGs take 0 to 2, and the JPEG starts again
    // at image0.jpg.
    const auto written = Export(CPictureDocument({{Quillex::imagePng, "png0"}, {Quillex::imagePng, "png1"},
                                              {Quillex::imagePng, "png2"}, {Quillex::imageJpeg, "jpeg"}}),
                            folder);
    EXPECT_EQ(written.Part(u"word/media/image0.png"), "png0");
    EXPECT_EQ(written.Part(u"word/media/image1.png"), "png1");
    EXPECT_EQ(written.Part(u"word/media/image2.png"), "png2");
    EXPECT_EQ(written.Part(u"word/media/image0.jpg"), "jpeg") << "the lowest free name of its type";
    const std::string main = written.Part(u"word/document.xml");
    EXPECT_NE(main.find("<w:r><w:pict><v:shape"), std::string::npos) << main;
    EXPECT_NE(main.find("style=\"width:200pt;height:100pt\"><v:imagedata"), std::string::npos) << main;
    // The closing w:p straight after the shape shows that this is the last picture, the JPEG. Its
    // id must turn up again in the relationships below, since the id alone ties the shape to its
    // part.
    EXPECT_NE(main.find("r:id=\"rId6\"/></v:shape></w:pict></w:r></w:p>"), std::string::npos) << main;
    const std::string relationships = written.Part(u"word/_rels/document.xml.rels");
    EXPECT_NE(relationships.find("Id=\"rId6\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                 "relationships/image\" Target=\"media/image0.jpg\""),
              std::string::npos)
        << relationships;
    const std::string types = written.Part(u"[Content_Types].xml");
    EXPECT_NE(types.find("image/jpeg"), std::string::npos) << types;
}

TEST(DocxImageExporter, BitmapsAndTiffKeepTheirOwnType)
{
    const CTempFolder folder;
    // The length is passed because the TIFF bytes contain a zero, at which a plain literal would
    // end after three characters.
    const auto written = Export(CPictureDocument({{Quillex::imageDib, Dib()}, {Quillex::imageTiff, std::string("II*\0tiff", 8)}}), folder);
    const std::string bmp = written.Part(u"word/media/image0.bmp");
    // 14 bytes of file header and the 48 of the bitmap make 62. This stops the test on a mismatch,
    // as the checks below index into the bytes.
    ASSERT_EQ(bmp.size(), 14 + Dib().size());
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // The size field is little-endian, and 62 fits into its lowest byte.
    EXPECT_EQ(static_cast<unsigned char>(bmp[2]), 14 + Dib().size()) << "the file size";
    EXPECT_EQ(static_cast<unsigned char>(bmp[10]), 54) << "the pixels follow both headers";
    EXPECT_EQ(bmp.substr(14), Dib());
    EXPECT_EQ(written.Part(u"word/media/image0.tiff"), std::string("II*\0tiff", 8));
}

TEST(DocxImageExporter, PicturesThatCannotBeWrittenAreLeftOutWithAWarning)
{
    std::vector<std::string> warnings;
    // The hook writes to a local vector, so the previous hook must be back before the test ends.
    // Building the document happens under the hook too, so a warning given while loading would
    // also be counted.
    const Korv::WarningHook previous =
        Korv::SetWarningHook([&](const Korv::CException& e) { warnings.push_back(e.GetMessageText().ToUtf8()); });
    const CTempFolder folder;
    // "short" has 5 bytes, fewer than the 40 of an info header, so no bitmap file can be made from
    // it.
    const auto written = Export(CPictureDocument({{Quillex::imageDib, "short"}, {Quillex::imagePng, "png"}}), folder);
    Korv::SetWarningHook(previous);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(written.Part(u"word/media/image0.png"), "png") << "the broken bitmap took no number";
    EXPECT_EQ(written.Part(u"word/media/image0.bmp"), "(missing)");
}
} // namespace
