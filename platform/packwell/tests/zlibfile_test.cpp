#include "testsupport.h"

#include <packwell/zlibfile.h>

#include <korv/archive.h>

#include <gtest/gtest.h>

#include <zlib.h>

using namespace PackwellTest;
using Korv::CFileException;
using Korv::CMemoryFile;
using Zlib::CZlibFile;

namespace
{
std::string Compress(const std::string& data)
{
    CMemoryFile image;
    {
        CZlibFile zlib(&image, CZlibFile::write);
        zlib.Write(data.data(), static_cast<int>(data.size()));
        zlib.Close();
    }
    return image.ToString().Std();
}

// Inflates the whole stream through a CZlibFile, in reads of an awkward size.
std::string Inflate(const std::string& stream, std::int64_t cap = Zlib::Limits::maxInflateSize)
{
    CMemoryFile image(stream.data(), static_cast<int>(stream.size()));
    CZlibFile zlib(&image, CZlibFile::read, 4096, cap);
    std::string out;
    char buffer[3001];
    while (int n = zlib.Read(buffer, sizeof buffer))
        out.append(buffer, static_cast<size_t>(n));
    return out;
}

std::string MixedBytes(size_t size)
{
    std::string out;
    while (out.size() < size)
        out += TextBytes(70000) + NoiseBytes(30000, static_cast<unsigned>(out.size()));
    out.resize(size);
    return out;
}
} // namespace

TEST(ZlibFile, RoundTripOfFiveMegabytes)
{
    const std::string data = MixedBytes(5 * 1000 * 1000);
    CMemoryFile image;
    image.SetFileName(u"image");
    {
        CZlibFile zlib(&image, CZlibFile::write);
        // Pieces of many sizes, some larger than the buffer.
        size_t at = 0;
        for (int piece = 1; at < data.size(); piece = piece * 7 % 100003 + 1)
        {
            const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(piece), data.size() - at));
            zlib.Write(data.data() + at, n);
            at += static_cast<size_t>(n);
        }
        EXPECT_EQ(zlib.GetPosition(), static_cast<std::int64_t>(data.size()));
    } // the destructor finishes the stream
    const std::string stream = image.ToString().Std();
    ASSERT_LT(stream.size(), data.size());

    // Any zlib reader takes it: the framing is RFC 1950.
    std::string check(data.size(), '\0');
    uLongf checkLength = static_cast<uLongf>(check.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(check.data()), &checkLength,
                         reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size())),
              Z_OK);
    EXPECT_EQ(checkLength, data.size());
    EXPECT_TRUE(check == data);

    CMemoryFile source(stream.data(), static_cast<int>(stream.size()));
    CZlibFile zlib(&source, CZlibFile::read);
    EXPECT_EQ(zlib.GetLength(), -1);
    std::string back;
    char buffer[3001];
    while (int n = zlib.Read(buffer, sizeof buffer))
        back.append(buffer, static_cast<size_t>(n));
    EXPECT_TRUE(back == data);
    EXPECT_TRUE(zlib.IsEndOfFile());
    EXPECT_EQ(zlib.Read(buffer, sizeof buffer), 0); // past the end: short reads, no error
    EXPECT_EQ(zlib.GetLength(), static_cast<std::int64_t>(data.size()));
}

