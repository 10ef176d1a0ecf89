/*
 * Imports whole documents and checks the pictures that end up in their text: offset, image type,
 * size, kept source and decoded image. Pictures collects them from the imported document, and
 * Image and Data read one of them back for comparison. The last test feeds damaged groups through
 * Outcome, which turns a result or an exception into a short string.
 */
#include "rtfimporttest.h"

#include "rtf/rtfstorage.h"

#include <quillex/errors.h>

#include <text/attributeobjects.h>

#include <korv/exception.h>
#include <korv/file.h>

#include <gtest/gtest.h>

namespace
{
using RtfTest::CImportedDocument;

// The pictures of the document's text with their offsets, in order.
std::vector<std::pair<int, Korv::IObject*>> Pictures(const CImportedDocument& imported)
{
    // The pointers are plain ones and keep nothing alive, so they should be used while the
    // imported document still exists.
    std::vector<std::pair<int, Korv::IObject*>> found;
    Text::ITextDocument* document = imported.document.Get();
    const int length = static_cast<int>(document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).Length());
    // Each offset is asked for a picture in turn, so the result is ordered by offset, and the same
    // image placed twice would be listed twice.
    for (int offset = 0; offset < length; ++offset)
    {
        Korv::CPtr<Text::ITextPosition> at = document->CreateMovedPosition(document->GetStart().Get(), offset);
        if (Text::IPicture* picture = document->GetPicture(at.Get()))
            found.emplace_back(offset, picture->GetImage());
    }
    return found;
}

std::string Image(Korv::IObject* object, int type)
{
    auto* picture = dynamic_cast<Rtf::CPictureStorage*>(object);
    // A wrong object gives a text that no expected image equals, so the comparison fails with a
    // readable message and there is no null pointer to follow.
    if (!picture)
        return "<no picture storage>";
    Korv::CMemoryFile file;
    picture->WriteImage(type, &file);
    return file.ToString().Std();
}

// The source as kept in the storage, with its control words and hex digits still undecoded.
std::string Data(const Rtf::CPictureStorage* picture)
{
    return std::string(picture->data.begin(), picture->data.end());
}

TEST(RtfPictures, FixturePngComesBackByteForByte)
{
    CImportedDocument imported(RtfTest::ReadFixture("rtf/picture.rtf"));
    const auto pictures = Pictures(imported);
    // The size is asserted before the first element is used.
    ASSERT_EQ(pictures.size(), 1u);
    auto* picture = dynamic_cast<Rtf::CPictureStorage*>(pictures[0].second);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(pictures[0].first, 11); // after "A picture: "
    EXPECT_EQ(picture->GetImageType(), Quillex::imagePng);
    EXPECT_EQ(picture->GetWidth(), (Text::measure{5, 60}));
    EXPECT_EQ(picture->GetHeight(), (Text::measure{5, 40}));
    EXPECT_EQ(Image(picture, Quillex::imagePng), RtfTest::ReadFixture("rtf/dot.png"));
}

// The second number of a measure is the goal size after scaling: 2880 at 50 percent is 1440, while
// the height of 100 has no scale and stays. Without a goal size it is 0. The data column is
// everything between \pict and the closing brace, so the braces and the backslash taken by \bin3
// are part of it and do not end the group.
TEST(RtfPictures, TypeSizeScaleAndData)
{
    struct
    {
        const char* what;
        std::string rtf;
        int type;
        Text::measure width;
        Text::measure height;
        std::string data;
        std::string image;
    } cases[] = {
        {"raw binary data", "{\\rtf1 {\\pict\\jpegblip\\picwgoal10\\pichgoal20\\bin3 {}\\}}",
         Quillex::imageJpeg, {5, 10}, {5, 20}, "\\jpegblip\\picwgoal10\\pichgoal20\\bin3 {}\\", "{}\\"},
        {"scaled by percent", "{\\rtf1 {\\pict\\emfblip\\picwgoal2880\\pichgoal100\\picscalex50 4142}}", Quillex::imageEmf,
         {5, 1440}, {5, 100}, "\\emfblip\\picwgoal2880\\pichgoal100\\picscalex50 4142", "AB"},
        {"no goal size", "{\\rtf1 {\\pict\\wmetafile8 41}}", Quillex::imageWmf, {5, 0}, {5, 0}, "\\wmetafile8 41", "A"},
        {"a bitmap of another kind keeps no type", "{\\rtf1 {\\pict\\dibitmap1 41}}", 0, {5, 0}, {5, 0},
         "\\dibitmap1 41", ""},
    };
    for (const auto& c : cases)
    {
        CImportedDocument imported(c.rtf);
        const auto pictures = Pictures(imported);
        ASSERT_EQ(pictures.size(), 1u) << c.what;
        auto* picture = dynamic_cast<Rtf::CPictureStorage*>(pictures[0].second);
        ASSERT_NE(picture, nullptr) << c.what;
        EXPECT_EQ(picture->GetImageType(), c.type) << c.what;
        EXPECT_EQ(picture->GetWidth(), c.width) << c.what;
        EXPECT_EQ(picture->GetHeight(), c.height) << c.what;
        EXPECT_EQ(Data(picture), c.data) << c.what;
        // A picture without a type has no image to ask for; its kept source has already been
        // compared above.
        if (c.type != 0)
        {
            EXPECT_EQ(Image(picture, c.type), c.image) << c.what;
        }
    }
}

