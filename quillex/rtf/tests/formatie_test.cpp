/*
 * Tests the conversion between property sets, which are ordered lists of RTF words, and the
 * character, paragraph, cell and row formats of the text model. Small sets over one fixed pair of
 * font and colour tables are read or written, and Names() turns a written set into one string, so
 * the order of its words counts as much as their values. The last test takes its sets from fixture
 * files: CSetCollector copies them during parsing, and each is read to a format and written back
 * over a copy of itself. Only the words that the writers set anew may differ then.
 */
#include "rtftestsupport.h"

#include "rtf/rtfformatie.h"

#include "general/texttools.h"
#include "general/texttoolsformats.h"

#include "rtfreaders.h"

#include <testsupport/archives.h>

#include <korv/archive.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Rtf::CBorderProperty;
using Rtf::CPropertySet;
using Rtf::CValue;
using Text::CBlockFormat;
using Text::CCharFormat;

constexpr std::uint32_t none = 0xFFFFFFFF;

// Colours: 0 black, 1 red, 2 white, 3 blue; font 0 "Times New Roman" (1251), 1 "Arial".
Rtf::CHeaderTables Tables()
{
    Rtf::CHeaderTables t;
    // The position in this list is the index that words such as cf and chcbpat carry. Red is the
    // low byte, so 0x0000FF is red.
    for (std::int32_t c : {0x000000, 0x0000FF, 0xFFFFFF, 0xFF0000})
        t.colours.Add(Rtf::CColorEntry{c, false});
    t.fonts.SetAt(0, Rtf::CFontEntry{u"Times New Roman", 1251, false});
    t.fonts.SetAt(1, Rtf::CFontEntry{u"Arial", 1251, false});
    return t;
}

CValue Str(const char16_t* s)
{
    return CValue(Korv::CUnicodeString(s));
}

CPropertySet Set(std::initializer_list<std::pair<const char16_t*, CValue>> items)
{
    CPropertySet set;
    for (const auto& i : items)
        set.Add(i.first, i.second);
    return set;
}

// The set as one string in list order, each item followed by a space, the last included. A flag or
// a border gives only its bare name, so a changed border needs a check of its own.
std::string Names(const CPropertySet& set)
{
    std::string out;
    for (const auto& a : set)
    {
        out += a.Name().ToUtf8();
        if (a.Value().GetType() == Rtf::VT_Integer)
            out += "=" + std::to_string(a.Value().GetInteger());
        if (a.Value().GetType() == Rtf::VT_String)
            out += "=" + a.Value().GetString().ToUtf8();
        out += " ";
    }
    return out;
}

