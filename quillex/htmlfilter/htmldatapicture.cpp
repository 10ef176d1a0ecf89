/*
 * Turns a data: URL into picture bytes and carries such pictures through archives and out to
 * files. DecodeDataPicture does the decoding in a fixed order: the header gives the type and the
 * encoding, percent escapes are undone first and base64 second, and the leading bytes must then
 * fit the type. A step that fails returns a picture whose type is still 0, which is why the type
 * is set last. StoreDataPicture and LoadDataPicture share one layout and have to be changed
 * together.
 */
#include "htmlfilter/htmldatapicture.h"

#include "general/imagefetcher.h"
#include "general/imagetools.h"

#include <korv/archive.h>
#include <korv/exception.h>
#include <korv/file.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace Html
{
namespace
{
struct CMediaType
{
    // Compared whole with the folded header in ReadMediaType, so a name with an upper-case letter
    // or a space would never match.
    std::u16string_view name;
    int type;
};

// The media types pages give their pictures, lower case.
constexpr CMediaType mediaTypes[] = {
    {u"image/png", Quillex::imagePng},        {u"image/gif", Quillex::imageGif},
    {u"image/jpeg", Quillex::imageJpeg},      {u"image/jpg", Quillex::imageJpeg},
    {u"image/pjpeg", Quillex::imageJpeg},     {u"image/bmp", Quillex::imageBmp},
    {u"image/x-bmp", Quillex::imageBmp},      {u"image/x-ms-bmp", Quillex::imageBmp},
    {u"image/tiff", Quillex::imageTiff},      {u"image/x-wmf", Quillex::imageWmf},
    {u"image/wmf", Quillex::imageWmf},        {u"image/x-emf", Quillex::imageEmf},
    {u"image/emf", Quillex::imageEmf},
};

bool IsAsciiSpace(char16_t c)
{
    // U+00A0 is not among these, so in a header it stays and spoils the match, and in a body
    // PercentDecode refuses it.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

char16_t LowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// -1 stands for a character that is no hex digit, which keeps it apart from '0'. 'F' is folded to
// 'f' and gives 15.
int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    c = LowerAscii(c);
    return c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
}

// The media type and whether it ends with ";base64", from the text between "data:" and ",".
int ReadMediaType(std::u16string_view header, bool& base64)
{
    std::u16string lower;
    for (char16_t c : header)
        if (!IsAsciiSpace(c))
            lower += LowerAscii(c);
    // Only the end of the header counts: "image/png;charset=x;base64" sets the flag,
    // "image/png;base64;x" does not. The length is tested first, because the subtraction would
    // wrap for a header of fewer than 7 characters.
    base64 = lower.size() >= 7 && lower.compare(lower.size() - 7, 7, u";base64") == 0;
    // Without a ";" find gives npos and substr takes the whole text.
    const std::u16string_view type = std::u16string_view(lower).substr(0, lower.find(u';'));
    for (const CMediaType& known : mediaTypes)
        if (known.name == type)
            return known.type;
    return Quillex::imageNone;
}

// Percent escapes undone; false for a byte past the bound or a character that is no byte.
bool PercentDecode(std::u16string_view body, std::string& bytes, std::size_t bound)
{
    for (std::size_t i = 0; i < body.size(); ++i)
    {
        char16_t c = body[i];
        // Both digits must lie inside the body: "%41" gives 'A', while the "%" that ends "100%"
        // goes on as a plain character.
        if (c == u'%' && i + 2 < body.size() && HexValue(body[i + 1]) >= 0 && HexValue(body[i + 2]) >= 0)
        {
            // An escape does not pass the test for characters above 0x7F, so "%FF" can give the
            // byte 255.
            c = static_cast<char16_t>(HexValue(body[i + 1]) * 16 + HexValue(body[i + 2]));
            i += 2;
        }
        else if (c > 0x7F)
            return false; // a page's own characters have no single byte
        // Tested before the append, so bytes never grows past the bound, and exactly bound bytes
        // still succeed.
        if (bytes.size() >= bound)
            return false;
        bytes += static_cast<char>(c);
    }
    return true;
}

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Base64 with white space anywhere and the padding optional; false for anything else.
bool Base64Decode(const std::string& text, std::string& bytes)
{
    std::string digits;
    digits.reserve(text.size());
    for (char c : text)
        if (!IsAsciiSpace(static_cast<unsigned char>(c)))
            digits += c;
    // Padding is dropped only where it completes a group of four: "QQ==" loses two signs, "QUI="
    // one. Any other "=" stays and fails in Base64Value.
    if (digits.size() % 4 == 0 && !digits.empty() && digits.back() == '=')
    {
        digits.pop_back();
        if (digits.back() == '=')
            digits.pop_back();
    }
    // A single digit left over carries 6 bits, too few for a byte. Two left over give one byte,
    // three give two.
    if (digits.size() % 4 == 1)
        return false;
    // Whole groups, plus at most two bytes from the rest: 7 digits reserve 1 * 3 + 2 = 5, just
    // what they decode to.
    bytes.reserve(digits.size() / 4 * 3 + 2);
    unsigned buffer = 0;
    int bits = 0;
    for (char c : digits)
    {
        const int value = Base64Value(c);
        if (value < 0)
            return false;
        // Older bits are left to shift out at the top, and the mask below takes the eight wanted.
        // For "QUI" the values are 16, 20 and 8: after two digits 1044 >> 4 is 65, 'A'; after the
        // third 66824 >> 2, masked, is 66, 'B'. The two bits left over are dropped.
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            bytes += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return true;
}

// Whether the bytes begin as a file of the type does.
bool HasSignature(int type, const std::string& bytes)
{
    // Data shorter than the head compares as different, so a truncated picture fails here.
    const auto starts = [&](std::string_view head) { return bytes.compare(0, head.size(), head) == 0; };
    switch (type)
    {
    case Quillex::imagePng: return starts("\x89PNG\r\n\x1a\n");
    case Quillex::imageGif: return starts("GIF87a") || starts("GIF89a");
    case Quillex::imageJpeg: return starts("\xFF\xD8\xFF");
    case Quillex::imageBmp: return bytes.size() > 14 && starts("BM");
    // Heads that hold zero bytes are given with their length, since a view made from the bare
    // literal would stop at the first zero and test "MM" alone.
    case Quillex::imageTiff: return starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4));
    // A placeable metafile, or a plain one of a memory or disk kind with its 9-word header.
    case Quillex::imageWmf:
        return starts("\xD7\xCD\xC6\x9A") || starts(std::string_view("\x01\x00\x09\x00", 4)) ||
               starts(std::string_view("\x02\x00\x09\x00", 4));
    case Quillex::imageEmf:
        // The size is tested first, because compare throws for a start position beyond the end of
        // the string.
        return bytes.size() > 44 && starts(std::string_view("\x01\x00\x00\x00", 4)) && bytes.compare(40, 4, " EMF") == 0;
    default: return false;
    }
}
} // namespace