// The two groups give one picture in the text, not two. The \shppict version is the picture itself
// and the \nonshppict version hangs on it as the alternative, each with its own type and data.
TEST(RtfPictures, DualPictureCarriesItsAlternative)
{
    CImportedDocument imported(
        "{\\rtf1 a{\\*\\shppict{\\pict\\pngblip 41}}{\\nonshppict{\\pict\\wmetafile8 42}}b}");
    const auto pictures = Pictures(imported);
    ASSERT_EQ(pictures.size(), 1u);
    auto* dual = dynamic_cast<Rtf::CDualPictureStorage*>(pictures[0].second);
    ASSERT_NE(dual, nullptr);
    EXPECT_EQ(dual->GetImageType(), Quillex::imagePng);
    ASSERT_NE(dual->alternative, nullptr);
    EXPECT_EQ(dual->alternative->GetImageType(), Quillex::imageWmf);
    EXPECT_EQ(Image(dual->alternative.Get(), Quillex::imageWmf), "B");
}

// An alternative with no picture before it becomes an ordinary picture, and a shape's result adds
// neither its picture nor its text to the document.
TEST(RtfPictures, AloneAlternativeIsAPictureAndShapeResultsAreSkipped)
{
    CImportedDocument alone("{\\rtf1 {\\nonshppict{\\pict\\wmetafile8 42}}}");
    const auto pictures = Pictures(alone);
    ASSERT_EQ(pictures.size(), 1u);
    // A null from the cast shows that it is not a dual picture with an empty half.
    EXPECT_EQ(dynamic_cast<Rtf::CDualPictureStorage*>(pictures[0].second), nullptr);
    EXPECT_EQ(Image(pictures[0].second, Quillex::imageWmf), "B");

    // Inside a shape the result stays in the shape's kept source (shapes_test.cpp).
    CImportedDocument result("{\\rtf1 a{\\*\\shpinst}{\\shprslt{\\pict\\wmetafile8 42}x}b}");
    EXPECT_TRUE(Pictures(result).empty());
    // The x of the shape result is missing between a and b. Comparing the first two characters
    // leaves out whatever the document holds after them.
    EXPECT_EQ(result.Text().substr(0, 2), "ab");
}

// Damaged picture groups end the import with the damaged-file error or the end of the input,
// never an internal error.
std::string Outcome(const std::string& rtf)
{
    // The specific exceptions are caught first, since the first handler that fits is taken; any
    // other CException comes back as its description, which matches no expected outcome.
    try
    {
        CImportedDocument imported(rtf);
        return std::to_string(Pictures(imported).size()) + " pictures";
    }
    catch (const Korv::CCheckException& e)
    {
        return e.Is(Quillex::ERR_QLX_FILE_CORRUPT) ? "corrupt" : e.Describe();
    }
    catch (const Korv::CFileException& e)
    {
        return e.Kind() == Korv::CFileException::endOfFile ? "end of input" : e.Describe();
    }
    catch (const Korv::CException& e)
    {
        return e.Describe();
    }
}

// Lost ends are errors, but wrong nesting is tolerated: an alternative inside its own dual picture
// gives no picture, and a picture inside a picture leaves the outer one.
TEST(RtfPictures, DamagedPictureGroups)
{
    struct
    {
        const char* what;
        const char* rtf;
        const char* outcome;
    } cases[] = {
        {"binary data past the end", "{\\rtf1 {\\pict\\pngblip\\bin999 ab}}", "end of input"},
        {"an unclosed picture", "{\\rtf1 {\\pict\\pngblip 41", "end of input"},
        {"an alternative inside its dual picture", "{\\rtf1{\\shppict{\\nonshppict{\\pict 41}}}}", "0 pictures"},
        {"a picture inside a picture", "{\\rtf1 {\\pict\\pngblip 41{\\pict 42}}}", "1 pictures"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Outcome(c.rtf), c.outcome) << c.what;
}
} // namespace