TEST(RtfFormatConversion, CharacterSetsRead)
{
    Rtf::CHeaderTables tables = Tables();
    struct
    {
        // In the masks 0x4000000 is the text colour and 0x8000000 the background, added to the
        // 0x30000FF that even an empty set defines; cf with chcbpat thus gives 0xF0000FF. A
        // chshdng of 5000 mixes black and white halfway, 255 / 2 rounded up to 0x80 per channel,
        // and 0 leaves the chcbpat colour alone. A highlight wins over chcbpat. Words count by
        // their presence: b with the value 0 still has its flag in 0xCF.
        CPropertySet set;
        std::uint32_t colour, background, flags, mask;
    } cases[] = {
        {{}, 0, 0, 0, 0x30000FF},
        {Set({{u"cf", CValue(7)}}), none, 0, 0, 0x70000FF},          // index beyond the table
        {Set({{u"chcbpat", CValue(1)}}), 0, 0x0000FF, 0, 0xB0000FF}, // background alone
        {Set({{u"chcfpat", CValue(0)}, {u"chcbpat", CValue(2)}, {u"chshdng", CValue(5000)}}), 0, 0x808080, 0,
         0xB0000FF},
        {Set({{u"chcfpat", CValue(0)}, {u"chcbpat", CValue(1)}, {u"chshdng", CValue(0)}}), 0, 0x0000FF, 0,
         0xB0000FF},
        // out-of-range percentages are clamped to the pattern or the background colour
        {Set({{u"chcfpat", CValue(3)}, {u"chcbpat", CValue(1)}, {u"chshdng", CValue(20000)}}), 0, 0xFF0000, 0,
         0xB0000FF},
        {Set({{u"chcfpat", CValue(3)}, {u"chcbpat", CValue(1)}, {u"chshdng", CValue(-5)}}), 0, 0x0000FF, 0,
         0xB0000FF},
        {Set({{u"chcbpat", CValue(1)}, {u"highlight", CValue(3)}}), 0, 0xFF0000, 0, 0xB0000FF},
        {Set({{u"cf", CValue(1)}, {u"chcbpat", CValue(1)}}), none, 0x0000FF, 0, 0xF0000FF}, // invisible
        {Set({{u"cf", CValue(2)}}), none, 0, 0, 0x70000FF},      // white on nothing
        {Set({{u"chcbpat", CValue(0)}}), none, 0, 0, 0xB0000FF}, // no "cf" over black
        {Set({{u"SuperSub_", Str(u"super")}}), 0, 0, 0x20, 0x30000FF},
        {Set({{u"SuperSub_", Str(u"sub")}}), 0, 0, 0x10, 0x30000FF},
        {Set({{u"b", CValue(0)},
              {u"i", CValue()},
              {u"Underline_", Str(u"uldb")},
              {u"striked", CValue()},
              {u"v", CValue()},
              {u"scaps", CValue()}}),
         0, 0, 0xCF, 0x30000FF},
    };
    for (const auto& c : cases)
    {
        CCharFormat f = Rtf::ReadCharFormat(tables, c.set);
        SCOPED_TRACE(Names(c.set));
        // No set here names a font or a size, so each case also checks the defaults: font 0 and 24
        // half-points.
        EXPECT_EQ(f.FontName.ToUtf8(), "Times New Roman");
        EXPECT_EQ(f.Size, (Text::measure{4, 24}));
        EXPECT_EQ(f.TextColor, c.colour);
        EXPECT_EQ(f.BackgroundColor, c.background);
        EXPECT_EQ(f.Flags, c.flags);
        EXPECT_EQ(f.Mask, c.mask);
    }
    // No font has the index 9: the name comes out empty, yet the format still defines it, and the
    // size is read as usual.
    tables.defaultFont = 9;
    CCharFormat f = Rtf::ReadCharFormat(tables, Set({{u"fs", CValue(22)}}));
    EXPECT_TRUE(f.FontName.IsEmpty());
    EXPECT_TRUE(f.Defines(Text::cfFontName));
    EXPECT_EQ(f.Size, (Text::measure{4, 22}));
}

TEST(RtfFormatConversion, CharacterWritesTouchOnlyWhatDiffers)
{
    Rtf::CHeaderTables tables = Tables();
    struct
    {
        // Only flags in the mask may change the set. In the first case the mask holds just the
        // strikeout bit 0x08 and the flag is clear, so striked goes while b stays. In the last,
        // 0x05 under 0x07 removes i and adds b and an underline. A word that already gives the
        // flag is kept: scaps is not turned into caps, the word used for a newly set flag.
        CPropertySet set;
        std::uint32_t flags, mask;
        std::string after;
    } cases[] = {
        {Set({{u"striked", CValue()}, {u"b", CValue()}}), 0, 0x08, "b "},
        {Set({{u"scaps", CValue()}}), 0x80, 0x80, "scaps "},
        {Set({{u"b", CValue()}}), 0x80, 0x80, "b caps "},
        {Set({{u"SuperSub_", Str(u"super")}}), 0x10, 0x30, "SuperSub_=sub "},
        {Set({{u"SuperSub_", Str(u"sub")}}), 0x20, 0x30, "SuperSub_=super "},
        {Set({{u"SuperSub_", Str(u"sub")}}), 0, 0x30, ""},
        {Set({{u"i", CValue()}}), 0x05, 0x07, "b Underline_=ul "},
    };
    for (auto& c : cases)
    {
        CCharFormat f;
        f.Flags = c.flags;
        f.Mask = c.mask;
        Rtf::WriteCharFormat(f, c.set, tables);
        EXPECT_EQ(Names(c.set), c.after);
    }

    // The size is always set and moves to the end; the font only when its name changes; a colour
    // not in the table is -1 (which reads back unlike the format's colour, so it is set again);
    // a background sets the pattern and background colours at ratio 0.
    CPropertySet set = Set({{u"fs", CValue(22)}, {u"f", CValue(0)}, {u"cf", CValue(1)}});
    CCharFormat f;
    f.Mask = Text::cfSize | Text::cfFontName | Text::cfTextColor | Text::cfBackgroundColor;
    f.Size = {Text::unitPoint, 11};
    f.FontName = u"Times New Roman";
    f.TextColor = 0x00FF00;
    f.BackgroundColor = 0xFF0000;
    Rtf::WriteCharFormat(f, set, tables);
    EXPECT_EQ(Names(set), "f=0 fs=22 cf=-1 chshdng=0 chcfpat=3 chcbpat=3 ");
    f.FontName = u"Arial";
    // The second write finds the background already blue and leaves its three words in place,
    // while f, fs and cf=-1 are taken out and added again behind them.
    Rtf::WriteCharFormat(f, set, tables);
    EXPECT_EQ(Names(set), "chshdng=0 chcfpat=3 chcbpat=3 f=1 fs=22 cf=-1 ");
}

