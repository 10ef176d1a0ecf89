/*
 * Runs table control words through the parser and records what the table reader holds at row and
 * paragraph ends. CTableReaders turns those states into short strings through Items, so a case is
 * just a body and its expected strings. Bodies that use row words without an open row definition
 * must raise an error instead.
 */
#include "rtftestsupport.h"

#include "rtfreaders.h"

#include <gtest/gtest.h>

namespace
{
// Writes each property as its name, with =number for an integer or ={style,width,colour,space} for
// a border, and a space after it. A border part that was not given shows as -1.
std::string Items(const Rtf::CPropertySet& set)
{
    std::string out;
    for (const auto& a : set)
    {
        out += a.Name().ToUtf8();
        const Rtf::CValue& v = a.Value();
        if (v.GetType() == Rtf::VT_Integer)
            out += "=" + std::to_string(v.GetInteger());
        if (v.GetType() == Rtf::VT_Border)
        {
            const Rtf::CBorderProperty& b = v.GetBorder();
            out += "={" + b.style.ToUtf8() + "," + std::to_string(b.width) + "," + std::to_string(b.colour) +
                   "," + std::to_string(b.space) + "}";
        }
        out += " ";
    }
    return out;
}

// Records the row and cell sets at each row end.
struct CTableReaders : RtfTest::CModuleReaders
{
    CTableReaders()
    {
        parser.AddHandler(Rtf::CHandlerKey(Rtf::ET_RowEnd), this, &CTableReaders::OnRowEnd);
        parser.AddHandler(Rtf::CHandlerKey(Rtf::ET_ParagraphEnd), this, &CTableReaders::OnParagraph);
    }
    void OnRowEnd(const Rtf::CHandlerKey&, Rtf::CParser&)
    {
        // A row reads [row properties](cell)(cell). \cellx closes a cell and opens the next, so a
        // defined row ends with one more set, usually (); \clshdng50 after the last \cellx lands
        // there.
        std::string row = "[" + Items(table.RowProperties()) + "]";
        for (const auto& cell : table.CellProperties())
            row += "(" + Items(*cell) + ")";
        rows.push_back(row);
    }
    void OnParagraph(const Rtf::CHandlerKey&, Rtf::CParser&)
    {
        paragraphs.push_back(std::to_string(table.InTable()) + "/" + std::to_string(table.TableDepth()));
    }
    void Parse(const std::string& body)
    {
        RtfTest::CMemoryInput in("{\\rtf1 " + body + "}");
        parser.Parse(&in.file, nullptr);
    }
    std::vector<std::string> rows;
    std::vector<std::string> paragraphs;
};

TEST(RtfTableReader, RowsAndCells)
{
    // A switch with 0 removes its property, or adds nothing if it was not set; another number, as
    // in \trkeep5, just sets it.
    struct
    {
        const char* body;
        std::vector<std::string> rows;
    } cases[] = {
        {"\\trowd\\trgaph108\\trleft-108\\clbrdrt\\brdrs\\brdrw10\\cellx4000\\clvmgf\\cellx8000\\row",
         {"[trgaph=108 trleft=-108 ](clbrdrt={brdrs,10,-1,-1} cellx=4000 )(clvmgf cellx=8000 )()"}},
        {"\\trowd\\trhdr\\cellx1\\row", {"[trhdr ](cellx=1 )()"}},
        {"\\trowd\\trhdr\\trhdr0\\cellx1\\row", {"[](cellx=1 )()"}},
        {"\\trowd\\trhdr0\\trkeep5\\cellx1\\row", {"[trkeep ](cellx=1 )()"}},
        {"\\trowd\\clNoWrap\\trqc\\clNoWrap0\\cellx1\\row", {"[trqc ](cellx=1 )()"}},
        {"\\trowd\\trbgdkfdiag\\trbgdkhor\\cellx1\\cellx2\\cellx3\\clshdng50\\row",
         {"[trbgdkfdiag trbgdkhor ](cellx=1 )(cellx=2 )(cellx=3 )(clshdng=50 )"}},
        {"\\trowd\\trbrdrb\\brdrdb\\brdrcf2\\brsp20\\cellx1\\row",
         {"[trbrdrb={brdrdb,-1,2,20} ](cellx=1 )()"}},
        // the sets stay until the next row definition
        {"\\trowd\\cellx1\\row\\row\\trowd\\cellx2\\row",
         {"[](cellx=1 )()", "[](cellx=1 )()", "[](cellx=2 )()"}},
        // a nested row: its properties group clears the row, its own \trowd opens the first cell
        {"\\trowd\\cellx9\\intbl\\itap2 a\\nestcell{\\*\\nesttableprops\\trowd\\clmgf\\cellx5\\nestrow}",
         {"[](clmgf cellx=5 )()"}},
        // \nonesttables groups are skipped whole
        {"\\trowd\\cellx1{\\nonesttables x\\par}\\row", {"[](cellx=1 )()"}},
        // a row without a definition has no cell definitions, and leaves none for the next one
        {"a\\cell b\\cell\\row", {"[]()"}},
        {"\\row\\row", {"[]()", "[]()"}},
    };
    for (const auto& c : cases)
    {
        CTableReaders r;
        r.Parse(c.body);
        EXPECT_EQ(r.rows, c.rows) << c.body;
        // The one \par in these bodies is inside \nonesttables, so a recorded paragraph would mean
        // that the group was read.
        EXPECT_TRUE(r.paragraphs.empty()) << c.body;
    }
}

TEST(RtfTableReader, DepthAndFlagFollowGroups)
{
    CTableReaders r;
    r.Parse("\\intbl\\itap3 a\\par{\\itap2 b\\par}c\\par\\pard d\\par");
    // The inner group lowers the depth to 2 and its end brings 3 back. \pard then clears the table
    // flag from -1 to 0 and returns the depth to 1.
    EXPECT_EQ(r.paragraphs, (std::vector<std::string>{"-1/3", "-1/2", "-1/3", "0/1"}));
}

// \row alone is accepted, but it opens no definition for a following \cellx. \nestrow needs its
// \nesttableprops group, and that group starts without a definition even when the outer row has
// one, so \cellx2 fails there.
TEST(RtfTableReader, WordsOutsideARowDefinitionAreDamage)
{
    for (const char* body : {"\\cellx100", "\\row\\cellx100", "\\clvmgf", "\\clshdng5", "\\clbrdrt\\brdrs", "\\nestrow",
                             "\\intbl\\itap0\\trowd\\cellx1\\nestrow", "\\itap2\\trowd\\cellx1\\nestrow",
                             "\\trowd\\cellx1{\\*\\nesttableprops\\cellx2}"})
    {
        CTableReaders r;
        EXPECT_TRUE(RtfTest::RaisesCheck([&] { r.Parse(body); })) << body;
    }
}
} // namespace
