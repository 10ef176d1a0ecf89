// A1 references both ways, ranges, the sheetData cursor and the worksheet element order.
#include "xlsx/xlsxtools.h"

#include "oxml/oxmlnamespaces.h"

#include "frameworktestsupport.h"
#include <quillex/errors.h>

#include <xmltools/xmlattributes.h>

#include <gtest/gtest.h>

namespace
{
using Korv::CUnicodeString;

// Column letters count in base 26 without a zero digit, and the point is zero-based: AB is 1 * 26
// + 2 = 28, so x is 27, and the row 12 gives y = 11. The pairs sit where the number of letters
// changes, Z to AA and ZZ to AAA, and at the last cell of a sheet.
TEST(XlsxToolsTest, ReferencesBothWays)
{
    const struct
    {
        int x, y;
        const char* text;
    } cases[] = {
        {0, 0, "A1"}, {25, 0, "Z1"}, {26, 0, "AA1"}, {27, 11, "AB12"}, {26, 9, "AA10"}, {701, 9, "ZZ10"},
        {702, 0, "AAA1"}, {16383, 1048575, "XFD1048576"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(OXml::FormatCellReference({c.x, c.y}).ToUtf8(), c.text);
        Korv::CPoint cell;
        ASSERT_TRUE(OXml::ParseCellReference(CUnicodeString::FromUtf8(c.text), cell)) << c.text;
        EXPECT_EQ(cell, Korv::CPoint(c.x, c.y)) << c.text;
    }
    // Refused are lower case, absolute marks, row zero, a missing half, stray characters, the
    // first column past XFD, the first row past 1048576, and numbers too long for an int.
    for (const char* text : {"a1", "$A$1", "A0", "1A", "A", "", "A1B", "A-3", "A 1", "XFE1", "A1048577",
                             "AAAAAAAAAAAA1", "A99999999999"})
    {
        // The point starts at a value no case produces, which shows that a failed parse leaves its
        // output untouched.
        Korv::CPoint cell(7, 7);
        EXPECT_FALSE(OXml::ParseCellReference(CUnicodeString::FromUtf8(text), cell)) << text;
        EXPECT_EQ(cell, Korv::CPoint(7, 7)) << text;
    }
}

TEST(XlsxToolsTest, Ranges)
{
    // The rectangle's right and bottom are exclusive: C3 is the point 2, 2, so A1:C3 ends at 3, 3.
    // B2:A1 begins at 1 and ends at 0 + 1 = 1, which is an empty range and still parses.
    const struct
    {
        const char* text;
        bool ok;
        Korv::CRect range;
    } cases[] = {
        {"A1:C3", true, {0, 0, 3, 3}},
        {"B2:A1", true, {1, 1, 1, 1}}, // not put in order: empty
        {"A1", false, {}},
        {"A1:", false, {}},
        {":A1", false, {}},
        {"A1:B2:C3", false, {}},
    };
    for (const auto& c : cases)
    {
        Korv::CRect range;
        EXPECT_EQ(OXml::ParseCellRange(CUnicodeString::FromUtf8(c.text), range), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(range, c.range) << c.text;
        }
    }
    EXPECT_EQ(OXml::FormatCellRange({1, 1, 3, 3}).ToUtf8(), "B2:C3");
}

// Attribute "r" or none.
CXMLAttributes WithR(const char* r)
{
    CXMLAttributes attributes(OXml::SpreadsheetMLNamespaces);
    // A null r leaves the attribute out altogether, which differs from one that cannot be read.
    if (r)
        attributes.AddAttribute(u"", u"r", CUnicodeString::FromUtf8(r));
    return attributes;
}

// A row or cell without a readable r takes the next place, while a readable one must lie past the
// last. After row 2 and C2 the column is 2, the missing r makes it 3 and "bad" makes it 4. Column
// -1 means that the row has no cell yet.
TEST(XlsxToolsTest, CursorFollowsRowsAndCells)
{
    // Each step: 'R' a row, 'C' a cell, with its r or none; then the cursor, or a corrupt file.
    const struct
    {
        std::vector<std::pair<char, const char*>> steps;
        bool corrupt;
        int column, row;
    } cases[] = {
        {{{'R', nullptr}, {'R', nullptr}}, false, -1, 1},
        {{{'R', "5"}, {'R', "5"}}, true, 0, 0},
        {{{'R', "5"}, {'R', "4"}}, true, 0, 0},
        {{{'R', "x"}, {'R', "x"}}, false, -1, 1},
        {{{'R', nullptr}, {'C', nullptr}, {'C', nullptr}}, false, 1, 0},
        {{{'R', "2"}, {'C', "B3"}}, true, 0, 0},
        {{{'R', "2"}, {'C', "B2"}, {'C', "B2"}}, true, 0, 0},
        {{{'R', "2"}, {'C', "C2"}, {'C', nullptr}, {'C', "bad"}}, false, 4, 1},
        {{{'R', "1048576"}, {'C', "XFD1048576"}, {'C', nullptr}}, true, 0, 0},
        {{{'R', "1048576"}, {'R', nullptr}}, true, 0, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        OXml::CCellCursor cursor;
        auto run = [&] {
            for (const auto& [kind, r] : cases[i].steps)
                kind == 'R' ? cursor.NextRow(WithR(r)) : cursor.NextCell(WithR(r));
        };
        if (cases[i].corrupt)
        {
            // Any step of the sequence may raise the error, and the column and row of a corrupt
            // case are not compared.
            FrameworkTests::ExpectCheck(run, Quillex::ERR_QLX_FILE_CORRUPT);
            continue;
        }
        run();
        EXPECT_EQ(cursor.Column, cases[i].column) << i;
        EXPECT_EQ(cursor.Row, cases[i].row) << i;
    }
}

TEST(XlsxToolsTest, WorksheetElementOrder)
{
    const auto order = OXml::GetWorksheetElementOrder();
    ASSERT_EQ(order.size(), 39u);
    EXPECT_EQ(CUnicodeString(order.front()).ToUtf8(), "sheetPr");
    EXPECT_EQ(CUnicodeString(order[5]).ToUtf8(), "sheetData");
    // drawingHF sits between legacyDrawingHF and picture.
    EXPECT_EQ(CUnicodeString(order[31]).ToUtf8(), "legacyDrawingHF");
    EXPECT_EQ(CUnicodeString(order[32]).ToUtf8(), "drawingHF");
    EXPECT_EQ(CUnicodeString(order[33]).ToUtf8(), "picture");
    EXPECT_EQ(CUnicodeString(order.back()).ToUtf8(), "extLst");
    EXPECT_TRUE(OXml::IsWorksheetElementName(u"tableParts"));
    EXPECT_FALSE(OXml::IsWorksheetElementName(u"row"));
}

TEST(XlsxToolsTest, MergedRangeLookup)
{
    // The first range that holds the cell wins, so 2, 2 gives 0 although both hold it. The far
    // edge is exclusive: 3, 3 falls out of the first range and 4, 0 out of both.
    const std::vector<Korv::CRect> ranges{{1, 1, 3, 3}, {0, 0, 4, 4}};
    EXPECT_EQ(OXml::FindMergedRange(ranges, {2, 2}), 0);
    EXPECT_EQ(OXml::FindMergedRange(ranges, {3, 3}), 1);
    EXPECT_EQ(OXml::FindMergedRange(ranges, {4, 0}), -1);
}
} // namespace
