// glibc's converters as a second, independent reading of some pages: wherever both decode a
// sequence, they must agree.
#include "glyphery_test_support.h"

#include <glyphery/codepages.h>

#include <cerrno>
#include <iconv.h>

namespace
{
// The one UTF-16 unit iconv decodes the bytes to, or 0 when it decodes them to anything else.
char16_t IconvDecode(iconv_t cd, const std::string& bytes)
{
    // The call with null buffers returns the descriptor to its initial state, so a sequence
    // rejected in an earlier call leaves nothing behind for this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* o = out;
    size_t outLeft = sizeof out;
    // Two bytes of output are exactly one UTF-16 unit. A surrogate pair would give four, and a
    // lead byte without its trail byte makes iconv fail, so both end as 0.
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 2)
        return 0;
    // The bytes go through unsigned char so that a value above 7F isn't sign-extended into the
    // upper half: 10 04 gives 0x0410.
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
}

TEST(CodePagesAgainstIconv, AgreeWhereBothDecode)
{
    const std::pair<unsigned, const char*> pages[] = {
        {437, "CP437"},   {737, "CP737"},   {775, "CP775"},   {850, "CP850"},   {852, "CP852"},
        {855, "IBM855"},  {866, "CP866"},   {1250, "CP1250"}, {1251, "CP1251"}, {1252, "CP1252"},
        {1253, "CP1253"}, {1254, "CP1254"}, {1256, "CP1256"}, {1257, "CP1257"}, {20866, "KOI8-R"},
        {28592, "ISO-8859-2"}, {28595, "ISO-8859-5"}, {28599, "ISO-8859-9"}, {932, "CP932"},
        {936, "CP936"},   {949, "CP949"},
    };
    for (auto [id, name] : pages)
    {
        SCOPED_TRACE(id);
        // Naming the byte order keeps iconv from writing a byte order mark, which would break the
        // two-byte test in IconvDecode.
        iconv_t cd = iconv_open("UTF-16LE", name);
        if (cd == reinterpret_cast<iconv_t>(-1))
        {
            ADD_FAILURE() << "iconv has no " << name;
            continue;
        }
        int compared = 0;
        for (unsigned lead = 1; lead < 256; ++lead)
        {
            std::string one(1, static_cast<char>(lead));
            char16_t ours[2];
            // A byte that decodes alone is never tried as a lead byte, whether or not iconv knows
            // it.
            if (Unicode::TranslateCharToUnicode(one.data(), ours, 1, id) == 1)
            {
                if (char16_t theirs = IconvDecode(cd, one))
                {
                    EXPECT_EQ(ours[0], theirs) << std::hex << lead;
                    ++compared;
                }
                continue;
            }
            if (!CodePages::IsMultiByte(id))
                continue;
            for (unsigned trail = 1; trail < 256; ++trail)
            {
                std::string two = one + static_cast<char>(trail);
                if (Unicode::TranslateCharToUnicode(two.data(), ours, 2, id) != 1)
                    continue;
                if (char16_t theirs = IconvDecode(cd, two))
                {
                    EXPECT_EQ(ours[0], theirs) << std::hex << lead << " " << trail;
                    ++compared;
                }
            }
        }
        iconv_close(cd);
        // Without this floor, a page on which one side decoded nothing would pass with no
        // comparison made.
        EXPECT_GT(compared, 120);
    }
}
} // namespace
