/*
 * Pins the behaviour and the stored form of property values, ordered property sets and the header
 * tables. Store turns an object into bytes and Load reads it back, and several tests compare these
 * bytes with literal strings, so a change in field order or width fails here. Damaged archives are
 * made by overwriting bytes at counted offsets in a good one.
 */
#include "rtftestsupport.h"

#include "rtf/rtfheadertables.h"
#include "rtf/rtfproperties.h"

#include <testsupport/archives.h>

#include <korv/archive.h>

#include <gtest/gtest.h>

namespace
{
using Rtf::CBorderProperty;
using Rtf::CPropertySet;
using Rtf::CValue;
using TestSupport::Load;
using TestSupport::Store;

// Writes the set in its order, with a space after each entry. Integers follow their name directly,
// as in "fs24 "; values of other types show the name alone.
std::string Names(const CPropertySet& set)
{
    std::string out;
    for (const auto& a : set)
        out += a.Name().ToUtf8() + (a.Value().GetType() == Rtf::VT_Integer ? std::to_string(a.Value().GetInteger()) : "") + " ";
    return out;
}

// A value is stored as a type byte and its content. An integer is four bytes, lowest first, so -2
// is FE FF FF FF; a string is its length and two bytes a character; a border is its style string
// and three integers. The literals carry explicit lengths because of their zero bytes, and "\x05"
// is split from "b" because b would be read as another hex digit.
TEST(RtfProperties, ValuesArchiveByteExact)
{
    struct
    {
        CValue value;
        std::string bytes;
    } cases[] = {
        {CValue(), std::string("\x00", 1)},
        {CValue(-2), std::string("\x01\xFE\xFF\xFF\xFF", 5)},
        {CValue(Korv::CUnicodeString(u"uldb")), std::string("\x03\x04u\0l\0d\0b\0", 10)},
        {CValue(CBorderProperty{u"brdrs", 15, 2, -1}),
         std::string("\x02\x05" "b\0r\0d\0r\0s\0" "\x0F\0\0\0" "\x02\0\0\0" "\xFF\xFF\xFF\xFF", 24)},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Store([&](Korv::CArchive& ar) { ar << c.value; }), c.bytes);
        // Starts from 7 so that loading the empty value has something to overwrite; a default
        // value would pass without being touched.
        CValue loaded(7);
        Load(c.bytes, [&](Korv::CArchive& ar) { ar >> loaded; });
        EXPECT_TRUE(loaded == c.value);
        EXPECT_EQ(loaded.GetType(), c.value.GetType());
    }
}

TEST(RtfProperties, UnknownValueTypesAreBadArchives)
{
    // The types stored in the test above run from 0 to 3, so 4 is the first one unknown.
    for (const std::string& bytes : {std::string("\x04", 1), std::string("\xFF\xFF\xFF\xFF\xFF", 5)})
    {
        CValue v;
        EXPECT_TRUE(RtfTest::RaisesCheck([&] { Load(bytes, [&](Korv::CArchive& ar) { ar >> v; }); }, Korv::ERR_BAD_ARCHIVE));
    }
}

// Covers copies that change type, from string to border, back to string and then to empty. Each
// step has to let go of what was held before.
TEST(RtfProperties, ValueAssignmentAndEquality)
{
    CValue border{CBorderProperty{u"brdrs", 1, 2, 3}};
    CValue copy = border;
    copy.GetBorder().width = 9;
    EXPECT_EQ(border.GetBorder().width, 1); // the copy owns its own record
    CValue s(Korv::CUnicodeString(u"x"));
    s = border;
    EXPECT_TRUE(s.HasBorderRecord());
    s = CValue(Korv::CUnicodeString(u"y"));
    EXPECT_FALSE(s.HasBorderRecord());
    s = CValue();
    // The getters demand the matching type; the old string must not show through after the value
    // was emptied.
    EXPECT_THROW(s.GetString(), Korv::CInternalError);
    EXPECT_TRUE(s == CValue());
    // Values of different types are unequal even if they read the same, and text is compared with
    // regard to case.
    EXPECT_FALSE(CValue(1) == CValue(Korv::CUnicodeString(u"1")));
    EXPECT_FALSE((CValue(CBorderProperty{u"brdrs"}) == CValue(CBorderProperty{u"BRDRS"})));
    EXPECT_FALSE(CValue(Korv::CUnicodeString(u"a")) == CValue(Korv::CUnicodeString(u"A")));
    EXPECT_THROW(CValue(1).GetBorder(), Korv::CInternalError);
    EXPECT_THROW(CValue().GetInteger(), Korv::CInternalError);
}