TEST(RtfFormatConversion, ParagraphSetsRead)
{
    Rtf::CHeaderTables tables = Tables();
    CBlockFormat empty = Rtf::ReadBlockFormat({}, tables);
    EXPECT_EQ(empty.Mask, Text::bfAlignment | Text::bfFirstLineIndent);
    EXPECT_EQ(empty.Alignment, 0);
    EXPECT_EQ(empty.FirstLineIndent, (Text::measure{5, 0}));

    struct
    {
        // Alignment words match in either case, and qd reads as 0. When both are given, cufi wins
        // over fi. The sign of sl and slmult choose the line spacing: -240 with slmult 0 is exact
        // and kept as 240, a positive sl without slmult gives rule 1, and slmult 1 makes it a
        // multiple in unit 9. An sl of 0, an slmult of 2 or a negative multiple defines no
        // spacing, which the rule -1 stands for.
        CPropertySet set;
        int alignment;
        Text::measure indent;
        int rule;
        Text::measure spacing;
    } cases[] = {
        {Set({{u"Alignment_", Str(u"QC")}}), 1, {5, 0}, -1, {}},
        {Set({{u"Alignment_", Str(u"qd")}}), 0, {5, 0}, -1, {}},
        {Set({{u"Alignment_", Str(u"qj")}, {u"cufi", CValue(150)}, {u"fi", CValue(-360)}}),
         3,
         {14, 150},
         -1,
         {}},
        {Set({{u"fi", CValue(-360)}, {u"sl", CValue(-240)}, {u"slmult", CValue(0)}}),
         0,
         {5, -360},
         2,
         {5, 240}},
        {Set({{u"sl", CValue(360)}, {u"slmult", CValue(1)}}), 0, {5, 0}, 2, {9, 360}},
        {Set({{u"sl", CValue(360)}}), 0, {5, 0}, 1, {5, 360}},
        {Set({{u"sl", CValue(0)}, {u"slmult", CValue(0)}}), 0, {5, 0}, -1, {}},
        {Set({{u"sl", CValue(360)}, {u"slmult", CValue(2)}}), 0, {5, 0}, -1, {}},
        {Set({{u"sl", CValue(-240)}, {u"slmult", CValue(1)}}), 0, {5, 0}, -1, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Names(c.set));
        CBlockFormat f = Rtf::ReadBlockFormat(c.set, tables);
        EXPECT_EQ(f.Alignment, c.alignment);
        EXPECT_EQ(f.FirstLineIndent, c.indent);
        EXPECT_EQ(f.Defines(Text::bfLineSpacing), c.rule != -1);
        if (c.rule != -1)
        {
            EXPECT_EQ(f.LineSpacingRule, c.rule);
            EXPECT_EQ(f.LineSpacing, c.spacing);
        }
    }
}

