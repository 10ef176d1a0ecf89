/*
 * Tests the image helpers: mapping paths and types, measuring pictures, turning metafiles into
 * bitmaps and copying files. The pictures are CFilePicture objects over fixture files; asked for a
 * type other than its own, such a picture hands itself to ConvertImage. Conversion also depends on
 * state that is not among its arguments: a CMetafileBudget or a cancel scope acts on it for as
 * long as that object lives, so the block structure of those tests matters. Most failure tests
 * also check that the output stayed empty.
 */
#include "general/imagetools.h"

#include "frameworktestsupport.h"
#include "general/progresscallbacks.h"
#include "textfiltertestsupport.h"

#include <korv/exception.h>
#include <korv/file.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace Quillex;
using FrameworkTests::Fixture;

std::string Utf8(const Korv::CUnicodeString& s) { return s.ToUtf8(); }

// A picture kept in a file, written out the way the format storages do: its own type copied
// unchanged, any other converted.
class CFilePicture : public IImageFetcher
{
public:
    // The type is a label and is not compared with the file's contents, so a test can present a
    // PNG as a WMF. Sizes left out are default measures, which stand for a picture that gives no
    // size.
    CFilePicture(int type, Korv::CUnicodeString path, Text::measure width = {}, Text::measure height = {})
        : m_type(type), m_path(std::move(path)), m_width(width), m_height(height)
    {
    }
    int GetImageType() override { return m_type; }
    Text::measure GetWidth() override { return m_width; }
    Text::measure GetHeight() override { return m_height; }
    void WriteImage(int type, Korv::CBaseFile* file) override
    {
        // Has to come before the comparison below: a picture labelled imageNone would otherwise
        // match its own type and be copied.
        if (type == imageNone)
            KORV_INTERNAL_ERROR();
        if (type != m_type)
            return ConvertImage(this, type, file);
        // Opened anew for each call, so one picture can be written repeatedly, and a missing file
        // shows only when the picture is written.
        Korv::CFile source(m_path, Korv::CFile::modeRead);
        CopyFileContents(source, *file);
    }

private:
    int m_type;
    Korv::CUnicodeString m_path;
    Text::measure m_width, m_height;
};

struct CFixturePicture
{
    const char* file;
    int type;
};
// Tests pick entries by index (0 PNG, 1 JPEG, 2 GIF, 3 WMF, 4 EMF), so the order must stay.
const CFixturePicture quadrantPictures[] = {
    {"images/quadrant.png", imagePng}, {"images/quadrant.jpg", imageJpeg}, {"images/quadrant.gif", imageGif},
    {"images/quadrant.wmf", imageWmf}, {"images/quadrant.emf", imageEmf},
};

// The default size is 64 x 32 pixels at 15 twips each. The bitmaps' own 65 x 33 pixels would come
// to 975 x 495 twips, so a size that was given can be told from one that was measured.
Korv::CPtr<CFilePicture> Picture(const CFixturePicture& p, Text::measure width = {Text::unitTwip, 960},
                                 Text::measure height = {Text::unitTwip, 480})
{
    return Korv::CPtr<CFilePicture>(new CFilePicture(p.type, Fixture(p.file), width, height));
}

