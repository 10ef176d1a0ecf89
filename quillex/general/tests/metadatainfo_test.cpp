/*
 * Checks the metadata and document info objects and the conversions that go with them. Objects are
 * filled, sent through an archive by RoundTrip, and the copy is then questioned in place of the
 * original. Many output arguments start with a marker value, which shows whether a failed call
 * left them alone. The conversion tests compare fixed inputs with fixed results and need no
 * archive.
 */
#include "frameworktestsupport.h"

#include "general/documentinfo.h"
#include "general/metadatainfo.h"

#include <testsupport/archives.h>

#include <korv/archive.h>
#include <korv/object.h>

namespace
{
using Korv::CTime;
using Korv::CTimeSpan;
using Korv::CUnicodeString;

// Read back as T, so that an object of another class is refused.
template <class T> Korv::CPtr<T> RoundTrip(T& object)
{
    Korv::CPtr<T> copy;
    TestSupport::Load(TestSupport::StoreObject(&object),
                      [&](Korv::CArchive& ar) { copy = ar.ReadObject<T>(); });
    return copy;
}

TEST(MetadataInfo, KeepsOneValuePerKeyAndArchivesThem)
{
    Quillex::CMetadataInfo info;
    info.SetValue(u"title", u"First");
    info.SetValue(u"title", u"Second");
    info.SetValue(u"custom key", u"kept too");
    Korv::CArray<CUnicodeString> keys;
    // GetKeys must replace what the array holds: with this entry kept the count would be 3, not 2.
    keys.Add(u"stale");
    info.GetKeys(keys);
    EXPECT_EQ(keys.Count(), 2);
    CUnicodeString value = u"untouched";
    // Keys are matched with case, and a failed lookup leaves the output as it was.
    EXPECT_FALSE(info.GetValue(u"Title", value));
    EXPECT_EQ(value, u"untouched");
    EXPECT_TRUE(info.GetValue(u"title", value));
    EXPECT_EQ(value, u"Second");

    const auto copy = RoundTrip(info);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->GetValue(u"custom key", value));
    EXPECT_EQ(value, u"kept too");
    EXPECT_TRUE(copy->RemoveValue(u"title"));
    EXPECT_FALSE(copy->RemoveValue(u"title"));
    copy->RemoveAll();
    // The array still holds the two keys listed earlier, so a count of 0 shows that it is emptied
    // even when there is nothing to list.
    copy->GetKeys(keys);
    EXPECT_EQ(keys.Count(), 0);
}

TEST(MetadataInfo, DisplayNamesComeFromTheVocabulary)
{
    EXPECT_EQ(Quillex::GetMetadataKeyCount(), 56);
    Quillex::CMetadataInfo info;
    CUnicodeString name = u"untouched";
    EXPECT_TRUE(info.GetKeyDisplayName(u"thumbnail", name));
    EXPECT_EQ(name, Korv::CMessage(u"MSG_META_THUMPNAIL").UnicodeStr());
    // Were the text missing, both sides above could be the bare id and still agree; this line
    // rules that out.
    EXPECT_NE(name, u"MSG_META_THUMPNAIL") << "the message has a text";
    name = u"untouched";
    EXPECT_FALSE(info.GetKeyDisplayName(u"Title", name));
    EXPECT_EQ(name, u"untouched");
    EXPECT_EQ(CUnicodeString(Quillex::FindMetadataKeyMessage(u"objectcount")), u"MSG_META_OBJECT_COUNT");
}

TEST(MetadataConversions, IsoDurations)
{
    // A tick is 100 ns, so a second has 1e7 of them. The 0.5 is added because the cast truncates;
    // 6.5 s gives 65000000.
    const auto ticks = [](std::int64_t days, std::int64_t hours, std::int64_t minutes, double seconds) {
        return CTimeSpan::FromDays(days).GetTicks() + CTimeSpan::FromHours(hours).GetTicks() +
               CTimeSpan::FromMinutes(minutes).GetTicks() + static_cast<std::int64_t>(seconds * 1e7 + 0.5);
    };
    // Years and months count as calendar days from a common year: P1Y2M3D is 365 + 59 + 3 = 427
    // days, and P4Y is 1461 with its one leap day. Decimals past the sixth are dropped, so
    // 7.1234567 s becomes 7.123456 s. A bare PT is a valid zero, while weeks, a fraction on hours
    // and a unit without digits are refused.
    const struct
    {
        const char16_t* text;
        bool ok;
        bool negative;
        std::int64_t ticks;
    } cases[] = {
        {u"P1Y2M3DT4H5M6.5S", true, false, ticks(365 + 59 + 3, 4, 5, 6.5)},
        {u"-PT0S", true, true, 0},
        {u"PT", true, false, 0},
        {u"P2D", true, false, ticks(2, 0, 0, 0)},
        {u"PT7.1234567S", true, false, ticks(0, 0, 0, 7.123456)},
        {u"PT1M30S", true, false, ticks(0, 0, 1, 30)},
        {u"P4Y", true, false, ticks(365 * 4 + 1, 0, 0, 0)},
        {u"PT1.5H", false, false, 0},
        {u"P1W", false, false, 0},
        {u"PT7.S", false, false, 0},
        {u"PTS", false, false, 0},
        {u"PYT1H", false, false, 0},
        {u"", false, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(CUnicodeString(c.text).ToUtf8());
        bool negative = false;
        // A nonzero start makes the cases that expect 0 ticks fail if the parser leaves the span
        // unset.
        CTime span = CTime::CreateFromFileTime(123);
        EXPECT_EQ(Quillex::ParseIsoDuration(c.text, negative, span), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(negative, c.negative);
            EXPECT_EQ(span.GetTicks(), c.ticks);
        }
    }
}

TEST(MetadataConversions, TimesAsNumbers)
{
    CUnicodeString text = u"x";
    EXPECT_TRUE(Quillex::FormatTimeAsNumber(CTime::CreateZeroTime(), text));
    EXPECT_EQ(text, u"0");
    EXPECT_TRUE(Quillex::FormatTimeAsNumber(CTime(130000000000000000ll), text));
    EXPECT_EQ(text, u"130000000000000000");
    // The text still holds the number from the call before, so the empty result shows that a
    // refused time clears it.
    EXPECT_FALSE(Quillex::FormatTimeAsNumber(CTime(-1), text));
    EXPECT_EQ(text, u"");
}

TEST(DocumentInfo, KeepsTheFilterNameThroughAnArchive)
{
    for (const char16_t* name : {u"RtfFilter", u""})
    {
        Quillex::CDocumentInfo info(name);
        const auto copy = RoundTrip(info);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetFilterName(), name);
    }
    Quillex::CDocumentInfo info(u"HtmlFilter");
    EXPECT_EQ(info.GetPageHeader(nullptr, 1), nullptr);
    EXPECT_EQ(info.GetPageFooter(nullptr, 1), nullptr);
    EXPECT_THROW(info.GetSheetName(nullptr), Korv::CInternalError);
}
} // namespace
