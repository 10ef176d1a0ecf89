// The small operations on the text engine that every importer and exporter shares: the style
// tools and measure conversion, colours, and questions about the block tree.
#pragma once

#include <text/measure.h>
#include <text/styletools.h>

#include <korv/array.h>
#include <korv/object.h>
#include <korv/string.h>

#include <cstdint>
#include <functional>

namespace Text
{
class IBlock;
class IList;
class IListItem;
class IParagraph;
class ITable;
class ITableCell;
class ITextPosition;
} // namespace Text

namespace Quillex
{
// The process-wide style tools, made on first use by registered name; a plain pointer that stays
// valid until the library unloads.
Text::IStyleTools* GetStyleTools();
// Drops the cached object (at unload).
void ReleaseStyleTools();

// The value of m in toUnit at screen resolution, relative units against 12 points. A measure that
// cannot be converted is an internal error.
int ConvertMeasure(const Text::measure& m, int toUnit);
// The same without a reference size; fallback for an empty measure or one that cannot be converted.
int ConvertMeasureOr(const Text::measure& m, int toUnit, int fallback);
// The nearest integer to numerator / denominator, halves away from zero.
int RoundRational(long long numerator, long long denominator);

// Colours are 0x00BBGGRR; -1 (0xFFFFFFFF) is automatic.
// c/d of first and (d - c)/d of second, channel by channel; c = d gives first, c = 0 second, and
// otherwise an automatic colour on either side gives automatic. c outside 0 to d is an internal error.
std::uint32_t MixColors(std::uint32_t first, std::uint32_t second, int c, int d);
// Hexadecimal RRGGBB into a colour; false when the text is no hexadecimal number.
bool ParseHexColor(const Korv::CUnicodeString& text, std::uint32_t& out);
// "RRGGBB" in upper case.
Korv::CUnicodeString FormatHexColor(std::uint32_t color);

// The nearest list, or list item, among the block's ancestors; null when there is none.
Text::IList* GetParentList(Text::IBlock* block);
Text::IListItem* GetParentListItem(Text::IBlock* block);
// The list whose label a paragraph carries: its nearest list, unless a table cell lies between
// them (a table inside a list item labels none of its cells' paragraphs); null when there is none.
Text::IList* GetLabellingList(Text::IBlock* block);
// The lists among the block and its ancestors, minus 1: -1 outside every list.
int GetListNestingLevel(Text::IBlock* block);
// 0 for the first list item among its siblings; -1 for null.
int GetListItemIndex(Text::IListItem* item);
// Walking up from the block itself: whether a list comes before any list item (a table before
// any table cell).
bool IsDirectlyInList(Text::IBlock* block);
bool IsDirectlyInTable(Text::IBlock* block);
// Appends the paragraphs of the block's subtree in document order.
void CollectParagraphs(Text::IBlock* block, Korv::CArray<Korv::CPtr<Text::IParagraph>>& paragraphs);
// a when it comes before b, else b.
Korv::CPtr<Text::ITextPosition> GetEarlierPosition(Text::ITextPosition* a, Text::ITextPosition* b);
// Calls run(start, end) for each format run of the block's range, in order; the last run ends at
// the range's end.
void ForEachFormatRun(Text::IBlock* block, const std::function<void(Text::ITextPosition*, Text::ITextPosition*)>& run);
// A block made by registered name and appended as the parent's last child; a null parent, or a
// class that is not of the interface, is an internal error.
Korv::CPtr<Text::IParagraph> CreateChildParagraph(const Korv::CUnicodeString& name, Text::IBlock* parent);
Korv::CPtr<Text::ITable> CreateChildTable(const Korv::CUnicodeString& name, Text::IBlock* parent);
Korv::CPtr<Text::ITableCell> CreateChildTableCell(const Korv::CUnicodeString& name, Text::IBlock* parent);
Korv::CPtr<Text::IBlock> CreateChildBlock(const Korv::CUnicodeString& name, Text::IBlock* parent);
// The same through a creation function looked up once (GetBlockCreator), for importers that make
// a block per cell; a null function is an internal error.
Korv::CPtr<Text::IParagraph> CreateChildParagraph(Korv::CreateObjectFunction create, Text::IBlock* parent);
Korv::CPtr<Text::ITableCell> CreateChildTableCell(Korv::CreateObjectFunction create, Text::IBlock* parent);
Korv::CPtr<Text::IBlock> CreateChildBlock(Korv::CreateObjectFunction create, Text::IBlock* parent);
// The creation function registered under the name; an unknown name is an internal error.
Korv::CreateObjectFunction GetBlockCreator(const Korv::CUnicodeString& name);
// The classes of a sheet's grid ("ZVK.Text.Block", "ZVK.Text.TableCell", "ZVK.Text.Paragraph"),
// looked up once by an import that makes them per cell.
struct CGridCreators
{
    Korv::CreateObjectFunction block = nullptr;
    Korv::CreateObjectFunction cell = nullptr;
    Korv::CreateObjectFunction paragraph = nullptr;
    static CGridCreators Find();
};
// A new "ZVK.Text.Block" appended as the last child of parent.
Korv::CPtr<Text::IBlock> AppendBlock(Text::IBlock* parent);
// Block format feature 0x10, defined, on or off: whether an emptied block may go.
void SetKeepFlag(Text::IBlock* block, bool on);
} // namespace Quillex
