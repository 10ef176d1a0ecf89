// The schema (ECMA-376, transitional) order of property element children, for placing a child
// that a writer adds to a kept element.
#include "docx/wmlformat.h"

#include <iterator>

namespace OXml
{
namespace
{
// The four revision marks stand first because the run properties of a paragraph mark may open with
// them; one list thus serves both runs and paragraph marks.
const char16_t* const runNames[] = {
    u"w:ins", u"w:del", u"w:moveFrom", u"w:moveTo", u"w:rStyle", u"w:rFonts", u"w:b", u"w:bCs", u"w:i",
    u"w:iCs", u"w:caps", u"w:smallCaps", u"w:strike", u"w:dstrike", u"w:outline", u"w:shadow", u"w:emboss",
    u"w:imprint", u"w:noProof", u"w:snapToGrid", u"w:vanish", u"w:webHidden", u"w:color", u"w:spacing", u"w:w",
    u"w:kern", u"w:position", u"w:sz", u"w:szCs", u"w:highlight", u"w:u", u"w:effect", u"w:bdr", u"w:shd",
    u"w:fitText", u"w:vertAlign", u"w:rtl", u"w:cs", u"w:em", u"w:lang", u"w:eastAsianLayout", u"w:specVanish",
    u"w:oMath", u"w:rPrChange"};
// The paragraph mark's w:rPr, the section and the change record close the list, so a formatting
// child such as w:outlineLvl must land before them.
const char16_t* const paragraphNames[] = {
    u"w:pStyle", u"w:keepNext", u"w:keepLines", u"w:pageBreakBefore", u"w:framePr", u"w:widowControl",
    u"w:numPr", u"w:suppressLineNumbers", u"w:pBdr", u"w:shd", u"w:tabs", u"w:suppressAutoHyphens",
    u"w:kinsoku", u"w:wordWrap", u"w:overflowPunct", u"w:topLinePunct", u"w:autoSpaceDE", u"w:autoSpaceDN",
    u"w:bidi", u"w:adjustRightInd", u"w:snapToGrid", u"w:spacing", u"w:ind", u"w:contextualSpacing",
    u"w:mirrorIndents", u"w:suppressOverlap", u"w:jc", u"w:textDirection", u"w:textAlignment",
    u"w:textboxTightWrap", u"w:outlineLvl", u"w:divId", u"w:cnfStyle", u"w:rPr", u"w:sectPr", u"w:pPrChange"};
// The children of w:tblPrEx are a subsequence of these.
const char16_t* const tableNames[] = {
    u"w:tblStyle", u"w:tblpPr", u"w:tblOverlap", u"w:bidiVisual", u"w:tblStyleRowBandSize",
    u"w:tblStyleColBandSize", u"w:tblW", u"w:jc", u"w:tblCellSpacing", u"w:tblInd", u"w:tblBorders", u"w:shd",
    u"w:tblLayout", u"w:tblCellMar", u"w:tblLook", u"w:tblCaption", u"w:tblDescription", u"w:tblPrChange",
    u"w:tblPrExChange"};
// The schema lets the first twelve, up to w:hidden, stand in any order, so theirs is just one
// valid choice. The last three must follow them in this order.
const char16_t* const rowNames[] = {
    u"w:cnfStyle", u"w:divId", u"w:gridBefore", u"w:gridAfter", u"w:wBefore", u"w:wAfter", u"w:cantSplit",
    u"w:trHeight", u"w:tblHeader", u"w:tblCellSpacing", u"w:jc", u"w:hidden", u"w:ins", u"w:del",
    u"w:trPrChange"};
// The revision children w:cellIns, w:cellDel and w:cellMerge come after all the formatting, just
// before the change record.
const char16_t* const cellNames[] = {
    u"w:cnfStyle", u"w:tcW", u"w:gridSpan", u"w:hMerge", u"w:vMerge", u"w:tcBorders", u"w:shd", u"w:noWrap",
    u"w:tcMar", u"w:textDirection", u"w:tcFitText", u"w:vAlign", u"w:hideMark", u"w:headers", u"w:cellIns",
    u"w:cellDel", u"w:cellMerge", u"w:tcPrChange"};
// w:tblBorders and w:tcBorders alike.
const char16_t* const borderNames[] = {u"w:top",     u"w:start",   u"w:left",    u"w:bottom", u"w:end",
                                       u"w:right",   u"w:insideH", u"w:insideV", u"w:tl2br",  u"w:tr2bl"};

// The values index the array of maps, so they must run from 0 without gaps. orderCount stays last,
// as it is both the array's size and the bound of the clearing loop. A new kind goes before it and
// needs its own Fill call.
enum TOrder
{
    runOrder,
    paragraphOrder,
    tableOrder,
    rowOrder,
    cellOrder,
    borderOrder,
    orderCount
};

// The maps are built on the first call and live until the program ends, so a reference to one
// stays good through filling and clearing. Each kind has a map of its own because the orders
// conflict: w:jc comes before w:tblCellSpacing in a table but after it in a row.
Quillex::CElementOrderMap& Order(TOrder which)
{
    static Quillex::CElementOrderMap maps[orderCount];
    return maps[which];
}

// N is deduced from the array, so the count follows the list when a name is added: rowNames gives
// 15. A plain pointer would not compile here.
template <size_t N> void Fill(TOrder which, const char16_t* const (&names)[N])
{
    Quillex::FillElementOrderMap(Order(which), names, static_cast<int>(N));
}
} // namespace

// These accessors do not fill anything. Before FillWmlElementOrders has run, or after the
// clearing, they return an empty map.
const Quillex::CElementOrderMap& RunPropertiesOrder() { return Order(runOrder); }
const Quillex::CElementOrderMap& ParagraphPropertiesOrder() { return Order(paragraphOrder); }
const Quillex::CElementOrderMap& TablePropertiesOrder() { return Order(tableOrder); }
const Quillex::CElementOrderMap& TableRowPropertiesOrder() { return Order(rowOrder); }
const Quillex::CElementOrderMap& TableCellPropertiesOrder() { return Order(cellOrder); }
const Quillex::CElementOrderMap& BordersOrder() { return Order(borderOrder); }

// Levels count from 1 here but from 0 in w:val, so level 1 is written as "0" and level 3 as "2".
// The level must be at least 1, since nothing clamps it.
void WriteOutlineLevel(CXMLElement pPr, int level)
{
    Quillex::InsertChildByElementOrder(ParagraphPropertiesOrder(), pPr, u"w:outlineLvl")
        .SetAttribute(u"w:val", Korv::UnicodeStr(level - 1));
}

// Must run before a child is placed by any of these orders, WriteOutlineLevel included.
void FillWmlElementOrders()
{
    Fill(runOrder, runNames);
    Fill(paragraphOrder, paragraphNames);
    Fill(tableOrder, tableNames);
    Fill(rowOrder, rowNames);
    Fill(cellOrder, cellNames);
    Fill(borderOrder, borderNames);
}

// Empties the maps but keeps the map objects, so the orders can be filled again afterwards.
void ClearWmlElementOrders()
{
    for (int i = 0; i < orderCount; ++i)
        Order(static_cast<TOrder>(i)).RemoveAll();
}
} // namespace OXml