bool IsDataUrl(const Korv::CUnicodeString& url)
{
    int at = 0;
    while (at < url.Length() && IsAsciiSpace(url[at]))
        ++at;
    return url.Mid(at, 5).CompareNoCase(u"data:");
}

CDataPicture DecodeDataPicture(const Korv::CUnicodeString& url)
{
    CDataPicture picture;
    if (!IsDataUrl(url))
        return picture;
    const std::u16string_view text(url.Std());
    // The header runs from the first colon to the first comma after it. In
    // "data:image/png;base64,QUI=" scheme is 5 and comma 21, which leaves the 16 characters
    // "image/png;base64".
    const std::size_t scheme = text.find(u':') + 1;
    const std::size_t comma = text.find(u',', scheme);
    if (comma == std::u16string_view::npos)
        return picture;
    bool base64 = false;
    const int type = ReadMediaType(text.substr(scheme, comma - scheme), base64);
    if (type == Quillex::imageNone)
        return picture;
    const std::u16string_view body = text.substr(comma + 1);
    // Four characters of base64 make three bytes, and an escape three characters one: a body that
    // cannot fit the bound even with generous white space is not read at all.
    const std::size_t bound = static_cast<std::size_t>(maxDataPictureBytes);
    // A picture of exactly bound bytes written wholly in escapes takes 3 * bound characters and
    // still passes.
    if (body.size() / 3 > bound)
        return picture;
    std::string encoded;
    // The text of a base64 body may be longer than the picture it holds, so here its limit is its
    // own length, and the picture's bound is tested after decoding.
    if (!PercentDecode(body, encoded, base64 ? body.size() : bound))
        return picture;
    std::string bytes;
    if (base64)
    {
        if (!Base64Decode(encoded, bytes))
            return picture;
    }
    else
        bytes = std::move(encoded);
    if (bytes.size() > bound || !HasSignature(type, bytes))
        return picture;
    // The cast to int loses nothing, as the size is at most maxDataPictureBytes by now.
    picture.data.bytes.SetSize(static_cast<int>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), picture.data.bytes.Data());
    picture.type = type;
    return picture;
}

void StoreDataPicture(Korv::CArchive& ar, const CDataPicture& picture)
{
    ar.WriteSmallValue(picture.type);
    // Serialize serves loading as well as storing and so is not const, hence the cast.
    if (picture.type != Quillex::imageNone)
        const_cast<Quillex::CFileStorage&>(picture.data).Serialize(ar);
}

CDataPicture LoadDataPicture(Korv::CArchive& ar)
{
    CDataPicture picture;
    const int type = ar.ReadSmallValue();
    if (type == Quillex::imageNone)
        return picture;
    // Checked before any bytes are read. An image type numbered outside this range could be stored
    // but not loaded until this test admits it.
    if (type < Quillex::imageWmf || type > Quillex::imageBmp || type == Quillex::imageDib)
        ar.BadArchive();
    picture.data.Serialize(ar);
    picture.type = type;
    return picture;
}

void WriteDataPicture(Quillex::IImageFetcher* fetcher, const CDataPicture& picture, int type, Korv::CBaseFile* file)
{
    if (type == Quillex::imageNone || picture.type == Quillex::imageNone || !file)
        KORV_INTERNAL_ERROR();
    if (type == picture.type)
        picture.data.WriteTo(*file);
    else
        Quillex::ConvertImage(fetcher, type, file);
}
} // namespace Html