TEST(RtfProperties, SetsKeepTheirOrder)
{
    CPropertySet set;
    set.Set(u"b", CValue());
    set.Set(u"fs", CValue(24));
    // Setting a name that is already there moves it to the end, which puts b behind fs24.
    set.Set(u"b", CValue());
    EXPECT_EQ(Names(set), "fs24 b ");
    // Add allows a name twice, where Set replaces. With duplicates, Set and Get both work on the
    // last one added.
    set.Add(u"tx", CValue(1));
    set.Add(u"tx", CValue(2));
    set.Set(u"tx", CValue(3)); // the last one added
    EXPECT_EQ(Names(set), "fs24 b tx1 tx3 ");
    EXPECT_EQ(set.Get(u"tx").GetInteger(), 3);
    // Renames both tx entries in place and leaves the older fs24 where it is, so there are now
    // three entries named fs and Get returns the last.
    set.Rename(u"tx", u"fs");
    EXPECT_EQ(Names(set), "fs24 b fs1 fs3 ");
    EXPECT_EQ(set.Get(u"fs").GetInteger(), 3);
    CPropertySet copy;
    copy.Set(u"old", CValue());
    copy = set;
    EXPECT_EQ(Names(copy), Names(set));
    // Removes all three fs entries at once.
    set.Remove(u"fs");
    EXPECT_EQ(Names(set), "b ");
    EXPECT_FALSE(set.Has(u"fs"));
    EXPECT_FALSE(set.Has(u"B"));
    // Removing a missing name does nothing, but getting or renaming one is an internal error.
    set.Remove(u"none");
    EXPECT_THROW(set.Get(u"fs"), Korv::CInternalError);
    EXPECT_THROW(set.Rename(u"fs", u"x"), Korv::CInternalError);
    // The copy was made before the removal and must not change with the set.
    EXPECT_EQ(Names(copy), "fs24 b fs1 fs3 ");
    copy.RemoveAll();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_FALSE(copy.Has(u"b"));
}

TEST(RtfHeaderTables, EmptyTablesArchiveByteExact)
{
    Rtf::CHeaderTables tables;
    // A version byte, two four-byte fields, and for each of the four maps a count and its largest
    // key: 1 + 8 + 32 = 41 bytes.
    std::string expected("\x00" "\0\0\0\0" "\0\0\0\0" "\0\0\0\0\0\0\0\0" "\0\0\0\0\0\0\0\0" "\0\0\0\0\0\0\0\0"
                         "\0\0\0\0\0\0\0\0", 41);
    EXPECT_EQ(Store([&](Korv::CArchive& ar) { tables.Serialize(ar); }), expected);
}

TEST(RtfHeaderTables, ArchiveRoundTrip)
{
    Rtf::CHeaderTables tables;
    tables.defaultFont = 3;
    tables.colours.Add({-1, false});
    tables.colours.Add({0x0000FF, true});
    tables.fonts.SetAt(2, {u"Arial", 1251, false});
    tables.fonts.SetAt(7, {u"Times", 1252, true});
    tables.lists.SetAt(5, {{1, 6, 0}, false});
    tables.listOverrides.SetAt(1, {5, {3}, true});
    Rtf::CStyleEntry style;
    style.basedOn = 0;
    style.name = u"Heading";
    style.used = true;
    style.charFormat.FontName = u"Arial";
    style.charFormat.Size = {4, 28};
    style.charFormat.Mask = Text::cfFontName | Text::cfSize;
    style.blockFormat.Alignment = 1;
    style.blockFormat.Borders[2] = {1, {5, 15}, 0xFF};
    style.blockFormat.Mask = Text::bfAlignment;
    tables.styles.SetAt(15, style);
    std::string bytes = Store([&](Korv::CArchive& ar) { tables.Serialize(ar); });

    Rtf::CHeaderTables loaded;
    // This colour has to vanish on loading. Were the loaded ones added to it, the size checked
    // below would be 3.
    loaded.colours.Add({1, true});
    Load(bytes, [&](Korv::CArchive& ar) { loaded.Serialize(ar); });
    // Storing the loaded tables again and comparing bytes covers the stored fields that have no
    // check of their own below.
    EXPECT_EQ(Store([&](Korv::CArchive& ar) { loaded.Serialize(ar); }), bytes);
    ASSERT_EQ(loaded.colours.GetSize(), 2);
    EXPECT_EQ(loaded.colours[1].colour, 0x0000FF);
    EXPECT_EQ(loaded.fonts.Get(7).name, u"Times");
    EXPECT_TRUE(loaded.styles.Get(15).blockFormat == style.blockFormat);
    EXPECT_TRUE(loaded.styles.Get(15).charFormat == style.charFormat);
    EXPECT_EQ(loaded.listOverrides.Get(1).levelTypes.Std(), std::vector<std::int32_t>{3});
    EXPECT_EQ(loaded.FindFontByName(u"Arial"), 2);

    // A style stores its used flag before its two style numbers; the largest key follows each map.
    Rtf::CHeaderTables one;
    // Key 300 is 0x12C, stored as 2C 01 00 00. It appears after the map's count of 1 and again in
    // the last four bytes as the largest key.
    one.styles.SetAt(300, Rtf::CStyleEntry{});
    std::string styleBytes = Store([&](Korv::CArchive& ar) { one.Serialize(ar); });
    EXPECT_EQ(styleBytes.substr(33, 4 + 4 + 1 + 1 + 4), std::string("\x01\0\0\0" "\x2C\x01\0\0" "\0" "\0" "\xFF\xFF\xFF\xFF", 14));
    EXPECT_EQ(styleBytes.substr(styleBytes.size() - 4), std::string("\x2C\x01\0\0", 4));
}

