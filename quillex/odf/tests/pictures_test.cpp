// Pictures that OpenDocument readers do not all take: a Windows metafile is drawn and written as
// PNG; a metafile that cannot be drawn here (EMF) stays what it is, typed to match.
#include "odftestsupport.h"

#include <testsupport/bytes.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
using namespace OdfTests;

std::uint32_t BigEndian(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

TEST(OdfPictures, MetafilesBecomePngWhereTheyRender)
{
    // quadrant.* is 64 x 32 pixels: 960 x 480 twips on the page, drawn at twice the screen's size.
    struct
    {
        const char* fixture;
        const char* keyword;
        const char* entry;
        const char* mediaType;
    } const cases[] = {
        {"images/quadrant.wmf", "\\wmetafile8", "Pictures/0.png", "image/png"},
        {"images/quadrant.emf", "\\emfblip", "Pictures/0.emf", "image/x-emf"},
        {"images/quadrant.png", "\\pngblip", "Pictures/0.png", "image/png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        CTempFolder folder;
        const std::string bytes = ReadText(FrameworkTests::Fixture(c.fixture));
        const std::string rtf = std::string("{\\rtf1\\ansi\\pard a{\\pict") + c.keyword +
                                "\\picw64\\pich32\\picwgoal960\\pichgoal480 " + TestSupport::Hex(bytes) + "}\\par}";
        auto document = Import(*Filter(u"RtfFilter"), folder.Write(u"p.rtf", Korv::CString(rtf.c_str())));
        const CUnicodeString target = folder.File(u"out.odt");
        Filter(u"OdtFilter")->Export(document.Get(), target, nullptr, nullptr);

        const auto entries = ReadZip(target);
        const std::string picture = EntryData(entries, c.entry);
        EXPECT_NE(EntryData(entries, "content.xml").find(std::string("xlink:href=\"") + c.entry + "\""),
                  std::string::npos);
        EXPECT_NE(EntryData(entries, "META-INF/manifest.xml")
                      .find(std::string("manifest:full-path=\"") + c.entry + "\" manifest:media-type=\"" +
                            c.mediaType + "\""),
                  std::string::npos);
        if (std::string(c.keyword) == "\\wmetafile8")
        {
            ASSERT_GE(picture.size(), 24u);
            EXPECT_EQ(picture.substr(0, 8), "\x89PNG\r\n\x1a\n");
            EXPECT_EQ(BigEndian(picture, 16), 128u); // the header's width and height
            EXPECT_EQ(BigEndian(picture, 20), 64u);
        }
        else
            EXPECT_EQ(picture, bytes); // not drawn: written as it came
    }
}
} // namespace
