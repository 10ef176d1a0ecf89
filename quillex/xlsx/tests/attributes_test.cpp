// The kept-attribute objects: their archive forms byte for byte, read back, copies and cell types.
#include "xlsx/xlsxattributes.h"

#include "oxml/oxmlnamespaces.h"

#include "frameworktestsupport.h"

#include <testsupport/archives.h>
#include <testsupport/bytes.h>

#include <korv/exception.h>

#include <gtest/gtest.h>

namespace
{
using Korv::CUnicodeString;

// Calls Serialize directly, so the bytes are the object's own fields with nothing around them to
// say which class they belong to. The last archive test reads such bytes back by calling Serialize
// on a loading archive.
std::string Hex(Korv::IObject& object)
{
    return TestSupport::Hex(TestSupport::Store([&](Korv::CArchive& ar) { object.Serialize(ar); }));
}

// Unlike Hex, this goes through StoreObject and LoadObject, so the archive itself must name the
// class to create. The cast then checks that the same class came back.
template <class T> Korv::CPtr<T> RoundTrip(T& object)
{
    Korv::CPtr<Korv::IObject> back = TestSupport::LoadObject(TestSupport::StoreObject(&object));
    Korv::CPtr<T> typed(dynamic_cast<T*>(back.Get()));
    // EXPECT rather than ASSERT, because the fatal gtest macros return without a value and so do
    // not compile in a function that returns one.
    EXPECT_TRUE(typed);
    return typed;
}

TEST(XlsxAttributesTest, ArchiveForms)
{
    // These four must stay untouched until the loop below has compared their default forms; only
    // then is sheet filled in.
    OXml::CSheetProperties sheet;
    OXml::CCommentProperties comment;
    OXml::CRowProperties row;
    OXml::CCellProperties cell;
    const struct
    {
        Korv::IObject* object;
        const char* hex;
    } defaults[] = {
        // version, SheetId -1, Origin (0, 0), no elements
        {&sheet, "00 FFFFFFFFFFFFFFFF 0000000000000000 00000000"},
        // version, two empty strings
        {&comment, "00 00 00"},
        // version, four empty arrays
        {&row, "00 00000000 00000000 00000000 00000000"},
        // version, attributes, value, formula attributes, formula, no covered cells
        {&cell, "00 00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000"},
    };
    // Both sides end in TestSupport::Hex, so the spaces that group the fields in the literals do
    // not matter.
    for (const auto& d : defaults)
        EXPECT_EQ(Hex(*d.object), TestSupport::Hex(TestSupport::Bytes(d.hex)));

    sheet.SheetId = 2;
    sheet.Origin = {1, 3};
    sheet.AddElement(u"cols", u"<cols/>");
    sheet.AddElement(u"cols", u"<cols><col/></cols>");
    // After the version come SheetId 2 in eight bytes, low byte first, Origin 1 and 3 in four
    // bytes each, and the element count 2. A string is its length in characters, then two bytes
    // for each: 04 for cols, 07 for the short element, hex 13 (19) for the long one. The repeated
    // name is stored twice, in the order added.
    EXPECT_EQ(Hex(sheet), TestSupport::Hex(TestSupport::Bytes(
                              "00 0200000000000000 01000000 03000000 02000000"
                              "04 6300 6f00 6c00 7300 07 3c00 6300 6f00 6c00 7300 2f00 3e00"
                              "04 6300 6f00 6c00 7300 13 3c00 6300 6f00 6c00 7300 3e00 3c00 6300 6f00 6c00 2f00 3e00"
                              "3c00 2f00 6300 6f00 6c00 7300 3e00")));
}

TEST(XlsxAttributesTest, ReadBackAndCopies)
{
    OXml::CSheetProperties sheet;
    sheet.SheetId = 5;
    sheet.Origin = {2, 2};
    sheet.AddElement(u"conditionalFormatting", u"<a/>");
    sheet.AddElement(u"conditionalFormatting", u"<b/>");
    auto sheetBack = RoundTrip(sheet);
    EXPECT_EQ(sheetBack->SheetId, 5);
    EXPECT_EQ(sheetBack->Origin, Korv::CPoint(2, 2));
    ASSERT_EQ(sheetBack->Elements.size(), 2u);
    EXPECT_EQ(sheetBack->Elements[1].second.ToUtf8(), "<b/>");
    // With two elements of one name, the lookup by name gives the first; the second is reached
    // only through Elements.
    EXPECT_EQ(sheetBack->GetElementXml(u"conditionalFormatting").ToUtf8(), "<a/>");
    EXPECT_FALSE(sheetBack->HasElement(u"cols"));

    OXml::CCommentProperties comment;
    comment.Author = u"Ann";
    auto commentBack = RoundTrip(comment);
    EXPECT_EQ(commentBack->Author.ToUtf8(), "Ann");
    EXPECT_TRUE(commentBack->Guid.IsEmpty());

    Korv::CPtr<OXml::CCellProperties> cell(new OXml::CCellProperties);
    cell->CellAttributes.SetAttribute(u"r", u"B2");
    cell->CellAttributes.SetAttribute(u"s", u"3");
    cell->Value = u"1.5";
    cell->FormulaAttributes.SetAttribute(u"t", u"shared");
    cell->Formula = u"A1*2";
    Korv::CPtr<OXml::CCellProperties> covered(new OXml::CCellProperties);
    covered->Value = u"9";
    cell->AddCoveredCell(covered.Get(), {1, 0});
    auto cellBack = RoundTrip(*cell);
    EXPECT_EQ(cellBack->CellAttributes.GetValueOrDefault(u"s", u"").ToUtf8(), "3");
    EXPECT_EQ(cellBack->Formula.ToUtf8(), "A1*2");
    ASSERT_TRUE(cellBack->GetCoveredCell({1, 0}));
    EXPECT_EQ(cellBack->GetCoveredCell({1, 0})->Value.ToUtf8(), "9");
    // The same two numbers swapped find nothing, so the coordinates of a place keep their order
    // through the archive.
    EXPECT_FALSE(cellBack->GetCoveredCell({0, 1}));

    // Equal fields are equal attributes; a copy owns copies of the covered cells.
    EXPECT_TRUE(cell->IsEqual(nullptr, cellBack.Get()));
    Korv::CPtr<Korv::IObject> copy = cell->Duplicate();
    auto* typed = dynamic_cast<OXml::CCellProperties*>(copy.Get());
    ASSERT_TRUE(typed);
    ASSERT_TRUE(typed->GetCoveredCell({1, 0}));
    EXPECT_NE(typed->GetCoveredCell({1, 0}).Get(), covered.Get());
    // One differing field is enough to end the equality checked above, so this change has to come
    // after that check.
    cellBack->Value = u"2";
    EXPECT_FALSE(cell->IsEqual(nullptr, cellBack.Get()));
}

TEST(XlsxAttributesTest, CoveredCellOfAnotherClassIsABadArchive)
{
    // A cell archive whose one covered entry holds a comment object.
    OXml::CCellProperties cell;
    Korv::CPtr<OXml::CCommentProperties> comment(new OXml::CCommentProperties);
    std::string bytes = TestSupport::Store([&](Korv::CArchive& ar) {
        OXml::CCellProperties holder;
        holder.Serialize(ar);
    });
    // An empty cell takes 39 bytes, as its default form above shows, and the last four are the
    // number of covered cells.
    bytes.resize(bytes.size() - 4); // drop the count of 0
    bytes += TestSupport::Store([&](Korv::CArchive& ar) {
        // The new tail is a count of 1, the place (1, 0), and then the object at that place.
        ar << std::int32_t(1) << std::int32_t(1) << std::int32_t(0);
        ar.WriteObject(comment.Get());
    });
    FrameworkTests::ExpectCheck([&] { TestSupport::Load(bytes, [&](Korv::CArchive& ar) { cell.Serialize(ar); }); },
                                Korv::ERR_BAD_ARCHIVE);
}

TEST(XlsxAttributesTest, CellTypes)
{
    const struct
    {
        const char* t;
        // An absent t, an unknown one and one in the wrong case all give 3, the same as n.
        int type;
    } cases[] = {{"b", 0}, {"e", 1}, {"inlineStr", 2}, {"n", 3}, {"s", 4}, {"str", 5}, {"d", 3}, {"S", 3}, {nullptr, 3}};
    for (const auto& c : cases)
    {
        // A new cell for each case, so that the nullptr case has no t left from the one before.
        OXml::CCellProperties cell;
        if (c.t)
            cell.CellAttributes.SetAttribute(u"t", CUnicodeString::FromUtf8(c.t));
        EXPECT_EQ(cell.GetCellType(), c.type) << (c.t ? c.t : "none");
    }
}
} // namespace