TEST(ImageTypes, ExtensionsAndMediaTypes)
{
    const struct
    {
        // The match is exact: "b.JPG" and "b.tif" give 0, though "jpg" and "tiff" are known. A dot
        // in a folder name, as in "/a.d/b", does not start an extension.
        const char16_t* path;
        int type;
    } paths[] = {{u"/a/b.wmf", 1}, {u"b.emf", 2},  {u"b.png", 4},   {u"b.jpg", 6},   {u"b.jpeg", 6},
                 {u"b.tiff", 7},   {u"b.bmp", 8},  {u"b.gif", 5},   {u"b.JPG", 0},   {u"b.tif", 0},
                 {u"/a.d/b", 0},   {u"b.", 0}};
    for (const auto& p : paths)
        EXPECT_EQ(ImageTypeFromPath(p.path), p.type) << Utf8(p.path);
    EXPECT_EQ(FindImageExtension(u""), 0);
    // The result is an index and not a type: ".jpeg" is found at 5 while its type is 6, which it
    // shares with ".jpg". The dot is part of what is compared, so "jpeg" gives -1.
    EXPECT_EQ(FindImageExtension(u".jpeg"), 5);
    EXPECT_EQ(FindImageExtension(u"jpeg"), -1);

    const struct
    {
        int type;
        const char* extension;
        const char* mime;
    } types[] = {{1, ".wmf", "image/x-wmf"}, {2, ".emf", "image/x-emf"}, {3, "", "image/x-bmp"},
                 {4, ".png", "image/png"},   {5, ".gif", "image/gif"},   {6, ".jpg", "image/jpeg"},
                 {7, ".tiff", "image/tiff"}, {8, ".bmp", "image/x-bmp"}};
    for (const auto& t : types)
    {
        EXPECT_EQ(Utf8(ImageTypeToExtension(t.type)), t.extension) << t.type;
        EXPECT_EQ(Utf8(ImageTypeToMimeType(t.type)), t.mime) << t.type;
    }
    // Outside the types 1 to 8 the two functions differ: the extension lookup returns normally,
    // the media type raises the internal error.
    EXPECT_EQ(Utf8(ImageTypeToExtension(0)), "");
    EXPECT_EQ(Utf8(ImageTypeToExtension(9)), "");
    EXPECT_THROW(ImageTypeToMimeType(0), Korv::CInternalError);
    EXPECT_THROW(ImageTypeToMimeType(9), Korv::CInternalError);
}

TEST(ImageTools, WritingThePicturesOwnTypeCopiesItsBytes)
{
    for (const auto& p : quadrantPictures)
    {
        Korv::CMemoryFile out;
        Picture(p)->WriteImage(p.type, &out);
        EXPECT_EQ(out.ToString().Std(), FrameworkTests::ReadFile(Fixture(p.file)).Std()) << p.file;
    }
}

TEST(ImageTools, OnlyMetafilesConvertAndOnlyIntoBitmaps)
{
    // A real bitmap asked for as a DIB raises the user exception. The pairs in the second table, a
    // source of no type or a target other than imageDib, are errors of the caller and raise the
    // internal one.
    for (const auto& p : quadrantPictures)
        if (p.type != imageWmf && p.type != imageEmf)
        {
            Korv::CMemoryFile out;
            EXPECT_THROW(ConvertImage(Picture(p).Get(), imageDib, &out), Korv::CUserException) << p.file;
            EXPECT_EQ(out.Size(), 0);
        }
    const struct
    {
        int source, wanted;
    } wrong[] = {{imagePng, imageWmf}, {imagePng, imageEmf}, {imageNone, imageDib}, {imagePng, imageNone},
                 {imagePng, imagePng}, {imageWmf, imageWmf}, {imageWmf, imagePng}, {imageEmf, imageBmp}};
    for (const auto& w : wrong)
    {
        Korv::CMemoryFile out;
        // All pairs use the same WMF file and only the label changes, so the refusal is decided by
        // the types and not by the contents.
        CFixturePicture fixture{"images/quadrant.wmf", w.source};
        EXPECT_THROW(ConvertImage(Picture(fixture).Get(), w.wanted, &out), Korv::CInternalError)
            << w.source << " to " << w.wanted;
        EXPECT_EQ(out.Size(), 0);
    }
}

