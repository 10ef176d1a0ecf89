// The language table: lookups, code pages, ISO codes, the nearest language and the locale.
#include <glyphery/codepages.h>
#include <glyphery/languages.h>

#include <win/platform.h>

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

namespace
{
using Korv::CInternalError;
using namespace Languages;

// Runs a test under a POSIX locale name, with the table's resolver installed.
class CLocaleScope
{
public:
    explicit CLocaleScope(const char* name)
    {
        // The value is copied into m_old before setenv runs, since the pointer from getenv may not
        // survive a change of the variable. m_had tells an unset variable from one set to an empty
        // string, which the destructor has to restore differently.
        const char* old = std::getenv("LC_ALL");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        ::setenv("LC_ALL", name, 1);
        InstallLocaleResolver();
    }
    // Puts back LC_ALL only; the resolver stays installed after the scope ends. Scopes must
    // therefore not overlap carelessly: an inner one restores what the outer one had set.
    ~CLocaleScope()
    {
        if (m_had)
            ::setenv("LC_ALL", m_old.c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    }

private:
    bool m_had = false;
    std::string m_old;
};

// Copies the ids in the order GetValidIds lists them. TableAndEnumerationOrder compares the first
// five by position, so they must not be sorted here.
std::vector<unsigned short> AllIds()
{
    Korv::CArray<unsigned short, Korv::CurrentMemoryManager> ids;
    GetValidIds(ids);
    std::vector<unsigned short> out;
    for (int i = 0; i < ids.GetSize(); ++i)
        out.push_back(ids[i]);
    return out;
}

TEST(Languages, TableAndEnumerationOrder)
{
    const auto ids = AllIds();
    ASSERT_EQ(ids.size(), 322u);
    // The order is not numeric. Taken modulo 193, these five ids give 0, 1, 1, 2, 2: 0x0608 is
    // 1544 = 8 * 193, and 0x802B is 32811 = 170 * 193 + 1. A change to the bucket count or to the
    // order within a bucket shows up here.
    EXPECT_EQ(std::vector<unsigned short>(ids.begin(), ids.begin() + 5),
              (std::vector<unsigned short>{0x0608, 0x0609, 0x802B, 0x0488, 0x060A}));
    EXPECT_EQ(std::set<unsigned short>(ids.begin(), ids.end()).size(), 322u);
    int rightToLeft = 0, sameIso = 0;
    std::map<int, int> perBucket;
    for (unsigned short id : ids)
    {
        EXPECT_TRUE(IsValidId(id));
        // The low ten bits of an id hold the primary language and the bits above them the
        // sublanguage. Table ids need a sublanguage of at least 1: 0x0409 >> 10 is 1, while the
        // neutral 0x0009 would give 0.
        EXPECT_GE(id >> 10, 1);
        EXPECT_TRUE(IsValidId(GetPrimaryLanguage(id))) << std::hex << id;
        rightToLeft += (GetProperties(id) & propRightToLeft) != 0;
        EXPECT_EQ(GetProperties(id) & ~propRightToLeft, 0u);
        // Counts languages whose code is the same with and without the region flag. Languages with
        // no code at all would compare equal too, so the empty ones are left out; the next check
        // makes both forms empty together.
        sameIso += !GetIsoFromId(id, false).IsEmpty() && GetIsoFromId(id, false) == GetIsoFromId(id, true);
        EXPECT_EQ(GetIsoFromId(id, false).IsEmpty(), GetIsoFromId(id, true).IsEmpty());
        EXPECT_EQ(GetLCID(id), id);
        // Also proves the names distinct: if two ids shared a name, GetId could answer only one of
        // them and the other would fail.
        EXPECT_EQ(GetId(GetName(id).Str()), id);
        ++perBucket[id % 193];
    }
    EXPECT_EQ(rightToLeft, 19);
    EXPECT_EQ(sameIso, 150);
    // The map has entries only for buckets that were hit, so the difference is the number of empty
    // ones: 14 empty leaves 179 in use for 322 ids.
    EXPECT_EQ(193 - static_cast<int>(perBucket.size()), 14);
    for (auto [bucket, n] : perBucket)
        EXPECT_LE(n, 3) << bucket;
}

TEST(Languages, LookupsByNameAndAlias)
{
    EXPECT_EQ(GetId("English"), 0x0409);
    EXPECT_EQ(GetId("EnglishUnitedStates"), 0x0409);
    EXPECT_EQ(GetId("Gaelic_Legacy"), 0x0610);
    EXPECT_EQ(GetId("Wend"), 0x042E);
    EXPECT_EQ(GetId(u"Byelorussian"), 0x0423);
    EXPECT_EQ(GetLCID("Russian"), 0x0419ul);
    EXPECT_EQ(GetLCID(u"Chinese"), 0x0404ul);
    // Names are case-sensitive. For an unknown name GetId throws while IsValidName answers false,
    // but a name with characters such as these Japanese ones, or a null pointer, makes IsValidName
    // throw as well.
    EXPECT_THROW(GetId("english"), CInternalError);
    EXPECT_FALSE(IsValidName("english"));
    EXPECT_TRUE(IsValidName(u"Dakota"));
    EXPECT_THROW(IsValidName(u"\u65E5\u672C"), CInternalError);
    EXPECT_THROW(GetId(u"\u65E5\u672C"), CInternalError);
    // The cast picks the overload; a bare nullptr would fit the narrow and the wide one equally
    // and not compile.
    EXPECT_THROW(GetId(static_cast<const char16_t*>(nullptr)), CInternalError);
    EXPECT_THROW(IsValidName(static_cast<const char16_t*>(nullptr)), CInternalError);
    EXPECT_THROW(GetId(static_cast<const char*>(nullptr)), CInternalError);
    EXPECT_EQ(GetName(0x0419).Std(), "Russian");
    EXPECT_EQ(GetNameW(0x0603), Korv::CUnicodeString(u"Hawaiian_Legacy"));
}

TEST(Languages, DisplayNameMessages)
{
    const std::pair<unsigned short, const char16_t*> ids[] = {
        {0x0409, u"MSG_LOCALE_ENGLISH_UNITED_STATES"}, {0x3801, u"MSG_LOCALE_ARABIC_U_A_E"},
        {0x0603, u"MSG_LOCALE_HAWAIIAN_LEGACY"},       {0x0419, u"MSG_LOCALE_RUSSIAN"},
    };
    AddDisplayNameTexts();
    for (auto [id, message] : ids)
    {
        EXPECT_EQ(GetDisplayName(id), Korv::GetMessageText(message));
        // The check above would also hold if both sides fell back to the message id, so this one
        // makes sure that a real text was found.
        EXPECT_NE(Korv::GetMessageText(message), Korv::CUnicodeString(message)) << "no text for the id";
    }
    EXPECT_EQ(GetDisplayName(0x0409), Korv::CUnicodeString(u"English United States"));
    std::set<std::u16string> texts;
    for (unsigned short id : AllIds())
        texts.insert(GetDisplayName(id).Std());
    // As many texts as ids means that no two languages show the same display name.
    EXPECT_EQ(texts.size(), 322u);
}

TEST(Languages, IdentifierZeroAndUnknownIdentifiers)
{
    // 0x0440 is well formed, with sublanguage 1 of primary language 0x040, but has no record. It
    // has to fail just as zero and 0xFFFF do.
    for (unsigned short id : {0x0000, 0x0440, 0xFFFF})
    {
        SCOPED_TRACE(id);
        EXPECT_FALSE(IsValidId(id));
        EXPECT_THROW(GetName(id), CInternalError);
        EXPECT_THROW(GetDisplayName(id), CInternalError);
        EXPECT_THROW(GetPrimaryLanguage(id), CInternalError);
        EXPECT_THROW(GetProperties(id), CInternalError);
        EXPECT_THROW(GetCodePage(id, cptWindows), CInternalError);
        EXPECT_THROW(GetLCID(id), CInternalError);
        EXPECT_THROW(IsUserDefined(id), CInternalError);
        EXPECT_THROW(GetAlphabet(id), CInternalError);
        EXPECT_THROW(GetInterwordPunctuators(id), CInternalError);
        // Unlike the getters above, this lookup reports an unknown language as 0, so its callers
        // have to test for that. It does throw for 0xFFFFFFFF, as checked below.
        EXPECT_EQ(GetIdFromLCID(id), 0);
    }
    EXPECT_THROW(GetIsoFromId(0, true), CInternalError);
    EXPECT_THROW(GetIdFromLCID(0xFFFFFFFFul), CInternalError);
}

TEST(Languages, Properties)
{
    EXPECT_TRUE(IsUserDefined(0x0600));
    EXPECT_TRUE(IsUserDefined(0x8007));
    EXPECT_FALSE(IsUserDefined(0x0409));
    // Both results keep the low ten bits and have sublanguage 1: 0x0804 has 0x004 there and gives
    // 0x0404, 0x8007 has 0x007 and gives 0x0407.
    EXPECT_EQ(GetPrimaryLanguage(0x0804), 0x0404);
    EXPECT_EQ(GetPrimaryLanguage(0x8007), 0x0407);
    EXPECT_EQ(GetProperties(0x0420), 0u);
    EXPECT_EQ(GetProperties(0x040D), propRightToLeft);
    EXPECT_EQ(GetProperties(0x0401), propRightToLeft);
    EXPECT_EQ(GetProperties(0x043D), propRightToLeft);
}

TEST(Languages, CodePages)
{
    EXPECT_EQ(GetCodePage(0x0411, cptWindows), 932u);
    // The SB form answers 0 where the page is multi-byte, as 932 is. Plain GetCodePage uses 0 for
    // a language that has no page of the kind asked for.
    EXPECT_EQ(GetCodePageSB(0x0411, cptWindows), 0u);
    EXPECT_EQ(GetCodePage(0x0404, cptISO), 0u);
    EXPECT_EQ(GetCodePage(0x0419, cptMSDOS), 866u);
    EXPECT_EQ(GetCodePageSB(0x0419, cptWindows), 1251u);
    EXPECT_EQ(GetCodePage(0x0439, cptOther), 5005u);
    // The valid kinds are 0 to 4, the range the loop below walks, so 5 is the first value out of
    // range.
    EXPECT_THROW(GetCodePage(0x0409, static_cast<TCodePageType>(5)), CInternalError);
    // Every language has one of the profiles, and each profile serves the stated number of languages.
    std::map<std::array<unsigned, 5>, int> profiles;
    for (unsigned short id : AllIds())
    {
        std::array<unsigned, 5> pages{};
        for (int t = 0; t < 5; ++t)
        {
            pages[t] = GetCodePage(id, static_cast<TCodePageType>(t));
            if (pages[t])
            {
                EXPECT_TRUE(CodePages::IsValidId(pages[t])) << pages[t];
            }
            // A zero page must be ruled out before its character length is asked for, which the &&
            // does. So 1251 is expected back as it is, while 932 and a missing page both give 0.
            EXPECT_EQ(GetCodePageSB(id, static_cast<TCodePageType>(t)),
                      pages[t] && CodePages::GetMaxMultiByteLength(pages[t]) == 1 ? pages[t] : 0u);
        }
        ++profiles[pages];
    }
    // Each key lists the pages by TCodePageType value, 0 to 4. The counts add up to 322, one for
    // each id, so adding a language or changing a single page of one means updating this map.
    const std::map<std::array<unsigned, 5>, int> stated{
        {{1252, 850, 10000, 28591, 0}, 151}, {{1251, 866, 10007, 28595, 0}, 48}, {{0, 0, 0, 0, 0}, 22},
        {{1256, 720, 10004, 28596, 0}, 19},  {{1257, 775, 10029, 28594, 0}, 15}, {{5000, 5001, 10007, 28595, 0}, 15},
        {{1250, 852, 10029, 28592, 0}, 12},  {{0, 0, 0, 0, 5005}, 5},           {{1252, 437, 10000, 28591, 0}, 5},
        {{950, 950, 10002, 0, 0}, 3},        {{1254, 857, 10081, 28599, 0}, 3},  {{5002, 5003, 5004, 5002, 0}, 3},
        {{936, 936, 10008, 0, 0}, 2},        {{949, 949, 10003, 0, 0}, 2},       {{1252, 850, 10079, 28591, 0}, 2},
        {{1253, 737, 10006, 28597, 0}, 2},   {{1255, 862, 10005, 28598, 0}, 2},  {{874, 874, 10021, 0, 0}, 1},
        {{932, 932, 10001, 0, 0}, 1},        {{1250, 852, 10029, 28593, 0}, 1},  {{1250, 852, 10082, 28592, 0}, 1},
        {{1251, 855, 10007, 28595, 0}, 1},   {{1251, 866, 10007, 28595, 5009}, 1}, {{1251, 866, 10017, 28595, 0}, 1},
        {{1252, 850, 10000, 28593, 0}, 1},   {{1252, 850, 10029, 28591, 0}, 1},  {{1258, 1258, 10000, 0, 0}, 1},
        {{5006, 5006, 10007, 28595, 0}, 1},
    };
    EXPECT_EQ(profiles, stated);
}

TEST(Languages, IsoCodes)
{
    // Case does not matter in the codes. With the flag set, a bare "en" gives the neutral id
    // 0x0009; without it, a full language, 0x0409. A code with a region gives the same kind of id
    // either way. Unknown and empty codes give 0 instead of throwing.
    const std::tuple<const char*, bool, unsigned short> toId[] = {
        {"EN-US", false, 0x0409}, {"en", true, 0x0009},  {"en", false, 0x0409}, {"en-GB", true, 0x0809},
        {"EN-gb", false, 0x0809}, {"pt", false, 0x0816}, {"pt-br", false, 0x0416}, {"de", false, 0x0407},
        {"es", false, 0x040A},    {"es-es", false, 0x040A}, {"sr-cs", false, 0x081A}, {"tt", false, 0x0444},
        {"zh", false, 0x0404},    {"nn", false, 0x0814}, {"xx", false, 0},        {"xx", true, 0},
        {"", false, 0},
    };
    for (auto [code, cut, id] : toId)
        EXPECT_EQ(GetIdFromIso(Korv::CString(code), cut), id) << code;
    EXPECT_EQ(GetIdFromIso(Korv::CUnicodeString(u"ru-RU"), false), 0x0419);
    EXPECT_EQ(GetIsoFromId(0x0009, true).Std(), "en");
    // A neutral id is accepted only with the region flag set, and then yields the bare code, as
    // "en" above.
    EXPECT_THROW(GetIsoFromId(0x0009, false), CInternalError);
    EXPECT_EQ(GetIsoFromId(0x0002, true).Std(), "bg");
    EXPECT_EQ(GetIsoFromId(0x0402, false).Std(), "bg");
    EXPECT_EQ(GetIsoFromId(0x0402, true).Std(), "bg-BG");
    EXPECT_EQ(GetIsoFromId(0x0409, false).Std(), "en-US");
    EXPECT_EQ(GetIsoFromId(0x0430, true).Std(), "");
    EXPECT_EQ(GetIsoFromId(0x0031, true).Std(), "ts");
    EXPECT_EQ(GetIsoFromIdW(0x0443, false), Korv::CUnicodeString(u"uz-UZ-Latn"));
    // Every code a language carries leads back to a language carrying it.
    for (unsigned short id : AllIds())
        for (bool region : {false, true})
        {
            // Languages without a code, such as 0x0430, have to be skipped: looking up an empty
            // code answers 0 and would fail the check.
            const Korv::CString code = GetIsoFromId(id, region);
            if (!code.IsEmpty())
            {
                EXPECT_NE(GetIdFromIso(code, false), 0) << code.Str();
            }
        }
}

TEST(Languages, Lcids)
{
    // The bits above the low 16 of an LCID hold a sort order, here 1, and are dropped, leaving
    // 0x0407.
    EXPECT_EQ(GetIdFromLCID(0x00010407), 0x0407);
    EXPECT_EQ(GetIdFromLCID(0), 0);
    EXPECT_EQ(GetNearestFromLCID(0x00010407), 0x0407);
    // 0x1C0C is sublanguage 7 of primary language 0x00C; the answer is sublanguage 1 of the same
    // primary language.
    EXPECT_EQ(GetNearestFromLCID(0x1C0C), 0x040C);
}

TEST(Languages, NearestFromCodePages)
{
    {
        CLocaleScope scope("en_US.UTF-8");
        EXPECT_EQ(GetNearestFromCodePages(1252, 437), 0x0409);
        EXPECT_EQ(GetNearestFromCodePages(1252, 850), 0x2809);
        // Under an English locale these pages give 0x0608, the first id of the enumeration. The
        // same pages give 0x0419 under the Russian locale below, so the current locale takes part
        // in the choice.
        EXPECT_EQ(GetNearestFromCodePages(1251, 866), 0x0608);
        EXPECT_EQ(GetNearestFromCodePages(0, 0), 0x0409);
        // An LCID whose language has no record falls through to the code-page vote.
        EXPECT_EQ(GetNearestFromLCID(0x0440), 0x0409);
        // The first argument has to be a Windows page and the second a DOS one. 866 and 1251 are
        // known pages but stand in the wrong place here, and 12345 is no known page.
        EXPECT_THROW(GetNearestFromCodePages(866, 0), CInternalError);
        EXPECT_THROW(GetNearestFromCodePages(0, 1251), CInternalError);
        EXPECT_THROW(GetNearestFromCodePages(12345, 0), CInternalError);
    }
    // The block above has ended, so LC_ALL is already restored when this scope saves it.
    CLocaleScope scope("ru_RU.UTF-8");
    EXPECT_EQ(GetNearestFromCodePages(1251, 866), 0x0419);
}

TEST(Languages, LocaleComesFromTheTable)
{
    const struct
    {
        const char* Posix;
        Platform::CLocaleInfo Expected;
    } cases[] = {
        {"ru_RU.UTF-8", {0x0419, 1251, 866, 10007}},
        {"de_CH.UTF-8", {0x0807, 1252, 850, 10000}},
        {"ja_JP.eucJP", {0x0411, 932, 932, 10001}},
        {"sr_RS@latin", {0x081A, 1250, 852, 10029}},
        {"hi_IN", {0x0439, 1252, 437, 10000}}, // no pages of its own: the default locale's
        {"C", Platform::defaultLocale},
        {"xx_YY.UTF-8", Platform::defaultLocale},
    };
    // The encoding suffix does not decide the pages: ja_JP.eucJP still gives 932. The modifier
    // does count, as sr_RS@latin gives 0x081A with the Central European page 1250.
    for (const auto& c : cases)
    {
        // Built anew in each pass and before the locale is read, so no case sees the LC_ALL of the
        // one before.
        CLocaleScope scope(c.Posix);
        const Platform::CLocaleInfo info = Platform::GetCurrentLocale();
        EXPECT_EQ(info.languageId, c.Expected.languageId) << c.Posix;
        EXPECT_EQ(info.ansiCodePage, c.Expected.ansiCodePage) << c.Posix;
        EXPECT_EQ(info.oemCodePage, c.Expected.oemCodePage) << c.Posix;
        EXPECT_EQ(info.macCodePage, c.Expected.macCodePage) << c.Posix;
    }
    CLocaleScope scope("ru_RU.UTF-8");
    EXPECT_EQ(GetThreadLanguage(), 0x0419);
    EXPECT_EQ(GetUserDefaultLanguage(), 0x0419);
    EXPECT_EQ(GetSystemDefaultLanguage(), 0x0419);
}
} // namespace
