#include "base64coder.h"

#include <korv/exception.h>

#include <gtest/gtest.h>

using Korv::CMemoryFile;
using Korv::CString;

namespace
{
CString Encode(const CBase64Coder& coder, const std::string& bytes)
{
    CMemoryFile input(bytes.data(), static_cast<int>(bytes.size()));
    return coder.Encode(input);
}

// The decoded bytes, or "<invalid>" followed by what was written before the fault.
std::string Decode(const CBase64Coder& coder, const std::string& text)
{
    CMemoryFile output;
    bool ok = coder.Decode(text, output);
    return (ok ? "" : "<invalid>") + output.ToString().Std();
}

TEST(Base64, Rfc4648Vectors)
{
    const struct
    {
        const char* bytes;
        const char* text;
    } vectors[] = {{"", ""},
                   {"f", "Zg=="},
                   {"fo", "Zm8="},
                   {"foo", "Zm9v"},
                   {"foob", "Zm9vYg=="},
                   {"fooba", "Zm9vYmE="},
                   {"foobar", "Zm9vYmFy"}};
    CBase64Coder coder;
    for (const auto& v : vectors)
    {
        EXPECT_EQ(Encode(coder, v.bytes).Std(), v.text) << v.bytes;
        EXPECT_EQ(Decode(coder, v.text), v.bytes) << v.text;
    }
}

TEST(Base64, WithoutPadding)
{
    CBase64Coder coder(CBase64Coder::standardAlphabet, 0);
    EXPECT_EQ(Encode(coder, "f").Std(), "Zg");
    EXPECT_EQ(Encode(coder, "fo").Std(), "Zm8");
    EXPECT_EQ(Encode(coder, "foo").Std(), "Zm9v");
    EXPECT_EQ(Decode(coder, "Zm8"), "fo");
    EXPECT_EQ(Decode(coder, "Zm9vYg"), "foob");
    EXPECT_EQ(Decode(coder, "Zm9vY"), "<invalid>"); // 4k + 1
    EXPECT_EQ(Decode(coder, "Zg=="), "<invalid>");  // no padding in this alphabet
}

TEST(Base64, InvalidText)
{
    CBase64Coder coder;
    const struct
    {
        const char* text;
        const char* result;
    } cases[] = {
        {"Zm9vY", "<invalid>"},              // length 5
        {"Zm8", "<invalid>"},                // unpadded with a padding character set
        {"Zm=v", "<invalid>"},               // third is padding, fourth is not
        {"Zm9vYmFy!m9v", "<invalid>foobar"}, // earlier groups are written
        {"Zm9vYm*=", "<invalid>foo"},
        {"Zm9v\r\nYmFy", "<invalid>"}, // line breaks are not Base64
        {"====", "<invalid>"},
        {"Z===", "<invalid>"},
        {"Zm9v====", "<invalid>foo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(coder, c.text), c.result) << c.text;
}

TEST(Base64, AllByteValuesAndLargeInputRoundTrip)
{
    std::string bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += static_cast<char>((i * 7919) >> 3);
    CBase64Coder coder;
    CString text = Encode(coder, bytes);
    EXPECT_EQ(text.Length(), (100000 + 2) / 3 * 4);
    EXPECT_EQ(Decode(coder, text.Std()), bytes);
}

TEST(Base64, EncodesFromTheFilePosition)
{
    CMemoryFile input(static_cast<const void*>("xxfoobar"), 8);
    input.Seek(2, Korv::CBaseFile::begin);
    EXPECT_EQ(CBase64Coder().Encode(input).Std(), "Zm9vYmFy");
}

TEST(Base64, BrokenAlphabetsAreInternalErrors)
{
    std::string alphabet = CBase64Coder::standardAlphabet;
    EXPECT_THROW(CBase64Coder(alphabet.substr(1)), Korv::CInternalError);
    EXPECT_THROW(CBase64Coder("B" + alphabet.substr(1)), Korv::CInternalError);
    EXPECT_THROW(CBase64Coder(alphabet, '+'), Korv::CInternalError);
    // Another alphabet works as well: URL-safe Base64.
    std::string urlSafe = alphabet.substr(0, 62) + "-_";
    CBase64Coder coder(urlSafe, 0);
    EXPECT_EQ(Encode(coder, "\xFB\xFF").Std(), "-_8");
    EXPECT_EQ(Decode(coder, "-_8"), "\xFB\xFF");
}

TEST(Crc32, CheckValueAndPieces)
{
    unsigned crc = 0;
    Crc32Update(crc, "123456789", 9);
    EXPECT_EQ(crc, 0xCBF43926u);

    unsigned empty = 0;
    Crc32Update(empty, nullptr, 0);
    EXPECT_EQ(empty, 0u);

    std::string data;
    for (int i = 0; i < 1000; ++i)
        data += static_cast<char>(i * 31 + 7);
    unsigned whole = 0;
    Crc32Update(whole, data.data(), static_cast<unsigned>(data.size()));
    for (unsigned step : {1u, 3u, 7u, 64u, 999u})
    {
        unsigned pieces = 0;
        for (size_t at = 0; at < data.size(); at += step)
        {
            unsigned n = static_cast<unsigned>(std::min<size_t>(step, data.size() - at));
            Crc32Update(pieces, data.data() + at, n);
            Crc32Update(pieces, data.data(), 0); // an empty piece changes nothing
        }
        EXPECT_EQ(pieces, whole) << step;
    }
}
} // namespace