std::uint32_t Get32(const unsigned char* p)
{
    // Puts a little-endian value together byte by byte, so neither the alignment of p nor the
    // machine's byte order matters. The top byte is widened to unsigned first, because 0x80 or
    // more shifted by 24 does not fit in an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The quadrant is 64 x 32 pixels on screen (960 x 480 twips): the bitmap is twice that.
TEST(ImageTools, AWmfBecomesABottomUp32BitBitmapOfTwiceItsSize)
{
    Korv::CMemoryFile out;
    Picture(quadrantPictures[3])->WriteImage(imageDib, &out);
    const int width = 128, height = 64;
    // 40 bytes of header and 4 for each of 128 x 64 pixels make 32,808. The output starts with the
    // info header, without a file header, and rows of 4-byte pixels need no padding.
    ASSERT_EQ(out.Size(), 40 + 4 * width * height);
    const unsigned char* h = out.Data();
    EXPECT_EQ(Get32(h), 40u);
    EXPECT_EQ(static_cast<int>(Get32(h + 4)), width);
    // The height is positive, which in a DIB means that the bottom row is stored first.
    EXPECT_EQ(static_cast<int>(Get32(h + 8)), height);
    EXPECT_EQ(h[12] | (h[13] << 8), 1);  // planes
    EXPECT_EQ(h[14] | (h[15] << 8), 32); // bits per pixel
    EXPECT_EQ(Get32(h + 16), 0u);        // BI_RGB
    EXPECT_EQ(Get32(h + 20), 4u * width * height);
    for (int i = 24; i < 40; ++i)
        EXPECT_EQ(h[i], 0) << i;
    // Takes the row as stored, so row 0 is the bottom of the picture. For (8, 60) the offset is 40
    // + 4 * (60 * 128 + 8) = 30,792. The fourth byte of the pixel is left out of the average.
    auto grey = [&](int x, int storedRow) {
        const unsigned char* p = h + 40 + 4 * (storedRow * width + x);
        return (p[0] + p[1] + p[2]) / 3;
    };
    // The black quadrant is on top, so in the last rows stored.
    EXPECT_LT(grey(8, height - 4), 64);
    // One point in each remaining quadrant, a few pixels from the corner; the wide thresholds,
    // below 64 and above 192, allow for smoothing and rounding.
    EXPECT_GT(grey(width - 8, height - 4), 192);
    EXPECT_GT(grey(8, 4), 192);
    EXPECT_GT(grey(width - 8, 4), 192);
}

TEST(ImageTools, FailedRenderingsRaiseTheLastErrorAndWriteNothing)
{
    // Sizes are in the picture's shown units and the bitmap doubles them. A width of 8,193 is
    // refused though the height is 1, so the number of pixels is not the only limit, and
    // 0x7FFFFFFF cannot be doubled in an int, so it has to be caught before it wraps.
    const struct
    {
        const char* what;
        CFixturePicture picture;
        Text::measure width, height;
    } cases[] = {
        {"an enhanced metafile", quadrantPictures[4], {Text::unitTwip, 960}, {Text::unitTwip, 480}},
        {"a WMF the player refuses", {"images/quadrant.png", imageWmf}, {Text::unitTwip, 960}, {Text::unitTwip, 480}},
        {"no pixels", quadrantPictures[3], {Text::unitPixel, 0}, {Text::unitPixel, 10}},
        {"no size", quadrantPictures[3], {Text::unitTwip, 960}, {}},
        {"a size of no length", quadrantPictures[3], {Text::unitPercent, 50}, {Text::unitTwip, 480}},
        {"a side over the limit", quadrantPictures[3], {Text::unitPixel, 8193}, {Text::unitPixel, 1}},
        {"a size past int", quadrantPictures[3], {Text::unitPixel, 0x7FFFFFFF}, {Text::unitPixel, 1}},
    };
    for (const auto& c : cases)
    {
        Korv::CMemoryFile out;
        EXPECT_THROW(ConvertImage(Picture(c.picture, c.width, c.height).Get(), imageDib, &out),
                     Korv::CLastErrorException)
            << c.what;
        EXPECT_EQ(out.Size(), 0) << c.what;
    }
}

// Playing costs by the pixel: a picture shown large is drawn scaled down to the limit of one
// picture, its proportions kept.
TEST(ImageTools, MetafilesShownLargeAreDrawnWithinThePixelLimit)
{
    // 8000 x 4200 would double to 134,400,000 pixels; it comes down to 1998 x 1048, or 2,093,904,
    // with the sides still about 1.9 to 1. 1 x 100000 doubles to only 400,000 pixels and is left
    // alone. The loop only works out sizes; nothing is played in it.
    const struct
    {
        int width, height; // shown, in pixels
        int bitmapWidth, bitmapHeight;
    } cases[] = {
        {64, 32, 128, 64},           // twice the shown size
        {724, 724, 1448, 1448},      // just within the limit
        {1024, 1024, 1448, 1448},    // over it
        {3995, 3995, 1448, 1448},    // a picture shown at 3,995 pixels a side
        {8000, 4200, 1998, 1048},    // past the old 256 MiB refusal
        {1, 100000, 2, 200000},      // thin: within the limit as it is
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto picture = Picture(quadrantPictures[3], {Text::unitPixel, c.width}, {Text::unitPixel, c.height});
        const auto [width, height] = PlayedBitmapSize(picture.Get());
        EXPECT_EQ(width, c.bitmapWidth);
        EXPECT_EQ(height, c.bitmapHeight);
        // Widened before multiplying, so that a wrong, very large size fails the comparison and
        // does not overflow.
        EXPECT_LE(std::int64_t{width} * height, maxPlayedPixels);
    }
    Korv::CMemoryFile out;
    // One real conversion shows that the bitmap written has the size worked out above.
    ConvertImage(Picture(quadrantPictures[3], {Text::unitPixel, 3995}, {Text::unitPixel, 3995}).Get(), imageDib, &out);
    EXPECT_EQ(out.Size(), 40 + 4 * 1448 * 1448);
}

// One export's pictures share one budget: once it is spent a picture is not played (the writers
// keep the metafile), and outside the export nothing is counted.
TEST(ImageTools, AnExportsMetafilesShareOneBudget)
{
    auto large = Picture(quadrantPictures[3], {Text::unitPixel, 3995}, {Text::unitPixel, 3995});
    auto small = Picture(quadrantPictures[3], {Text::unitPixel, 64}, {Text::unitPixel, 32});
    // The number of full-size pictures that one budget holds, taken from the two limits so that
    // the loop follows them when they change.
    const int fits = static_cast<int>(maxExportPlayedPixels / maxPlayedPixels);
    {
        // Allows is called without an object, so it finds the budget through shared state that
        // this variable sets for the length of the block.
        const CMetafileBudget budget;
        for (int i = 0; i < fits; ++i)
        {
            EXPECT_TRUE(CMetafileBudget::Allows(large.Get())) << i;
            Korv::CMemoryFile out;
            ConvertImage(large.Get(), imageDib, &out);
        }
        EXPECT_FALSE(CMetafileBudget::Allows(large.Get()));
        // Even the small picture, 128 x 64 = 8,192 pixels when played, must be refused now.
        EXPECT_FALSE(CMetafileBudget::Allows(small.Get()));
        Korv::CMemoryFile out;
        // ConvertImage enforces the budget itself, so a caller that does not ask Allows first gets
        // the exception.
        EXPECT_THROW(ConvertImage(small.Get(), imageDib, &out), Korv::CLastErrorException);
        EXPECT_EQ(out.Size(), 0);
        {
            const CMetafileBudget inner; // another export inside this one counts on its own
            EXPECT_TRUE(CMetafileBudget::Allows(large.Get()));
        }
        // When the inner budget ends, the outer one applies again and is still spent: nesting
        // neither refills nor replaces it.
        EXPECT_FALSE(CMetafileBudget::Allows(small.Get()));
    }
    EXPECT_TRUE(CMetafileBudget::Allows(large.Get()));
    Korv::CMemoryFile out;
    ConvertImage(small.Get(), imageDib, &out);
    EXPECT_EQ(out.Size(), 40 + 4 * 128 * 64);
}

// A cancel asked while a metafile plays stops it: the user exception, nothing written.
TEST(ImageTools, ACancelStopsThePlayback)
{
    FrameworkTests::CRecordingProgress cancelled(1);
    // ConvertImage has no progress parameter; the scope is what brings the callback to the
    // playback. The callback is declared first, so it outlives the scope that points to it.
    const QlxUtils::CCancelScope scope(&cancelled);
    Korv::CMemoryFile out;
    EXPECT_THROW(ConvertImage(Picture(quadrantPictures[3]).Get(), imageDib, &out), Korv::CUserException);
    EXPECT_EQ(out.Size(), 0);
    // Shows that the callback really was asked, so the exception did not come from some earlier
    // refusal.
    EXPECT_FALSE(cancelled.reported.empty());
}

TEST(ImageTools, SizesInAUnitOrTheUserException)
{
    auto picture = Picture(quadrantPictures[0], {Text::unitPixel, 64}, {Text::unitPoint, 24});
    // 64 pixels at 15 twips are 960 twips, or 48 points at 20 twips each; 24 points are 480 twips.
    EXPECT_EQ(GetImageSize(picture.Get(), Text::unitTwip), std::make_pair(960, 480));
    EXPECT_EQ(GetImageSize(picture.Get(), Text::unitPoint), std::make_pair(48, 24));
    auto unsized = Picture(quadrantPictures[3], {}, {Text::unitPoint, 24});
    EXPECT_THROW(GetImageSize(unsized.Get(), Text::unitTwip), Korv::CUserException);
    // A relative size is not the same as a missing one: this PNG could be measured by its pixels,
    // yet a width in percent raises the exception.
    auto relative = Picture(quadrantPictures[0], {Text::unitPercent, 50}, {Text::unitPoint, 24});
    EXPECT_THROW(GetImageSize(relative.Get(), Text::unitTwip), Korv::CUserException);
}

// A side the picture does not give comes from the bitmap's pixels (65 x 33, 15 twips each), the
// other side's proportion kept; a metafile or a header that names no sides gives none.
TEST(ImageTools, UnsizedBitmapsMeasuredByTheirPixels)
{
    FrameworkTests::CTempFolder folder;
    // The explicit lengths, 16 here and 10 below, keep the zero bytes, at which a string made from
    // the bare literal would end. The PNG stops right after the name of its header chunk, before
    // the sides.
    folder.Write(u"short.png", Korv::CString(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    folder.Write(u"zero.gif", Korv::CString(std::string("GIF89a\0\0\x21\0", 10)));
    const struct
    {
        // 65 * 15 = 975 and 33 * 15 = 495. With one side given, the other follows the pixels: 990
        // * 65 / 33 = 1950, and 1950 * 33 / 65 = 990.
        const char* what;
        Korv::CPtr<CFilePicture> picture;
        std::pair<int, int> size; // {-1, -1}: the user exception
    } cases[] = {
        {"png", Picture(quadrantPictures[0], {}, {}), {975, 495}},
        {"jpeg", Picture(quadrantPictures[1], {}, {}), {975, 495}},
        {"gif", Picture(quadrantPictures[2], {}, {}), {975, 495}},
        {"height given", Picture(quadrantPictures[0], {}, {Text::unitTwip, 990}), {1950, 990}},
        {"width given", Picture(quadrantPictures[2], {Text::unitTwip, 1950}, {}), {1950, 990}},
        {"metafile", Picture(quadrantPictures[4], {}, {}), {-1, -1}},
        {"header cut short", new CFilePicture(imagePng, folder.File(u"short.png")), {-1, -1}},
        {"no width", new CFilePicture(imageGif, folder.File(u"zero.gif")), {-1, -1}},
        {"no file", new CFilePicture(imagePng, folder.File(u"missing.png")), {-1, -1}},
    };
    for (const auto& c : cases)
        if (c.size.first < 0)
            EXPECT_THROW(GetImageSize(c.picture.Get(), Text::unitTwip), Korv::CUserException) << c.what;
        else
            EXPECT_EQ(GetImageSize(c.picture.Get(), Text::unitTwip), c.size) << c.what;
}

// Records the size of every read and write.
class CCountingFile : public Korv::CMemoryFile
{
public:
    int Read(void* buffer, int count) override
    {
        // Stores what the read returned and not what was asked for, so short and empty reads show
        // up in the list.
        reads.push_back(Korv::CMemoryFile::Read(buffer, count));
        return reads.back();
    }
    void Write(const void* buffer, int count) override
    {
        writes.push_back(count);
        Korv::CMemoryFile::Write(buffer, count);
    }
    std::vector<int> reads, writes;
};

TEST(ImageTools, CopyingReadsInPiecesUntilAShortRead)
{
    // The copy works in pieces of 4,096 bytes and ends at the first read that gives less. 5,000
    // bytes take 4,096 and 904 and no further read, while an exact multiple needs one more read
    // that returns 0. An empty read must not lead to a write.
    const struct
    {
        int size;
        std::vector<int> reads, writes;
    } cases[] = {
        {0, {0}, {}},
        {100, {100}, {100}},
        {4096, {4096, 0}, {4096}},
        {8192, {4096, 4096, 0}, {4096, 4096}},
        {5000, {4096, 904}, {4096, 904}},
    };
    for (const auto& c : cases)
    {
        CCountingFile from, to;
        std::string bytes(static_cast<size_t>(c.size), '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7);
        // Calls the base class directly, so that filling the source leaves no entry in its lists.
        from.Korv::CMemoryFile::Write(bytes.data(), c.size);
        // Writing left the position at the end, and copying starts from the current position;
        // without the seek nothing would be copied.
        from.Seek(0, Korv::CBaseFile::begin);
        CopyFileContents(from, to);
        EXPECT_EQ(from.reads, c.reads) << c.size;
        EXPECT_EQ(to.writes, c.writes) << c.size;
        EXPECT_EQ(to.ToString().Std(), bytes) << c.size;
    }
    CCountingFile from, to; // from the current position on
    from.Korv::CMemoryFile::Write("abcdef", 6);
    from.Seek(2, Korv::CBaseFile::begin);
    CopyFileContents(from, to);
    EXPECT_EQ(to.ToString().Std(), "cdef");
}
} // namespace
