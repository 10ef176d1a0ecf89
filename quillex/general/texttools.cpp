/*
 * Keeps one style tools object for the process and converts measures through it, does integer
 * colour arithmetic, and walks and extends the block tree. The questions about lists and tables
 * climb parent links and differ in where they start and what stops them, while CollectParagraphs
 * goes down through a subtree. The CreateChild functions all end in one template that creates,
 * casts and then appends, whether they start from a name or a creation function. A broken
 * precondition usually ends in KORV_INTERNAL_ERROR, which the code relies on not to return; an
 * ordinary missing result is null, -1, false or a fallback.
 */
#include "general/texttools.h"

#include <text/block.h>
#include <text/cachedcast.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>

#include <korv/exception.h>
#include <korv/object.h>

#include <cstdlib>
#include <mutex>
#include <utility>

namespace Quillex
{
namespace
{
// Guards making and dropping the cached object, not its use: callers work with the pointer after
// the lock is released, so none may still be using it when ReleaseStyleTools runs.
std::mutex styleToolsLock;
// A plain pointer, not a static smart pointer: the library's shut-down releases the tools, and it
// can run after the exit handlers that would already have destroyed a function-local static.
Text::IStyleTools* cachedStyleTools = nullptr;
} // namespace

// Detach hands the creation reference to the plain pointer, and ReleaseStyleTools gives it back;
// callers get no reference of their own and must not release it.
Text::IStyleTools* GetStyleTools()
{
    std::lock_guard<std::mutex> lock(styleToolsLock);
    if (!cachedStyleTools)
        cachedStyleTools = Korv::CreateObject<Text::IStyleTools>(Text::styleToolsClassName).Detach();
    return cachedStyleTools;
}

void ReleaseStyleTools()
{
    std::lock_guard<std::mutex> lock(styleToolsLock);
    // The pointer is cleared as it is taken, so a second call does nothing and a later
    // GetStyleTools would make a new object.
    if (cachedStyleTools)
        std::exchange(cachedStyleTools, nullptr)->Release();
}

int ConvertMeasure(const Text::measure& m, int toUnit)
{
    // The conversion writes its result into its argument, so it works on a copy.
    Text::measure converted = m;
    if (!GetStyleTools()->ConvertMeasure(converted, toUnit, 0, Text::measure{Text::unitPoint, 12}))
        KORV_INTERNAL_ERROR();
    return converted.Value;
}

int ConvertMeasureOr(const Text::measure& m, int toUnit, int fallback)
{
    // An empty measure is answered before the style tools are fetched or made.
    if (m.Unit == Text::unitNone)
        return fallback;
    Text::measure converted = m;
    if (!GetStyleTools()->ConvertMeasure(converted, toUnit, 0, Text::measure{}))
        return fallback;
    return converted.Value;
}

int RoundRational(long long numerator, long long denominator)
{
    if (denominator == 0)
        KORV_INTERNAL_ERROR();
    // Division truncates toward zero and the remainder takes the numerator's sign, hence the
    // absolute values below. 7/2 gives 3 remainder 1, and 2 * 1 >= 2 moves it to 4; 1/3 gives 0
    // remainder 1, and 2 < 3 leaves 0.
    long long quotient = numerator / denominator;
    const long long remainder = numerator % denominator;
    if (2 * std::llabs(remainder) >= std::llabs(denominator))
        quotient += (numerator < 0) == (denominator < 0) ? 1 : -1;
    return static_cast<int>(quotient);
}

std::uint32_t MixColors(std::uint32_t first, std::uint32_t second, int c, int d)
{
    if (c < 0 || c > d)
        KORV_INTERNAL_ERROR();
    // Both full-weight cases come before the automatic check, so an automatic colour at full
    // weight is returned unchanged. Past them 0 < c < d holds, so the division by d below never
    // meets zero.
    if (c == 0)
        return second;
    if (c == d)
        return first;
    if (first == Text::automaticColor || second == Text::automaticColor)
        return Text::automaticColor;
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const long long a = (first >> shift) & 0xFF;
        const long long b = (second >> shift) & 0xFF;
        // A weighted mean lies between its two inputs, so it stays within 0 to 255 and cannot
        // spill into the next channel. Equal parts of 255 and 0 give 255/2, rounded to 128. The
        // top byte of the result stays 0.
        mixed |= static_cast<std::uint32_t>(RoundRational(c * a + (d - c) * b, d)) << shift;
    }
    return mixed;
}

bool ParseHexColor(const Korv::CUnicodeString& text, std::uint32_t& out)
{
    unsigned rgb = 0;
    if (!text.Value(rgb, 16))
        return false;
    // Swaps red and blue, since the text has red first and the colour keeps it in the lowest byte:
    // "FF8000" becomes 0x0080FF. On failure out is left untouched.
    out = (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
    return true;
}

// The reverse of ParseHexColor: 0x0080FF gives "FF8000", with two digits per channel so that zeros
// are kept. The top byte is ignored, so an automatic colour would read "FFFFFF"; callers that need
// the difference test for it first.
Korv::CUnicodeString FormatHexColor(std::uint32_t color)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    Korv::CUnicodeString text;
    for (int shift : {0, 8, 16}) // red, green, blue
    {
        const unsigned channel = color >> shift & 0xFF;
        text += digits[channel >> 4];
        text += digits[channel & 0xF];
    }
    return text;
}