TEST(RtfHeaderTables, DamagedArchivesAreRefused)
{
    Rtf::CHeaderTables tables;
    tables.fonts.SetAt(1, {u"A", -1, false});
    tables.lists.SetAt(5, {{1, 6}, false});
    std::string good = Store([&](Korv::CArchive& ar) { tables.Serialize(ar); });
    // The counts become 2,147,483,647 and -1 colours and 268,435,456 fonts, far more than the
    // bytes that follow could hold. They have to be refused as a bad archive.
    std::string hugeColours = good;
    hugeColours.replace(1, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    std::string negativeColours = good;
    negativeColours.replace(1, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    std::string hugeFonts = good;
    hugeFonts.replace(9, 4, std::string("\x00\x00\x00\x10", 4));
    std::string badBool = good;
    // A flag is 0 or 1; any other byte is refused.
    badBool[9 + 4 + 4 + 1 + 4 + 1 + 2] = 2; // the font's used flag
    std::string newerVersion = good;
    newerVersion[0] = 1;
    for (const std::string& bytes : {hugeColours, negativeColours, hugeFonts, badBool, newerVersion})
    {
        Rtf::CHeaderTables loaded;
        EXPECT_TRUE(RtfTest::RaisesCheck([&] { Load(bytes, [&](Korv::CArchive& ar) { loaded.Serialize(ar); }); },
                                         Korv::ERR_BAD_ARCHIVE));
    }
    // Level counts past the end and truncations.
    std::string hugeLevels = good;
    // Counted back from the end: count and largest key of the styles and of the overrides, the
    // largest list key, the list's flag, two level bytes, and the level count itself.
    size_t levels = good.size() - 4 - 4 - 4 - 4 - 4 - 1 - 2 - 4;
    hugeLevels.replace(levels, 4, std::string("\xFF\xFF\xFF\x0F", 4));
    Rtf::CHeaderTables loaded;
    EXPECT_THROW(Load(hugeLevels, [&](Korv::CArchive& ar) { loaded.Serialize(ar); }), Korv::CCheckException);
    // Each shorter prefix has to fail, the empty one included. The same tables object is used
    // throughout, so a load also has to cope with what a failed one left behind.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_ANY_THROW(Load(good.substr(0, n), [&](Korv::CArchive& ar) { loaded.Serialize(ar); })) << n;
}

TEST(RtfHeaderTables, FindFontByName)
{
    Rtf::CHeaderTables tables;
    EXPECT_EQ(tables.FindFontByName(u"Arial"), -1);
    tables.fonts.SetAt(0, {u"Arial", 1252, false});
    // Font 0 is not reported even though its name matches, so -1 still means that nothing was
    // found. Font 4 with the same name is found, and the case of the name matters.
    EXPECT_EQ(tables.FindFontByName(u"Arial"), -1);
    tables.fonts.SetAt(4, {u"Arial", 1251, false});
    EXPECT_EQ(tables.FindFontByName(u"Arial"), 4);
    EXPECT_EQ(tables.FindFontByName(u"arial"), -1);
}
} // namespace