TEST(RtfFormatConversion, ParagraphWritesGiveTheSetBack)
{
    Rtf::CHeaderTables tables = Tables();
    struct
    {
        // Alignment and first-line indent are written even where the set had neither, hence ql and
        // fi=0. A cufi stays, and the fi beside it gets the same indent converted to unit 5. An sl
        // without slmult comes back with slmult=0 added.
        CPropertySet set;
        std::string after;
    } cases[] = {
        {Set({{u"sl", CValue(-240)}, {u"slmult", CValue(0)}}), "Alignment_=ql fi=0 sl=-240 slmult=0 "},
        {Set({{u"sl", CValue(360)}, {u"slmult", CValue(1)}}), "Alignment_=ql fi=0 sl=360 slmult=1 "},
        {Set({{u"cufi", CValue(150)}}),
         "cufi=150 Alignment_=ql fi=" + std::to_string(Quillex::ConvertMeasure({14, 150}, 5)) + " "},
        {Set({{u"Alignment_", Str(u"qr")}, {u"sl", CValue(200)}}), "Alignment_=qr fi=0 sl=200 slmult=0 "},
    };
    for (auto& c : cases)
    {
        // The format is read before the writers change the set it came from. Their order fixes the
        // order of the words in the result.
        CBlockFormat f = Rtf::ReadBlockFormat(c.set, tables);
        Rtf::WriteAlignment(f, c.set);
        Rtf::WriteFirstIndent(f, c.set);
        Rtf::WriteLineSpacing(f, c.set);
        Rtf::WriteParagraphBorders(f, c.set, tables);
        Rtf::WriteParagraphShading(f, c.set, tables);
        EXPECT_EQ(Names(c.set), c.after);
    }

    // A stored exact spacing of the smallest integer has no negative to write: no overflow.
    CBlockFormat extreme;
    // An exact spacing is written negated, as 240 gives sl=-240 above. Negating INT32_MIN would
    // need 2147483648, one more than the type holds, so the largest value, 2147483647, is
    // expected.
    Quillex::SetLineSpacing({3, INT32_MIN}, extreme);
    CPropertySet set;
    Rtf::WriteLineSpacing(extreme, set);
    EXPECT_EQ(Names(set), "sl=2147483647 slmult=0 ");
}

TEST(RtfFormatConversion, BordersAndShading)
{
    Rtf::CHeaderTables tables = Tables();
    CValue box{CBorderProperty{u"brdrs", 10, 1, -1}};
    CValue top{CBorderProperty{u"brdrdb", 20, 3, 5}};
    // The box covers all four sides and wins over the border that brdrt gives the top, so even
    // that side has the single red line of width 10.
    CBlockFormat f = Rtf::ReadBlockFormat(Set({{u"brdrt", top}, {u"box", box}}), tables);
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(f.Borders[side], (Text::CBorder{1, {5, 10}, 0x0000FF}));
    EXPECT_EQ(f.Mask & Text::bfBorders, 0xF0000u);

    f = Rtf::ReadBlockFormat(Set({{u"brdrbar", top}}), tables);
    EXPECT_EQ(f.Mask & Text::bfBorders, 0x40000u);
    EXPECT_EQ(f.Borders[Text::borderLeft], (Text::CBorder{7, {5, 20}, 0xFF0000}));

    struct
    {
        // Style words match in either case. A style the model does not have, such as brdrhair,
        // gives 0 but keeps its width, and a colour index of -1 or beyond the table gives colour
        // 0. Both brdrth and brdrdb read as 7, so the writer has to settle on one of them.
        CBorderProperty value;
        Text::CBorder border;
    } reads[] = {
        {{u"BRDRS", -1, 9, -1}, {1, {0, 0}, 0}},
        {{u"brdrth", 15, -1, -1}, {7, {5, 15}, 0}},
        {{u"brdrhair", 15, -1, -1}, {0, {5, 15}, 0}},
        {{u"", -1, -1, -1}, {0, {}, 0}},
    };
    for (const auto& r : reads)
        EXPECT_EQ(Rtf::BorderFromValue(CValue(r.value), tables), r.border) << r.value.style.ToUtf8();

    struct
    {
        Text::CBorder border;
        CBorderProperty value;
    } writes[] = {
        {{7, {5, 20}, 0xFF0000}, {u"brdrdb", 20, 3, -1}}, // double, not the thick "brdrth"
        {{0, {5, 20}, 0xFF0000}, {u"", -1, -1, -1}},
        {{1, {}, 0x123456}, {u"brdrs", -1, -1, -1}},
        {{24, {Text::unitPoint, 1}, 0}, {u"brdrinset", 20, 0, -1}},
    };
    for (const auto& w : writes)
        EXPECT_TRUE(Rtf::BorderToValue(w.border, tables).GetBorder() == w.value) << w.value.style.ToUtf8();

    // Paragraph shading: a changed colour sets all three words at ratio 0; black over nothing is
    // not written.
    CPropertySet set;
    CBlockFormat shaded;
    shaded.Mask = Text::bfBackgroundColor;
    Rtf::WriteParagraphShading(shaded, set, tables);
    EXPECT_EQ(Names(set), "");
    shaded.BackgroundColor = 0xFF0000;
    Rtf::WriteParagraphShading(shaded, set, tables);
    EXPECT_EQ(Names(set), "shading=0 cfpat=3 cbpat=3 ");
    EXPECT_EQ(Rtf::ReadBlockFormat(set, tables).BackgroundColor, 0xFF0000u);
}