namespace
{
// Starts at the parent, so a list asked for its parent list gets the one around it, not itself.
// Table cells do not stop the climb, unlike in GetLabellingList.
template <class T> T* NearestAncestor(Text::IBlock* block)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    for (Text::IBlock* b = block->GetParent(); b; b = b->GetParent())
        if (auto* found = Text::CachedCast<T>(b))
            return found;
    return nullptr;
}

// Walking up from the block itself: whether a Container comes before any Part.
template <class Container, class Part> bool IsDirectlyIn(Text::IBlock* block)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    // For lists, a list itself gives true and a list item false; a paragraph inside an item gives
    // false because the item is met before the list. Reaching the root without either gives false.
    for (Text::IBlock* b = block; b; b = b->GetParent())
    {
        if (Text::CachedCast<Container>(b))
            return true;
        if (Text::CachedCast<Part>(b))
            return false;
    }
    return false;
}
} // namespace

Text::IList* GetParentList(Text::IBlock* block)
{
    return NearestAncestor<Text::IList>(block);
}

Text::IListItem* GetParentListItem(Text::IBlock* block)
{
    return NearestAncestor<Text::IListItem>(block);
}

Text::IList* GetLabellingList(Text::IBlock* block)
{
    // A null block gives null here, where the neighbouring functions raise an internal error.
    for (Text::IBlock* b = block ? block->GetParent() : nullptr; b; b = b->GetParent())
    {
        if (auto* list = dynamic_cast<Text::IList*>(b))
            return list;
        // A list inside the cell is met before the cell and still labels its paragraphs; only
        // lists outside the cell are cut off.
        if (dynamic_cast<Text::ITableCell*>(b))
            return nullptr;
    }
    return nullptr;
}

int GetListNestingLevel(Text::IBlock* block)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    int lists = 0;
    // The block itself counts, so an outermost list gives 0, and a paragraph in a list nested
    // within it gives 1. Table cells do not interrupt the count.
    for (Text::IBlock* b = block; b; b = b->GetParent())
        if (dynamic_cast<Text::IList*>(b))
            ++lists;
    return lists - 1;
}

int GetListItemIndex(Text::IListItem* item)
{
    if (!item)
        return -1;
    int items = 0;
    // Counts backwards from the item itself, skipping siblings of other kinds: in item, paragraph,
    // item the last one gets 1. The cost grows with the item's position, which matters when asking
    // for every item of a long list.
    for (Text::IBlock* b = item; b; b = b->GetPrevious())
        if (dynamic_cast<Text::IListItem*>(b))
            ++items;
    return items - 1;
}

bool IsDirectlyInList(Text::IBlock* block)
{
    return IsDirectlyIn<Text::IList, Text::IListItem>(block);
}

bool IsDirectlyInTable(Text::IBlock* block)
{
    return IsDirectlyIn<Text::ITable, Text::ITableCell>(block);
}

void CollectParagraphs(Text::IBlock* block, Korv::CArray<Korv::CPtr<Text::IParagraph>>& paragraphs)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    // Depth first without recursion: down to the first child, else on to the next sibling of the
    // nearest block that has one, never above the subtree's root.
    Text::IBlock* b = block;
    for (;;)
    {
        if (Text::IBlock* child = b->GetFirstChild())
        {
            b = child;
            continue;
        }
        // Only blocks without children get this far, so a paragraph is added when it is a leaf.
        // The array is not cleared first, and its entries hold references.
        if (auto* paragraph = dynamic_cast<Text::IParagraph*>(b))
            paragraphs.Add(Korv::CPtr<Text::IParagraph>(paragraph));
        // Stops at the subtree's root before looking at the root's own siblings. With a cell
        // holding p1 and p2 and then p3 beside it, the walk climbs from p2 to the cell, steps to
        // p3, then climbs to the root and ends.
        while (b != block && !b->GetNext())
            b = b->GetParent();
        if (b == block)
            return;
        b = b->GetNext();
    }
}

Korv::CPtr<Text::ITextPosition> GetEarlierPosition(Text::ITextPosition* a, Text::ITextPosition* b)
{
    if (!a || !b)
        KORV_INTERNAL_ERROR();
    // Returns a new reference to one of the arguments, not a clone, so moving the result would
    // move that argument too. Equal positions give b.
    return Korv::CPtr<Text::ITextPosition>(a->Compare(b) < 0 ? a : b);
}

