/*
 * Turns the sprm lists of paragraph marks, runs and table rows into property records and writes
 * edited records back. Reading walks a list in order and lets one sprm after another change the
 * record, so as a rule the later of two that set the same property wins. Writing relies on this:
 * it reads the kept list into an old record, compares that with the new one and appends sprms for
 * the differences. Table rows differ, since a changed row has its table sprms dropped and a new
 * definition built. Readers and writers must agree on codes, byte layouts and value mappings, and
 * the format masks say what counts as defined.
 */
#include "doc/docpropertyconversion.h"

#include "doc/doccolors.h"
#include "doc/docproperties.h"
#include "doc/docstructures.h"
#include "general/texttools.h"
#include "general/texttoolsformats.h"
#include "word/wordstorages.h"

#include <algorithm>

namespace Doc
{
namespace
{
using Text::CBlockFormat;
using Text::CCharFormat;

// Deeper tables than this are no file's; the depth is summed in 64 bits until checked.
constexpr std::int64_t maxTableDepth = 64;
// A row no sprmTInsert may grow past.
constexpr int maxRowCells = 4096;

// A sprm with its operand, as a walk of a list gives it.
struct CSprm
{
    std::uint16_t code;
    const std::uint8_t* operand;
    int size;

    // Reads operands of 1, 2 or 4 bytes as one number. Another size, such as 3 bytes or a long
    // variable operand, gives 0 and no error, so the cases with longer operands read the bytes
    // themselves.
    std::int32_t Value() const { return size == 1 || size == 2 || size == 4 ? GetSprmOperandValue(operand, size) : 0; }
    // Belongs before a read at fixed offsets, as in the paragraph shading and border cases; a
    // length other than the wanted one makes the file corrupt.
    void RequireSize(int wanted) const
    {
        if (size != wanted)
            ThrowFileCorrupt();
    }
};

template <class F> void ForEachListSprm(const CByteList& list, F&& f)
{
    ForEachSprm(list, [&](std::uint16_t code, const std::uint8_t* operand, int size) { f(CSprm{code, operand, size}); });
}

// Stores the border and its mask bit together. Changed looks at the mask, so a border stored
// without its bit would count as not given and would not be written.
void SetBorder(CBlockFormat& format, int side, const Text::CBorder& border)
{
    format.Borders[side] = border;
    format.Mask |= Text::BorderMaskBit(side);
}

// The .doc order of the four sides (top, left, bottom, right) in the engine's.
constexpr int docSides[4] = {Text::borderTop, Text::borderLeft, Text::borderBottom, Text::borderRight};

// Takes the new absolute depth, not a step: sprmPItap passes its operand, sprmPDtap the sum with
// the present depth. Depth 2 with a step of -1 gives 1, while depth 0 with the same step gives -1
// and fails as corrupt.
void AddTableDepth(CParagraphProperties& p, std::int64_t depth)
{
    if (depth < 0 || depth > maxTableDepth)
        ThrowFileCorrupt();
    p.tableDepth = static_cast<int>(depth);
}

// Declared ahead because list, style and sprm call one another in a circle: a style's own list can
// hold sprmPIstd.
void ApplyParagraphSprm(const CSprm& sprm, const CStyleSheet& styles, CParagraphProperties& p, std::vector<int>& applying);

void ApplyParagraphList(const CByteList& grpprl, const CStyleSheet& styles, CParagraphProperties& p, std::vector<int>& applying)
{
    ForEachListSprm(grpprl, [&](const CSprm& sprm) { ApplyParagraphSprm(sprm, styles, p, applying); });
}

// Applies a paragraph style on top of what p already holds, so a property the style does not
// mention keeps its earlier value. The vector is a stack of the styles whose lists are being read
// at this moment.
void ApplyStyle(int istd, const CStyleSheet& styles, CParagraphProperties& p, std::vector<int>& applying)
{
    const CStyleEntry* style = istd >= 0 && istd != noStyleIndex && istd < static_cast<int>(styles.styles.size())
                                   ? styles.styles[static_cast<size_t>(istd)].get()
                                   : nullptr;
    if (!style || style->GetKind() != CStyleEntry::kindParagraph)
    {
        // An index with no paragraph style behind it puts the whole record back to its defaults,
        // the table fields included.
        p = CParagraphProperties();
        return;
    }
    // A chain back to a style being applied stops there.
    if (std::find(applying.begin(), applying.end(), istd) != applying.end())
        return;
    const CParagraphProperties saved = p;
    // Pushed before the walk and popped after it, so the index blocks re-entry only while its own
    // list is read; the same style can be applied again later in the outer list.
    applying.push_back(istd);
    ApplyParagraphList(style->paragraphList, styles, p, applying);
    applying.pop_back();
    // Depth and the row, cell and table marks describe where the paragraph stands, so what the
    // style's list did to them is undone. Format, list override and outline level stay as the
    // style left them.
    p.tableDepth = saved.tableDepth;
    p.rowEnd = saved.rowEnd;
    p.innerCell = saved.innerCell;
    p.inTable = saved.inTable;
}

// Codes without a case here are passed over. WriteParagraphProperties appends to the kept list and
// does not rebuild it, so those sprms stay in it.
void ApplyParagraphSprm(const CSprm& sprm, const CStyleSheet& styles, CParagraphProperties& p, std::vector<int>& applying)
{
    CBlockFormat& f = p.format;
    switch (sprm.code)
    {
    case sprmPIstd:
        ApplyStyle(static_cast<std::uint16_t>(sprm.Value()), styles, p, applying);
        break;
    case 0x2403: // sprmPJc80
    case 0x2461: // sprmPJc
        f.Alignment = sprm.Value() >= 0 && sprm.Value() <= 3 ? sprm.Value() : 0;
        f.Mask |= Text::bfAlignment;
        break;
    case 0x2416: // sprmPFInTable
        p.inTable = sprm.Value() == 1;
        break;
    // The outer and the nested row end share one flag; on writing, the table depth chooses between
    // the two codes again.
    case 0x2417: // sprmPFTtp
    case 0x244C: // sprmPFInnerTtp
        p.rowEnd = sprm.Value() == 1;
        break;
    case 0x244B: // sprmPFInnerTableCell
        p.innerCell = sprm.Value() == 1;
        break;
    case 0x6649: // sprmPItap
        AddTableDepth(p, sprm.Value());
        break;
    case 0x664A: // sprmPDtap
        AddTableDepth(p, std::int64_t{p.tableDepth} + sprm.Value());
        break;
    case 0x2640: // sprmPOutLvl
        p.outlineLevel = sprm.Value() >= 0 && sprm.Value() <= 9 ? sprm.Value() : -1;
        break;
    case 0x260A: // sprmPIlvl
        f.ListLevel = sprm.Value();
        f.Mask |= Text::bfListLevel;
        break;
    case 0x460B: // sprmPIlfo
    {
        // A positive operand is the override's number as it is: writers of long documents go past
        // 2,046, and a number past the file's overrides gives no list type later. Only the negative
        // form stops at -2,046; -2,047 and below name no override.
        const int value = sprm.Value();
        // So 12 stays 12 and 3000 stays 3000, while -12 gives 12 and -3000 gives 0.
        p.listOverride = value >= 0 ? value : value >= -2046 ? -value : 0;
        break;
    }
    case 0x8411: // sprmPDxaLeft180
    case 0x8460: // sprmPDxaLeft1
        f.FirstLineIndent = {Text::unitTwip, sprm.Value()};
        f.Mask |= Text::bfFirstLineIndent;
        break;
    case 0x4457: // sprmPDxcLeft1
        f.FirstLineIndent = {Text::unitCharHundredth, sprm.Value()};
        f.Mask |= Text::bfFirstLineIndent;
        break;
    case 0x6412: // sprmPDyaLine
        sprm.RequireSize(4);
        ReadLspd(sprm.operand, f);
        break;
    case 0x442D: // sprmPShd80
        sprm.RequireSize(2);
        f.BackgroundColor = Shd80ToColor(GetWord(sprm.operand));
        f.Mask |= Text::bfBackgroundColor;
        break;
    case 0xC64D: // sprmPShd
        sprm.RequireSize(10);
        f.BackgroundColor = ShdToColor(sprm.operand);
        f.Mask |= Text::bfBackgroundColor;
        break;
    case 0x6424: // sprmPBrcTop80 to sprmPBrcRight80
    case 0x6425:
    case 0x6426:
    case 0x6427:
        sprm.RequireSize(4);
        // The four codes run in the order of docSides: 0x6426 gives index 2, the bottom border.
        SetBorder(f, docSides[sprm.code - 0x6424], Brc80ToBorder(sprm.operand));
        break;
    case 0xC64E: // sprmPBrcTop to sprmPBrcRight
    case 0xC64F:
    case 0xC650:
    case 0xC651:
        sprm.RequireSize(8);
        SetBorder(f, docSides[sprm.code - 0xC64E], BrcToBorder(sprm.operand));
        break;
    default:
        break;
    }
}

// Switching an effect off also clears its mask bit, so after a read an effect that is off looks
// like one that was not mentioned. A record with the mask bit but without the flag is different:
// AppendCharChanges writes it as an explicit 0.
void SetEffect(CCharFormat& f, std::uint32_t bit, bool set)
{
    if (set)
    {
        f.Flags |= bit;
        f.Mask |= bit;
    }
    else
    {
        f.Flags &= ~bit;
        f.Mask &= ~bit;
    }
}

// Font indexes gathered over a whole list, -1 where no sprm gave one. They become a font name only
// after the walk, when the last value of each is known.
struct CFontIndexes
{
    int ascii = -1;
    int eastAsian = -1;
    int other = -1;
    int complex = -1;
};

void ApplyCharSprm(const CSprm& sprm, CCharProperties& c, CFontIndexes& fonts)
{
    CCharFormat& f = c.format;
    switch (sprm.code)
    {
    case 0x0800: // sprmCFRMarkDel
        c.deleted = sprm.Value() != 0;
        break;
    case 0x0806: // sprmCFData
        c.data = sprm.Value() != 0;
        break;
    case 0x080A: // sprmCFOle2
    case 0x0856: // sprmCFObj
        c.object = c.object || sprm.Value() != 0;
        break;
    case 0x0855: // sprmCFSpec
        c.special = sprm.Value() != 0;
        break;
    case 0x0835: // sprmCFBold
        // Only the lowest bit counts: 0x81 switches the effect on, 0x80 and 0 switch it off. The
        // italic, strike, caps and hidden cases read their operands the same way.
        SetEffect(f, Text::cfBold, sprm.Value() & 1);
        break;
    case 0x0836: // sprmCFItalic
        SetEffect(f, Text::cfItalic, sprm.Value() & 1);
        break;
    case 0x0837: // sprmCFStrike
    case 0x2A53: // sprmCFDStrike
        // Single and double strike share one flag, as small caps and caps do below, so the last of
        // the pair in the list decides.
        SetEffect(f, Text::cfStrikeThrough, sprm.Value() & 1);
        break;
    case 0x083A: // sprmCFSmallCaps
    case 0x083B: // sprmCFCaps
        SetEffect(f, Text::cfAllCaps, sprm.Value() & 1);
        break;
    case 0x083C: // sprmCFVanish
        SetEffect(f, Text::cfHidden, sprm.Value() & 1);
        break;
    case 0x2A3E: // sprmCKul
        SetEffect(f, Text::cfUnderline, sprm.Value() != 0);
        break;
    case 0x2A48: // sprmCIss
        // One operand drives both flags, and each call clears its flag for the other values: 2
        // leaves subscript set, 1 superscript, 0 neither.
        SetEffect(f, Text::cfSubscript, sprm.Value() == 2);
        SetEffect(f, Text::cfSuperscript, sprm.Value() == 1);
        break;
    case 0x2A42: // sprmCIco
        f.TextColor = GetIcoColor(sprm.Value());
        f.Mask |= Text::cfTextColor;
        break;
    case 0x6870: // sprmCCv
        f.TextColor = CvToColor(sprm.operand);
        f.Mask |= Text::cfTextColor;
        break;
    case 0x2A0C: // sprmCHighlight
        f.BackgroundColor = GetIcoColor(sprm.Value());
        f.Mask |= Text::cfBackgroundColor;
        break;
    case 0x4866: // sprmCShd80
        f.BackgroundColor = Shd80ToColor(static_cast<std::uint16_t>(sprm.Value()));
        f.Mask |= Text::cfBackgroundColor;
        break;
    case 0xCA71: // sprmCShd
        sprm.RequireSize(10);
        f.BackgroundColor = ShdToColor(sprm.operand);
        f.Mask |= Text::cfBackgroundColor;
        break;
    case 0x4A43: // sprmCHps
        f.Size = {Text::unitHalfPoint, sprm.Value()};
        f.Mask |= Text::cfSize;
        break;
    case 0x4A30: // sprmCIstd
        c.styleIndex = static_cast<std::uint16_t>(sprm.Value());
        break;
    case 0x2A33: // sprmCPlain
    case 0xCA47: // sprmCMajority
        // Formatting and style index return to their defaults, while marks such as deleted,
        // special and symbol stay.
        f = CCharFormat();
        c.styleIndex = noStyleIndex;
        break;
    case 0x4A4F: // sprmCRgFtc0
    case 0x4A50: // sprmCRgFtc1
    case 0x4A51: // sprmCRgFtc2
    case 0x4A5E: // sprmCFtcBi
        // Once a symbol is read its font is fixed; a later font sprm would pair the symbol's
        // character with another font.
        if (!c.symbol)
        {
            const int index = static_cast<std::uint16_t>(sprm.Value());
            (sprm.code == 0x4A4F ? fonts.ascii : sprm.code == 0x4A50 ? fonts.eastAsian
                                             : sprm.code == 0x4A51 ? fonts.other
                                                                   : fonts.complex) = index;
        }
        break;
    case 0x6A09: // sprmCSymbol
        c.symbol = true;
        // The first two operand bytes are the font index, the next two the character. All four
        // fields take the index, so whichever one ReadCharProperties prefers leads to the symbol's
        // font.
        fonts.ascii = fonts.eastAsian = fonts.other = fonts.complex = GetWord(sprm.operand);
        c.symbolChar = static_cast<char16_t>(GetWord(sprm.operand + 2));
        break;
    case 0x6A03: // sprmCPicLocation
        c.pictureLocation = sprm.Value();
        break;
    default:
        break;
    }
}

Quillex::CWordCellDefinition FreshCell(int width = 0)
{
    Quillex::CWordCellDefinition cell;
    cell.width = width;
    return cell;
}

// The vertical merge flags of sprmTVertMerge and TC80: 1 merged into the cell above, 2 or 3 the
// first of a merged set.
int VerticalMergeState(int flags)
{
    // The result is the engine's state: 0 not merged, 1 first of a set, 2 continuing.
    // WriteTableRowProperties maps it back with 3 for a first cell, so a source value of 2 returns
    // as 3 once the row is rewritten.
    return flags == 1 ? 2 : flags == 0 ? 0 : 1;
}

// Reads a 20-byte cell record: a word of flags at offset 0, then four borders of 4 bytes from
// offset 4. The word at offset 2 is not used, as the width comes from the row's edges.
void ApplyTc80(const std::uint8_t* tc, Quillex::CWordCellDefinition& cell)
{
    CBlockFormat& f = cell.cellFormat;
    for (int side : docSides)
        f.Mask &= ~Text::BorderMaskBit(side);
    for (int i = 0; i < 4; ++i)
    {
        const std::uint8_t* brc = tc + 4 + 4 * i;
        // A border whose second byte is zero leaves its side undefined and does not define an
        // empty border. The writer relies on this when it gives an undefined side zero bytes.
        if (brc[1] != 0)
            SetBorder(f, docSides[i], Brc80ToBorder(brc));
    }
    // For example, 0x0160 has 3 in bits 5 and 6 and 2 in bits 7 and 8: the cell starts a vertical
    // set and gets alignment flag 8.
    const int tcgrf = GetWord(tc);
    // fFirstMerged starts a merged set, fMerged continues it.
    cell.horizontalMerge = tcgrf & 1 ? 1 : tcgrf & 2 ? 2 : 0;
    cell.verticalMerge = VerticalMergeState(tcgrf >> 5 & 3);
    static constexpr std::uint32_t alignments[4] = {2, 4, 8, 2};
    const std::uint32_t alignment = alignments[tcgrf >> 7 & 3];
    f.Flags |= alignment;
    f.Mask |= alignment;
}

// The cells [first, limit) that lie in the row.
template <class F> void ForCells(CTableRowProperties& row, int first, int limit, F&& f)
{
    // Both ends are cut to the row, so an operand that names cells the row lacks changes nothing,
    // and neither does an empty or reversed range.
    for (int i = std::max(first, 0); i < limit && i < static_cast<int>(row.cells.size()); ++i)
        f(row.cells[static_cast<size_t>(i)]);
}

// Entry i colours cell firstCell + i: 30 bytes with firstCell 22 reach cells 22, 23 and 24.
// Entries past the end of the row are dropped.
void ApplyShadingFrom(CTableRowProperties& row, const CSprm& sprm, int firstCell)
{
    if (sprm.size % 10 != 0)
        ThrowFileCorrupt();
    for (int i = 0; i < sprm.size / 10; ++i)
        ForCells(row, firstCell + i, firstCell + i + 1, [&](Quillex::CWordCellDefinition& cell) {
            cell.cellFormat.BackgroundColor = ShdToColor(sprm.operand + 10 * i);
            cell.cellFormat.Mask |= Text::bfBackgroundColor;
        });
}

// The cases that address cells act on those present at that moment, so they have an effect only
// after a definition or an insertion has made cells.
void ApplyTableSprm(const CSprm& sprm, CTableRowProperties& row)
{
    const std::uint8_t* op = sprm.operand;
    switch (sprm.code)
    {
    case sprmTDefTable:
    {
        // The operand holds the count, then count + 1 edges of two bytes, then 20-byte cell
        // records. The records therefore start at 1 + 2 * (count + 1), which is byte 9 for three
        // cells. An empty operand gives count 0 and head 3 and fails the size test.
        const int count = sprm.size >= 1 ? op[0] : 0;
        const int head = 2 * count + 3;
        if (sprm.size < head || (sprm.size - head) % 20 != 0)
            ThrowFileCorrupt();
        // A second definition in the list replaces the cells of the first with their shading and
        // merges; the borders in row.format stay.
        row.cells.clear();
        // A width is the distance between neighbouring edges, read as signed words because an edge
        // can lie left of zero: edges -100, 1400 and 2900 give two cells of 1500.
        for (int i = 0; i < count; ++i)
            row.cells.push_back(FreshCell(static_cast<std::int16_t>(GetWord(op + 3 + 2 * i)) -
                                          static_cast<std::int16_t>(GetWord(op + 1 + 2 * i))));
        // With fewer records than cells the last cells stay fresh, and surplus records are not
        // read.
        const int records = std::min((sprm.size - head) / 20, count);
        for (int i = 0; i < records; ++i)
            ApplyTc80(op + head + 20 * i, row.cells[static_cast<size_t>(i)]);
        break;
    }
    case 0xD605: // sprmTTableBorders80
        sprm.RequireSize(24);
        for (int i = 0; i < 6; ++i)
            SetBorder(row.format, i < 4 ? docSides[i] : i == 4 ? Text::borderInsideHorizontal : Text::borderInsideVertical,
                      Brc80ToBorder(op + 4 * i));
        break;
    case 0xD613: // sprmTTableBorders
        sprm.RequireSize(48);
        for (int i = 0; i < 6; ++i)
            SetBorder(row.format, i < 4 ? docSides[i] : i == 4 ? Text::borderInsideHorizontal : Text::borderInsideVertical,
                      BrcToBorder(op + 8 * i));
        break;
    case 0xD609: // sprmTDefTableShd80
        if (sprm.size % 2 != 0)
            ThrowFileCorrupt();
        for (int i = 0; i < sprm.size / 2; ++i)
            ForCells(row, i, i + 1, [&](Quillex::CWordCellDefinition& cell) {
                cell.cellFormat.BackgroundColor = Shd80ToColor(GetWord(op + 2 * i));
                cell.cellFormat.Mask |= Text::bfBackgroundColor;
            });
        break;
    case 0xD612: // sprmTDefTableShd
    case 0xD670: // sprmTDefTableShdRaw
        ApplyShadingFrom(row, sprm, 0);
        break;
    case 0xD616: // sprmTDefTableShd2nd
    case 0xD671: // sprmTDefTableShdRaw2nd
        ApplyShadingFrom(row, sprm, 22);
        break;
    case 0xD60C: // sprmTDefTableShd3rd
    case 0xD672: // sprmTDefTableShdRaw3rd
        ApplyShadingFrom(row, sprm, 44);
        break;
    case 0xD61A: // sprmTBrcTopCv to sprmTBrcRightCv
    case 0xD61B:
    case 0xD61C:
    case 0xD61D:
    {
        const int side = docSides[sprm.code - 0xD61A];
        for (int i = 0; i < sprm.size / 4; ++i)
            ForCells(row, i, i + 1, [&](Quillex::CWordCellDefinition& cell) {
                // Only the colour changes. The mask is left alone, so a side that the cell record
                // did not define stays undefined.
                cell.cellFormat.Borders[side].Color = CvToColor(op + 4 * i);
            });
        break;
    }
    case 0xD62B: // sprmTVertMerge
        sprm.RequireSize(2);
        ForCells(row, op[0], op[0] + 1, [&](Quillex::CWordCellDefinition& cell) { cell.verticalMerge = VerticalMergeState(op[1]); });
        break;
    case 0x7621: // sprmTInsert
    {
        const int at = std::min<int>(op[0], static_cast<int>(row.cells.size()));
        const int count = op[1];
        // One operand adds at most 255 cells, so the limit matters for lists that repeat the sprm.
        if (static_cast<int>(row.cells.size()) + count > maxRowCells)
            ThrowFileCorrupt();
        row.cells.insert(row.cells.begin() + at, static_cast<size_t>(count), FreshCell(static_cast<std::int16_t>(GetWord(op + 2))));
        break;
    }
    case 0x5622: // sprmTDelete
    {
        // first is cut to the row before it serves as the lower bound of std::clamp, whose
        // behaviour is undefined if that bound is above the upper one. A reversed range of 4 to 2
        // becomes 4 to 4 and erases nothing.
        const int first = std::min<int>(op[0], static_cast<int>(row.cells.size()));
        const int limit = std::clamp<int>(op[1], first, static_cast<int>(row.cells.size()));
        row.cells.erase(row.cells.begin() + first, row.cells.begin() + limit);
        break;
    }
    case 0x7623: // sprmTDxaCol
        ForCells(row, op[0], op[1], [&](Quillex::CWordCellDefinition& cell) { cell.width = static_cast<std::int16_t>(GetWord(op + 2)); });
        break;
    case 0x5624: // sprmTMerge
        // The whole range is marked as continuing before its first cell is marked as the start; in
        // the other order the start would be overwritten. Limits 1 and 4 give state 1 for cell 1
        // and state 2 for cells 2 and 3.
        ForCells(row, op[0], op[1], [&](Quillex::CWordCellDefinition& cell) { cell.horizontalMerge = 2; });
        ForCells(row, op[0], op[0] + 1, [&](Quillex::CWordCellDefinition& cell) {
            if (op[0] < op[1])
                cell.horizontalMerge = 1;
        });
        break;
    case 0x5625: // sprmTSplit
        ForCells(row, op[0], op[1], [&](Quillex::CWordCellDefinition& cell) { cell.horizontalMerge = 0; });
        break;
    case 0x563A: // sprmTIstd
        row.styleIndex = static_cast<std::uint16_t>(sprm.Value());
        break;
    default:
        break;
    }
}

// A feature is written when the new record defines it and the old one does not, or holds another
// value.
bool Changed(std::uint32_t newMask, std::uint32_t oldMask, std::uint32_t bit, bool differs)
{
    // A feature that the new record does not define gives false whatever the old one held, so its
    // kept sprm stays in force. To change it, the new record has to define it with another value.
    return (newMask & bit) && (!(oldMask & bit) || differs);
}

// Appends to a kept list, first cutting what follows its last whole sprm (a writer's padding),
// which appended sprms would otherwise be read through.
class CListAppender
{
public:
    explicit CListAppender(CByteList& list) : m_list(list) {}
    void Sprm(std::uint16_t code, std::uint32_t value)
    {
        Prepare();
        AppendSprm(m_list, code, value);
    }
    void Operand(std::uint16_t code, const std::uint8_t* bytes, int size)
    {
        Prepare();
        AppendSprmOperand(m_list, code, bytes, size);
    }

private:
    void Prepare()
    {
        // Cut once, on the first append. A pass that finds no difference leaves the list as it was
        // to the byte, and after the first append the list ends in a whole sprm anyway.
        if (!m_prepared)
            m_list.SetSize(GetSprmListEnd(m_list));
        m_prepared = true;
    }
    CByteList& m_list;
    bool m_prepared = false;
};

// Appends sprms for what n defines differently from o, which must be the state read from the same
// list. Style, special mark and format are compared; the record's other fields take no part.
void AppendCharChanges(const CCharProperties& n, const CCharProperties& o, CListAppender& out, const CFontTable& fonts)
{
    const CCharFormat& nf = n.format;
    const CCharFormat& of = o.format;
    if (n.styleIndex != o.styleIndex && n.styleIndex != noStyleIndex)
        out.Sprm( 0x4A30, static_cast<std::uint32_t>(n.styleIndex));
    if (n.special && !o.special)
        out.Sprm( 0x0855, 1);
    if (Changed(nf.Mask, of.Mask, Text::cfFontName, nf.FontName != of.FontName))
    {
        const int index = fonts.FindFont(nf.FontName);
        if (index < 0)
            KORV_INTERNAL_ERROR();
        // The four font sprms get the same index, so ReadCharProperties, which consults two of
        // them, finds this name again whatever font sprms came earlier in the list.
        for (std::uint16_t code : {0x4A4F, 0x4A50, 0x4A51, 0x4A5E})
            out.Sprm( code, static_cast<std::uint32_t>(index));
    }
    if (Changed(nf.Mask, of.Mask, Text::cfSize, nf.Size != of.Size))
        out.Sprm( 0x4A43, static_cast<std::uint32_t>(Quillex::ConvertMeasure(nf.Size, Text::unitHalfPoint)));
    if (Changed(nf.Mask, of.Mask, Text::cfTextColor, nf.TextColor != of.TextColor))
    {
        // The nearest palette colour goes first, for readers that know only the old sprm, and the
        // exact colour second. The order matters because reading both leaves the later value. The
        // background below follows the same pattern.
        out.Sprm( 0x2A42, static_cast<std::uint32_t>(FindNearestIco(nf.TextColor)));
        std::uint8_t cv[4];
        ColorToCv(nf.TextColor, cv);
        out.Sprm( 0x6870, GetLong(cv));
    }
    if (Changed(nf.Mask, of.Mask, Text::cfBackgroundColor, nf.BackgroundColor != of.BackgroundColor))
    {
        out.Sprm( 0x4866, ColorToShd80(nf.BackgroundColor));
        const CShd shd = ColorToShd(nf.BackgroundColor);
        out.Operand( 0xCA71, shd.data(), static_cast<int>(shd.size()));
    }
    const auto effect = [&](std::uint32_t bit) {
        return Changed(nf.Mask, of.Mask, bit, (nf.Flags & bit) != (of.Flags & bit));
    };
    const auto flag = [&](std::uint32_t bit) { return (nf.Flags & bit) ? 1u : 0u; };
    for (auto [bit, code] : {std::pair{Text::cfBold, 0x0835}, std::pair{Text::cfItalic, 0x0836},
                             std::pair{Text::cfUnderline, 0x2A3E}, std::pair{Text::cfStrikeThrough, 0x0837}})
        if (effect(bit))
            out.Sprm( static_cast<std::uint16_t>(code), flag(bit));
    // Both effects live in one sprm, so a change in either writes the value for the pair. With
    // both flags set, subscript wins.
    if (effect(Text::cfSubscript) || effect(Text::cfSuperscript))
        out.Sprm( 0x2A48, flag(Text::cfSubscript) ? 2 : flag(Text::cfSuperscript) ? 1 : 0);
    for (auto [bit, code] : {std::pair{Text::cfHidden, 0x083C}, std::pair{Text::cfAllCaps, 0x083B}})
        if (effect(bit))
            out.Sprm( static_cast<std::uint16_t>(code), flag(bit));
}

bool AreCellsEqual(const Quillex::CWordCellDefinition& a, const Quillex::CWordCellDefinition& b)
{
    return a.horizontalMerge == b.horizontalMerge && a.verticalMerge == b.verticalMerge && a.width == b.width &&
           a.cellFormat == b.cellFormat;
}

// Writes one shading entry of 10 bytes for each cell, in groups that start at cells 0, 22 and 44
// as ApplyTableSprm reads them. A row of 30 cells gives groups of 22 and 8 and no third one.
void AppendShadingGroups(const CTableRowProperties& row, CListAppender& out, const std::uint16_t (&codes)[3])
{
    for (int group = 0; group < 3; ++group)
    {
        const int first = 22 * group;
        // The last group takes the remaining cells. In a row below maxWrittenCells these are at
        // most 19, or 190 bytes.
        const int limit = group == 2 ? static_cast<int>(row.cells.size()) : std::min(first + 22, static_cast<int>(row.cells.size()));
        if (first >= limit)
            continue;
        CByteList operand;
        for (int i = first; i < limit; ++i)
        {
            const CBlockFormat& f = row.cells[static_cast<size_t>(i)].cellFormat;
            // A cell without a background still gets an entry: entries belong to cells by
            // position, and a gap would shift the colours of the cells after it.
            const CShd shd = f.Defines(Text::bfBackgroundColor) ? ColorToShd(f.BackgroundColor) : GetAutomaticShd();
            for (std::uint8_t b : shd)
                operand.Add(b);
        }
        out.Operand( codes[group], &operand[0], operand.GetSize());
    }
}
} // namespace

void ApplyParagraphSprms(const CByteList& grpprl, const CStyleSheet& styles, CParagraphProperties& properties)
{
    std::vector<int> applying;
    ApplyParagraphList(grpprl, styles, properties, applying);
    // A paragraph in a table without a stated depth lies in an outermost table. This waits for the
    // end of the list because sprmPItap may come after sprmPFInTable.
    if (properties.inTable && properties.tableDepth == 0)
        properties.tableDepth = 1;
}

CCharProperties ReadCharProperties(const CByteList& grpprl, const CFontTable& fontTable)
{
    CCharProperties c;
    CFontIndexes fonts;
    ForEachListSprm(grpprl, [&](const CSprm& sprm) { ApplyCharSprm(sprm, c, fonts); });
    CCharFormat& f = c.format;
    if (f.Defines(Text::cfTextColor))
    {
        // Text in the colour of its background could not be seen, so it falls back to noColor;
        // without a background, white is assumed. This comes after the walk because the two
        // colours can be given in either order.
        const std::uint32_t against = f.Defines(Text::cfBackgroundColor) ? f.BackgroundColor : 0xFFFFFF;
        if (f.TextColor == against)
            f.TextColor = noColor;
    }
    // The font of sprmCRgFtc2 goes before that of sprmCRgFtc0, and the other two are not
    // consulted. An index outside the font table, such as the initial -1, leaves the run without a
    // defined font name.
    const int index = fonts.other != -1 ? fonts.other : fonts.ascii;
    if (index >= 0 && index < static_cast<int>(fontTable.fonts.size()))
    {
        const CFontEntry& font = fontTable.fonts[static_cast<size_t>(index)];
        f.FontName = font.name;
        f.Mask |= Text::cfFontName;
        c.symbolCharset = font.body[3] == 2;
    }
    return c;
}

CTableRowProperties ReadTableRowProperties(const CByteList& grpprl)
{
    CTableRowProperties row;
    ForEachListSprm(grpprl, [&](const CSprm& sprm) { ApplyTableSprm(sprm, row); });
    return row;
}

void WriteParagraphProperties(const CParagraphProperties& n, CByteList& grpprl, const CStyleSheet& styles)
{
    // Read before the first append and through the styles, so that a property the paragraph
    // already gets from its style is not written again.
    CParagraphProperties o;
    ApplyParagraphSprms(grpprl, styles, o);
    CListAppender out(grpprl);
    const CBlockFormat& nf = n.format;
    const CBlockFormat& of = o.format;
    if (n.inTable != o.inTable)
        out.Sprm( 0x2416, n.inTable);
    if (n.tableDepth != o.tableDepth)
        out.Sprm( 0x6649, static_cast<std::uint32_t>(n.tableDepth));
    if (n.innerCell != o.innerCell)
        out.Sprm( 0x244B, n.innerCell);
    // At depth 0 or 1 the row belongs to an outer table; a deeper row needs the nested code.
    if (n.rowEnd != o.rowEnd)
        out.Sprm( n.tableDepth < 2 ? 0x2417 : 0x244C, n.rowEnd);
    // The level before the list, as Word writes them: readers take the level a list override
    // starts with from what came before it.
    if (nf.ListLevel != of.ListLevel)
        out.Sprm( 0x260A, static_cast<std::uint32_t>(nf.ListLevel));
    if (n.listOverride != o.listOverride)
        out.Sprm( 0x460B, static_cast<std::uint32_t>(n.listOverride));
    if (Changed(nf.Mask, of.Mask, Text::bfBackgroundColor, nf.BackgroundColor != of.BackgroundColor))
    {
        out.Sprm( 0x442D, ColorToShd80(nf.BackgroundColor));
        const CShd shd = ColorToShd(nf.BackgroundColor);
        out.Operand( 0xC64D, shd.data(), static_cast<int>(shd.size()));
    }
    if (Changed(nf.Mask, of.Mask, Text::bfAlignment, nf.Alignment != of.Alignment))
    {
        const std::uint32_t jc = nf.Alignment >= 0 && nf.Alignment <= 3 ? static_cast<std::uint32_t>(nf.Alignment) : 0;
        // Both codes get the value, so an earlier alignment of either kind in the list is
        // overruled.
        out.Sprm( 0x2403, jc);
        out.Sprm( 0x2461, jc);
    }
    if (Changed(nf.Mask, of.Mask, Text::bfFirstLineIndent, nf.FirstLineIndent != of.FirstLineIndent))
    {
        // Written in twips even where the indent was read in character units; coming later in the
        // list, it replaces the kept sprmPDxcLeft1 on reading.
        const auto twips = static_cast<std::uint32_t>(Quillex::ConvertMeasureOr(nf.FirstLineIndent, Text::unitTwip, 0));
        out.Sprm( 0x8411, twips);
        out.Sprm( 0x8460, twips);
    }
    if (Changed(nf.Mask, of.Mask, Text::bfLineSpacing,
                Quillex::GetLineSpacing(nf) != Quillex::GetLineSpacing(of)) &&
        Quillex::GetLineSpacing(nf).first != 0)
    {
        const auto lspd = MakeLspd(nf);
        out.Sprm( 0x6412, GetLong(lspd.data()));
    }
    for (int i = 0; i < 4; ++i)
    {
        const int side = docSides[i];
        if (!Changed(nf.Mask, of.Mask, Text::BorderMaskBit(side), nf.Borders[side] != of.Borders[side]))
            continue;
        out.Sprm( static_cast<std::uint16_t>(0x6424 + i), GetLong(BorderToBrc80(nf.Borders[side]).data()));
        const CBrc brc = BorderToBrc(nf.Borders[side]);
        out.Operand( static_cast<std::uint16_t>(0xC64E + i), brc.data(), static_cast<int>(brc.size()));
    }
}

void WriteCharProperties(const CCharProperties& properties, CByteList& grpprl, const CTableStreamData& tables)
{
    const CCharProperties old = ReadCharProperties(grpprl, tables.fonts);
    CListAppender out(grpprl);
    AppendCharChanges(properties, old, out, tables.fonts);
    // Appending makes a list longer with each edit. Above 500 bytes it is emptied and written anew
    // from the record, compared with the defaults that an empty list gives, so sprms that
    // AppendCharChanges does not write are not carried over. The size is tested even when nothing
    // was appended.
    if (grpprl.GetSize() > 500)
    {
        grpprl.RemoveAll();
        CListAppender fresh(grpprl);
        AppendCharChanges(properties, ReadCharProperties(grpprl, tables.fonts), fresh, tables.fonts);
    }
}

bool AreRowPropertiesEqual(const CTableRowProperties& a, const CTableRowProperties& b)
{
    // The sizes come first because std::equal is given no end for b and would read past it if b
    // had fewer cells.
    return a.styleIndex == b.styleIndex && a.format == b.format && a.cells.size() == b.cells.size() &&
           std::equal(a.cells.begin(), a.cells.end(), b.cells.begin(), AreCellsEqual);
}

void WriteTableRowProperties(const CTableRowProperties& row, CByteList& grpprl)
{
    // An unedited row keeps its list to the byte, with table sprms that have no field in the
    // record.
    if (AreRowPropertiesEqual(row, ReadTableRowProperties(grpprl)))
        return;
    CByteList kept;
    ForEachListSprm(grpprl, [&](const CSprm& sprm) {
        // Bits 10 to 12 of a code name its group, and 5 is the table group: 0xD605 >> 10 is 53,
        // and 53 & 7 is 5. The paragraph code 0x2416 gives 1 and is kept.
        if ((sprm.code >> 10 & 7) != 5)
            AppendSprmOperand(kept, sprm.code, sprm.operand, sprm.size);
    });
    grpprl = kept;
    CListAppender out(grpprl);
    const int count = static_cast<int>(row.cells.size());
    // Tested before the count is stored in a single byte.
    if (count >= maxWrittenCells)
        Korv::GenerateCheck(Quillex::ERR_QLX_DOC_COLUMNS_EXCEEDED);
    CByteList table;
    table.Add(static_cast<std::uint8_t>(count));
    std::uint8_t word[2];
    // Running right edge of the cells: widths 1000 and 1500 give edges 0, 1000 and 2500, one more
    // than there are cells. The reader takes the differences again.
    int center = 0;
    SetWord(word, 0);
    table.Add(word[0]);
    table.Add(word[1]);
    for (const Quillex::CWordCellDefinition& cell : row.cells)
    {
        center += cell.width;
        SetWord(word, static_cast<std::uint16_t>(center));
        table.Add(word[0]);
        table.Add(word[1]);
    }
    // The inverse of VerticalMergeState: state 1, the first of a set, becomes 3 and is stored as 3
    // << 5, or 0x60; state 2 becomes 1.
    static constexpr int vertical[3] = {0, 3, 1};
    for (const Quillex::CWordCellDefinition& cell : row.cells)
    {
        const int state = cell.verticalMerge >= 0 && cell.verticalMerge <= 2 ? cell.verticalMerge : 0;
        SetWord(word, static_cast<std::uint16_t>(vertical[state] << 5));
        // The flags and two zero bytes fill the first 4 bytes; four borders of 4 bytes bring the
        // record to the 20 that the reader expects.
        for (std::uint8_t b : {word[0], word[1], std::uint8_t{0}, std::uint8_t{0}})
            table.Add(b);
        for (int side : docSides)
        {
            const CBrc80 brc = cell.cellFormat.Defines(Text::BorderMaskBit(side)) ? BorderToBrc80(cell.cellFormat.Borders[side]) : CBrc80{};
            for (std::uint8_t b : brc)
                table.Add(b);
        }
    }
    // Goes before the shading sprms: reading a definition clears the cells, so shading placed
    // ahead of it would be lost.
    out.Operand( sprmTDefTable, &table[0], table.GetSize());
    // Without cells there is no shading to write, and &shd80[0] needs at least one byte in the
    // list.
    if (count > 0)
    {
        CByteList shd80;
        for (const Quillex::CWordCellDefinition& cell : row.cells)
        {
            const CBlockFormat& f = cell.cellFormat;
            SetWord(word, f.Defines(Text::bfBackgroundColor) ? ColorToShd80(f.BackgroundColor) : 0xFFFF);
            shd80.Add(word[0]);
            shd80.Add(word[1]);
        }
        out.Operand( 0xD609, &shd80[0], shd80.GetSize());
    }
    AppendShadingGroups(row, out, {0xD612, 0xD616, 0xD60C});
    AppendShadingGroups(row, out, {0xD670, 0xD671, 0xD672});
}
} // namespace Doc