TEST(RtfFormatConversion, CellFormatEndsWithCellx)
{
    // In RTF cellx closes the definition of its cell, so a border or shading word behind it would
    // belong to the next cell. The set starts with cellx right after the border, and the writer
    // has to put the added words in front of it.
    Rtf::CHeaderTables tables = Tables();
    CPropertySet set =
        Set({{u"clbrdrb", CValue(CBorderProperty{u"brdrs", 10, 0, -1})}, {u"cellx", CValue(2880)}});
    CBlockFormat f;
    Rtf::ReadCellBorders(set, f, tables);
    f.Borders[Text::borderBottom].Style = 4;
    f.Borders[Text::borderDiagonalUp] = {1, {5, 5}, 0xFF0000};
    f.Mask |= Text::BorderMaskBit(Text::borderDiagonalUp) | Text::bfBackgroundColor;
    f.BackgroundColor = 0x0000FF;
    Rtf::WriteCellFormat(f, set, tables);
    EXPECT_EQ(Names(set), "clbrdrb cldgll clshdng=0 clcfpat=1 clcbpat=1 cellx=2880 ");
    // Names() shows no border values, so the changed style is checked here: 4 is written as
    // brdrdash.
    EXPECT_EQ(set.Get(u"clbrdrb").GetBorder().style.ToUtf8(), "brdrdash");
    CBlockFormat back;
    Rtf::ReadCellBorders(set, back, tables);
    Rtf::ReadCellShading(set, back, tables);
    EXPECT_EQ(back.Borders[Text::borderDiagonalUp], f.Borders[Text::borderDiagonalUp]);
    EXPECT_EQ(back.BackgroundColor, 0x0000FFu);
}

TEST(RtfFormatConversion, RowPadding)
{
    struct
    {
        // The sides stand in the order left, top, right, bottom, and a side of 0 is not written.
        // The trgaph value is half the sum of left and right, rounded towards zero: (108 + 108) /
        // 2 = 108, 1 / 2 = 0, -3 / 2 = -1. It is left out when both are 0, as in the third case.
        Text::CPadding padding;
        std::string written;
    } cases[] = {
        {{108, 0, 108, 0}, "\\trgaph108\\trpaddl108\\trpaddfl3\\trpaddr108\\trpaddfr3"},
        {{1, 0, 0, 0}, "\\trgaph0\\trpaddl1\\trpaddfl3"},
        {{0, 5, 0, -7}, "\\trpaddt5\\trpaddft3\\trpaddb-7\\trpaddfb3"},
        {{-3, 0, 0, 0}, "\\trgaph-1\\trpaddl-3\\trpaddfl3"},
    };
    for (const auto& c : cases)
    {
        CBlockFormat f;
        f.Mask = Text::bfPadding;
        f.Padding = c.padding;
        EXPECT_EQ(TestSupport::Store(
                      [&](Korv::CArchive& ar)
                      {
                          Rtf::WriteRowPadding(f, ar);
                          // The second call writes to the same archive, so anything it wrote would
                          // show up behind the expected text.
                          f.Mask = 0;
                          Rtf::WriteRowPadding(f, ar); // without the padding feature nothing
                      }),
                  c.written);
    }
}