void ForEachFormatRun(Text::IBlock* block, const std::function<void(Text::ITextPosition*, Text::ITextPosition*)>& run)
{
    Text::ITextDocument* document = block->GetDocument();
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    Korv::CPtr<Text::ITextPosition> start = range->GetStart()->Clone();
    for (;;)
    {
        Korv::CPtr<Text::ITextPosition> end = document->FindFormatRunEnd(start.Get(), 1);
        // A run may reach past the block, or no end may be found; both are cut to the range's end.
        // In a range from 0 to 10 with run ends at 4 and 15, the calls are (0, 4) and (4, 10).
        end = end ? GetEarlierPosition(end.Get(), range->GetEnd()) : range->GetEnd()->Clone();
        // A run end that does not move on would never finish the paragraph.
        if (end->Compare(start.Get()) <= 0)
            end = range->GetEnd()->Clone();
        // Happens at least once: an empty range gives a single call with equal start and end.
        run(start.Get(), end.Get());
        if (end->IsEqual(range->GetEnd()))
            break;
        start = end;
    }
}
namespace
{
template <class T> Korv::CPtr<T> CreateChild(Korv::CreateObjectFunction create, Text::IBlock* parent)
{
    if (!parent || !create)
        KORV_INTERNAL_ERROR();
    // One creation per cell of a sheet: the cast is the cached one.
    const Korv::CPtr<Korv::IObject> object = create();
    // The cast is checked before the append, so an object of the wrong class never enters the tree
    // and is released on the way out.
    Korv::CPtr<T> block(Text::CachedCast<T>(object.Get()));
    if (!block)
        KORV_INTERNAL_ERROR();
    parent->AppendChild(block.Get());
    return block;
}

template <class T> Korv::CPtr<T> CreateChild(const Korv::CUnicodeString& name, Text::IBlock* parent)
{
    if (!parent)
        KORV_INTERNAL_ERROR();
    return CreateChild<T>(GetBlockCreator(name), parent);
}
} // namespace

CGridCreators CGridCreators::Find()
{
    // The values fill the fields by position, and all three have the same type, so reordering the
    // struct without this list would swap the classes unnoticed by the compiler.
    return {GetBlockCreator(u"ZVK.Text.Block"), GetBlockCreator(Text::tableCellClassName),
            GetBlockCreator(Text::paragraphClassName)};
}

Korv::CreateObjectFunction GetBlockCreator(const Korv::CUnicodeString& name)
{
    const Korv::CreateObjectFunction create = Korv::GetCreateObjectFunction(name);
    // Checked here so that a misspelt name fails at the lookup, before any block is made.
    if (!create)
        KORV_INTERNAL_ERROR();
    return create;
}

Korv::CPtr<Text::IParagraph> CreateChildParagraph(const Korv::CUnicodeString& name, Text::IBlock* parent)
{
    return CreateChild<Text::IParagraph>(name, parent);
}

Korv::CPtr<Text::ITable> CreateChildTable(const Korv::CUnicodeString& name, Text::IBlock* parent)
{
    return CreateChild<Text::ITable>(name, parent);
}

Korv::CPtr<Text::ITableCell> CreateChildTableCell(const Korv::CUnicodeString& name, Text::IBlock* parent)
{
    return CreateChild<Text::ITableCell>(name, parent);
}

Korv::CPtr<Text::IBlock> CreateChildBlock(const Korv::CUnicodeString& name, Text::IBlock* parent)
{
    return CreateChild<Text::IBlock>(name, parent);
}

// Skips the lookup by name that the overloads above repeat on each call.
Korv::CPtr<Text::IParagraph> CreateChildParagraph(Korv::CreateObjectFunction create, Text::IBlock* parent)
{
    return CreateChild<Text::IParagraph>(create, parent);
}

Korv::CPtr<Text::ITableCell> CreateChildTableCell(Korv::CreateObjectFunction create, Text::IBlock* parent)
{
    return CreateChild<Text::ITableCell>(create, parent);
}

Korv::CPtr<Text::IBlock> CreateChildBlock(Korv::CreateObjectFunction create, Text::IBlock* parent)
{
    return CreateChild<Text::IBlock>(create, parent);
}

Korv::CPtr<Text::IBlock> AppendBlock(Text::IBlock* parent)
{
    auto block = Korv::CreateObject<Text::IBlock>(u"ZVK.Text.Block");
    // Checked before the append, so a failure leaves the tree unchanged and the new block is
    // released.
    if (!block || !parent)
        KORV_INTERNAL_ERROR();
    parent->AppendChild(block.Get());
    return block;
}

void SetKeepFlag(Text::IBlock* block, bool on)
{
    Text::CBlockFormat format = block->GetBlockFormat(false);
    // The mask bit is set in both cases, so switching off is stored as a defined "off" rather than
    // as no setting. The other flags keep the values just read, and nothing reaches the block
    // until SetBlockFormat.
    format.Mask |= Text::bfFlag10;
    if (on)
        format.Flags |= Text::bfFlag10;
    else
        format.Flags &= ~Text::bfFlag10;
    block->SetBlockFormat(format);
}
} // namespace Quillex
