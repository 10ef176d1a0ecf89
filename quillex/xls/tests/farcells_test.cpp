// Values far apart on a sheet cost their number, not the area between them: the workbook converts
// and shows each value in its place.
#include "xlstestsupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
using namespace XlsTests;

// Builds workbooks with two or three number cells up to a whole sheet apart, imports each and
// checks the time taken, the size of the grid, the text at each value's place and the text of the
// whole table.
struct CFarValue
{
    int row, column;
    double value;
    const char* text;
};

struct CFarCase
{
    const char* name;
    std::vector<CFarValue> values;
    Korv::CSize size;
};

TEST(XlsFarCellsTest, ValuesFarApartConvertWithTheirText)
{
    // The grid runs from the first value to the last: in the third case 255 - 200 + 1 = 56 columns
    // and 65535 - 40000 + 1 = 25536 rows.
    const CFarCase cases[] = {
        {"the first and the last cell of a sheet", {{0, 0, 1, "1"}, {65535, 255, 2, "2"}}, {256, 65536}},
        {"a diagonal", {{0, 0, 3, "3"}, {30000, 100, 4, "4"}, {65535, 255, 5, "5"}}, {256, 65536}},
        {"far from the sheet's origin", {{40000, 200, 6, "6"}, {65535, 255, 7, "7"}}, {56, 25536}},
    };
    for (const CFarCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string records, all;
        for (const CFarValue& v : c.values)
        {
            records += Number(v.row, v.column, v.value);
            all += v.text;
        }
        CTempFolder folder;
        const CUnicodeString path = WriteCompoundFile(folder, Workbook(StandardFormats(), {{u"A", records}}));
        const auto start = std::chrono::steady_clock::now();
        auto document = ImportXls(path);
        // A full grid would be 256 * 65536, over 16 million cells; creating them one by one should
        // not fit into this second.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        const auto tables = Tables(*document);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0]->GetSize(), c.size);
        // A case must list its top left value first, since places in the table count from it.
        const CFarValue& first = c.values.front();
        for (const CFarValue& v : c.values)
        {
            Text::ITableCell* cell = CellAt(tables[0], v.column - first.column, v.row - first.row);
            ASSERT_TRUE(cell) << v.text;
            EXPECT_EQ(TextOf(cell), v.text);
        }
        // The text of the whole sheet is the values and nothing else.
        std::string text = TextOf(tables[0]);
        const std::string mark = "\u2029";
        for (size_t at; (at = text.find(mark)) != std::string::npos;)
            text.erase(at, mark.size());
        EXPECT_EQ(text, all);
    }
}
} // namespace