// The sets in force at every text event of a file.
struct CSetCollector : RtfTest::CModuleReaders
{
    // The key has no keyword, so the handler gets every text event and not just one certain text.
    CSetCollector() { parser.AddHandler(Rtf::CHandlerKey(Rtf::ET_Text), this, &CSetCollector::OnText); }
    void OnText(const Rtf::CHandlerKey&, Rtf::CParser&)
    {
        characterSets.push_back(format.CharacterSet());
        paragraphSets.push_back(format.ParagraphSet());
    }
    std::vector<CPropertySet> characterSets, paragraphSets;
};

// The set's items without the named ones, and the named ones that end it, in order.
std::pair<std::string, std::string> Split(const CPropertySet& set, const std::vector<std::string>& resetNames)
{
    std::string rest, tail;
    for (const auto& a : set)
    {
        CPropertySet one;
        one.Add(a.Name(), a.Value());
        bool reset = std::find(resetNames.begin(), resetNames.end(), a.Name().ToUtf8()) != resetNames.end();
        (reset ? tail : rest) += Names(one);
    }
    return {rest, tail};
}

TEST(RtfFormatConversion, WritingBackWhatWasReadKeepsTheFixturesSets)
{
    for (const char* name :
         {"rtf/headers.rtf", "rtf/pandoc.rtf", "rtf/stylesheet.rtf", "rtf/picture.rtf", "rtf/hostile.rtf"})
    {
        CSetCollector c;
        RtfTest::CMemoryInput in(RtfTest::ReadFixture(name));
        try
        {
            c.parser.Parse(&in.file, nullptr);
        }
        catch (const Korv::CCheckException&)
        {
            // the hostile file ends damaged; the sets met before count
        }
        // Without a text event the loops below would have nothing to check and would pass.
        EXPECT_FALSE(c.characterSets.empty()) << name;
        for (const CPropertySet& set : c.characterSets)
        {
            CPropertySet written = set;
            Rtf::WriteCharFormat(Rtf::ReadCharFormat(c.tables, set), written, c.tables);
            auto before = Split(set, {"fs"});
            auto after = Split(written, {"fs"});
            EXPECT_EQ(after.first, before.first) << name;
            // The size is written anew each time: an existing fs keeps its value, and a set
            // without one gains the default of 24.
            EXPECT_EQ(after.second, before.second.empty() ? "fs=24 " : before.second) << name;
            EXPECT_EQ(written.Count(), set.Count() + (set.Has(u"fs") ? 0 : 1));
        }
        for (const CPropertySet& set : c.paragraphSets)
        {
            CPropertySet written = set;
            CBlockFormat f = Rtf::ReadBlockFormat(set, c.tables);
            Rtf::WriteAlignment(f, written);
            Rtf::WriteFirstIndent(f, written);
            Rtf::WriteLineSpacing(f, written);
            Rtf::WriteParagraphBorders(f, written, c.tables);
            Rtf::WriteParagraphShading(f, written, c.tables);
            const std::vector<std::string> reset = {"Alignment_", "fi", "sl", "slmult"};
            EXPECT_EQ(Split(written, reset).first, Split(set, reset).first) << name;
            std::string tail = Split(written, reset).second;
            EXPECT_EQ(tail.rfind("Alignment_=", 0), 0u) << name << ": " << tail;
            // The reset words must also be the very end of the set, with no kept word between or
            // behind them.
            EXPECT_EQ(Names(written).substr(Names(written).size() - tail.size()), tail) << name;
            // The strings above hide border values and let the reset words change, so the format
            // read back is compared as a whole.
            EXPECT_EQ(Rtf::ReadBlockFormat(written, c.tables), f) << name;
        }
    }
}
} // namespace
