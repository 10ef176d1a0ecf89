#include "exporttree_fakes.h"
#include "generatortestsupport.h"

#include <testsupport/archives.h>

#include <gtest/gtest.h>

using namespace Quillex;
using namespace WordTests;

namespace
{
std::string Export(Text::ITextDocument* document)
{
    ExportTreeFakes::CLogFactory factory;
    CDomItem root(document->GetBody());
    CExportTreeBuilder builder(factory);
    builder.BuildSubtree(&root, document->GetBody());
    builder.NormalizeSections(&root);
    return TestSupport::Store([&](Korv::CArchive& ar) { root.Write(ar, nullptr); });
}
} // namespace

// Tables the generator builds come out of the export tree with one row per grid row, the cells
// in column order with their widths, and continuation cells where merged cells cover a row.
TEST_F(Generator, BuiltTablesExportAsRowsAndCells)
{
    // Row 1 holds only the continuations of the two merged cells: its block goes, the export
    // tree makes the row again.
    for (int i = 0; i < 2; ++i)
        Cell(u"x");
    Row({{1000, 0, 1}, {2000, 0, 1}});
    for (int i = 0; i < 2; ++i)
        Cell(u"");
    Row({{1000, 0, 2}, {2000, 0, 2}});
    for (int i = 0; i < 2; ++i)
        Cell(u"");
    Row({{1000, 0, 2}, {2000}});
    // Two cells merged horizontally over one of the full width.
    for (int i = 0; i < 2; ++i)
        Cell(u"");
    Row({{1500, 1}, {1500, 2}});
    Para(u"after");
    Finish();
    EXPECT_EQ(Export(document.Get()),
              "<sec><table>"
              "<row><c1 w=1000><p/></c><c1 w=2000><p/></c></row>"
              "<row><c2 w=1000></c><c2 w=2000></c></row>"
              "<row><c2 w=1000></c><c0 w=2000><p/></c></row>"
              "<row><c0 w=3000><p/></c></row>"
              "</table><p/></sec>");
}