TEST(ZlibFile, ArchiveOverZlibFileInBothDirections)
{
    CMemoryFile image;
    {
        CZlibFile zlib(&image, CZlibFile::write);
        Korv::CArchive archive(&zlib, Korv::CArchive::store);
        archive << std::int32_t{12014} << Korv::CUnicodeString(u"payload") << 2.5;
        const std::string big = TextBytes(20000);
        archive.Write(big.data(), static_cast<int>(big.size()));
    } // archive first, then the zlib file: the order that completes the stream

    CMemoryFile source(image.Data(), image.Size());
    CZlibFile zlib(&source, CZlibFile::read);
    {
        Korv::CArchive archive(&zlib, Korv::CArchive::load);
        std::int32_t version = 0;
        Korv::CUnicodeString text;
        double value = 0;
        archive >> version >> text >> value;
        EXPECT_EQ(version, 12014);
        EXPECT_EQ(text, u"payload");
        EXPECT_EQ(value, 2.5);
        // Closing gives back what the archive buffered but did not use.
        archive.Close();
    }
    EXPECT_EQ(zlib.GetPosition(), 4 + 1 + 14 + 8);
    std::string rest(20000, '\0');
    EXPECT_EQ(zlib.Read(rest.data(), 20000), 20000);
    EXPECT_TRUE(rest == TextBytes(20000));
}

TEST(ZlibFile, SeeksThatAStreamAllows)
{
    const std::string data = TextBytes(300000);
    const std::string stream = Compress(data);
    CMemoryFile source(stream.data(), static_cast<int>(stream.size()));
    CZlibFile zlib(&source, CZlibFile::read);
    char buffer[100];
    EXPECT_EQ(zlib.Seek(150000, CZlibFile::begin), 150000); // forward: inflated and dropped
    ASSERT_EQ(zlib.Read(buffer, 100), 100);
    EXPECT_EQ(std::string(buffer, 100), data.substr(150000, 100));
    EXPECT_EQ(zlib.Seek(-4000, CZlibFile::current), 146100); // back over what was just read
    ASSERT_EQ(zlib.Read(buffer, 100), 100);
    EXPECT_EQ(std::string(buffer, 100), data.substr(146100, 100));
    EXPECT_THROW(zlib.Seek(0, CZlibFile::begin), CFileException);      // too far back for a stream
    EXPECT_THROW(zlib.Seek(400000, CZlibFile::begin), CFileException); // past the end

    CMemoryFile sink;
    CZlibFile writer(&sink, CZlibFile::write);
    writer.Write("abc", 3);
    EXPECT_EQ(writer.Seek(0, CZlibFile::end), 3);
    EXPECT_THROW(writer.Seek(0, CZlibFile::begin), CFileException);
}

TEST(ZlibFile, DamagedStreamRaisesTheFileError)
{
    const std::string good = Compress(TextBytes(200000));
    std::string flipped = good;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
    std::string badChecksum = good;
    badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);
    const struct
    {
        const char* what;
        std::string stream;
    } cases[] = {
        {"a flipped byte", flipped},
        {"a wrong checksum", badChecksum},
        {"a truncated stream", good.substr(0, good.size() / 3)},
        {"a stream without its last bytes", good.substr(0, good.size() - 2)},
        {"no zlib header", std::string("not compressed at all")},
        {"raw deflate without the zlib framing", good.substr(2)},
        {"nothing", std::string()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        try
        {
            Inflate(c.stream);
            ADD_FAILURE() << "no error";
        }
        catch (const CFileException& e)
        {
            EXPECT_EQ(e.Kind(), CFileException::invalidFile);
        }
    }
}

TEST(ZlibFile, InflateCap)
{
    const std::string stream = Compress(std::string(1 << 20, 'x'));
    EXPECT_EQ(Inflate(stream, 1 << 20).size(), size_t{1} << 20); // exactly at the cap
    EXPECT_THROW(Inflate(stream, (1 << 20) - 1), CFileException);
    EXPECT_THROW(Inflate(stream, 64 * 1024), CFileException);

    // A cap lowered below what has already been inflated stops the stream; it never widens it.
    CMemoryFile source(stream.data(), static_cast<int>(stream.size()));
    CZlibFile zlib(&source, CZlibFile::read);
    std::string buffer(100000, '\0');
    ASSERT_EQ(zlib.Read(buffer.data(), 100000), 100000);
    zlib.SetMaxInflateSize(1000);
    EXPECT_THROW(zlib.Read(buffer.data(), 100000), CFileException);
}
