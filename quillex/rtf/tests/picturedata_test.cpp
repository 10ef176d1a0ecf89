/*
 * Checks that the source text of a \pict group decodes to the image bytes it stands for, both
 * through a picture storage and by calling the decoder directly. Good input is compared byte for
 * byte, and bad \bin lengths must raise a check.
 */
#include "rtftestsupport.h"

#include "rtf/rtfpicturereader.h"
#include "rtf/rtfstorage.h"

#include <korv/file.h>

#include <gtest/gtest.h>

namespace
{
Korv::CArray<std::uint8_t> Bytes(const std::string& s)
{
    Korv::CArray<std::uint8_t> out;
    for (char c : s)
        out.Add(static_cast<std::uint8_t>(c));
    return out;
}

std::string Decoded(const std::string& source)
{
    Korv::CMemoryFile file;
    Rtf::DecodePictureData(Bytes(source), &file);
    return file.ToString().Std();
}

TEST(RtfPictureData, PandocPictureDecodesToItsPng)
{
    std::string rtf = RtfTest::ReadFixture("rtf/picture.rtf");
    // The picture's source is what lies between the six characters of {\pict and the next closing
    // brace. This relies on the fixture having no group inside its picture.
    std::size_t start = rtf.find("{\\pict");
    ASSERT_NE(start, std::string::npos);
    start += 6;
    std::size_t end = rtf.find('}', start);
    Korv::CPtr<Rtf::CPictureStorage> picture(new Rtf::CPictureStorage);
    picture->data = Bytes(rtf.substr(start, end - start));
    picture->imageType = Quillex::imagePng;
    Korv::CMemoryFile file;
    picture->WriteImage(Quillex::imagePng, &file);
    EXPECT_EQ(file.ToString().Std(), RtfTest::ReadFixture("rtf/dot.png"));
}

TEST(RtfPictureData, HexAndBinaryData)
{
    // Digits count only as data: the 3 of \picw3 and the skipped 0123 add nothing. A lone last
    // digit is dropped, so 414 gives A.
    struct
    {
        const char* what;
        std::string source;
        std::string bytes;
    } cases[] = {
        {"control words and a skipped group", "\\pngblip\\picw3{\\*\\blipuid 0123}4142", "AB"},
        {"a pair split across lines", "4\r\n1 42\n", "AB"},
        {"odd digit at the end", "414", "A"},
        {"upper and lower case", "4a4B", "JK"},
        {"a space inside a pair", "4 1", "A"},
        {"other characters are skipped", "4x1;g42", "AB"},
        {"raw bytes", std::string("41\\bin4 {\\}\0", 12) + "42", std::string("A{\\}\0B", 6)},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decoded(c.source), c.bytes) << c.what;
}

// The parser takes a missing or negative \bin length as no data, but here both are damage, like a
// zero or a length past the end.
TEST(RtfPictureData, BadBinaryLengthsAreDamage)
{
    for (const char* source : {"\\bin", "\\bin0 ", "\\bin-3 abc", "\\bin5 abc", "41\\bin2147483647 x"})
        EXPECT_TRUE(RtfTest::RaisesCheck([&] { Decoded(source); })) << source;
}
} // namespace
