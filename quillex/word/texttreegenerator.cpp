// Parts, tables and the table grid of the Word text tree generator.
#include "word/texttreegenerator.h"

#include "word/cellmerging.h"

#include <quillex/errors.h>

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>

#include <korv/exception.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

namespace Quillex
{
namespace
{
// Raised for structures the input got wrong; KORV_ASSERT is kept for conditions the builder itself
// must hold. Being noreturn, it lets callers carry on below a check without a return value.
[[noreturn]] void FileCorrupt()
{
    throw Korv::CCheckException(ERR_QLX_FILE_CORRUPT);
}

// The two merge values of a cell while its table is built.
class CMergeTypeStorage : public Korv::IObject
{
public:
    CMergeTypeStorage(int vertical, int horizontal) : vertical(vertical), horizontal(horizontal) {}
    int vertical;
    int horizontal;
};

// A cell without the attribute counts as 0 and 0, no merge, so callers need no null check. The
// values live on the cell only from EndRow, which sets them, to the end of FinishTable, which
// clears them.
CMergeTypeStorage MergeTypeOf(Text::IBlock* cell)
{
    auto* merge = dynamic_cast<CMergeTypeStorage*>(cell->GetAttribute(mergeTypeAttributeName));
    return merge ? *merge : CMergeTypeStorage(0, 0);
}

// Returns a snapshot, which lets EndRow remove cells from the row while it walks the list.
// Children that are not cells are passed over.
std::vector<Text::ITableCell*> CellsOf(Text::IBlock* row)
{
    std::vector<Text::ITableCell*> cells;
    for (Text::IBlock* child = row->GetFirstChild(); child; child = child->GetNext())
        if (auto* cell = dynamic_cast<Text::ITableCell*>(child))
            cells.push_back(cell);
    return cells;
}

std::vector<Text::IBlock*> ChildrenOf(Text::IBlock* block)
{
    std::vector<Text::IBlock*> children;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        children.push_back(child);
    return children;
}

// Before the widths place them, a cell's column is its index in its row.
std::vector<CMergedCellPiece> PiecesByIndex(Text::IBlock* table)
{
    std::vector<CMergedCellPiece> pieces;
    int y = 0;
    for (Text::IBlock* row : ChildrenOf(table))
    {
        int x = 0;
        for (Text::ITableCell* cell : CellsOf(row))
        {
            // A provisional place: FinishTable sets position and span again from the widths once
            // the horizontal merges are done.
            cell->SetPosition(x++, y);
            cell->SetSpan(1, 1);
            const CMergeTypeStorage merge = MergeTypeOf(cell);
            // Horizontal goes first here, while the CMergeTypeStorage constructor takes vertical
            // first. All are ints, so a swap would compile and turn row merges into column merges.
            pieces.push_back({cell, merge.horizontal, merge.vertical});
        }
        ++y;
    }
    return pieces;
}

// Header and footer kinds to the index of their aux body on the section.
constexpr int headerFooterIndex[] = {4, 2, 5, 3, 0, 1};
// Serves both as the length of the table above and as the number of bodies a section gets, so the
// table must stay a permutation of 0 to 5. Kind 0 goes to body 4, for example, and kind 5 to body
// 1.
constexpr int headerFooterCount = 6;
} // namespace

// The offset may equal the length, which is the place after the paragraph mark. With a null
// paragraph the offset is not checked.
void CBlockOffset::Set(Text::IParagraph* paragraph, int offset)
{
    KORV_ASSERT(!paragraph || (offset >= 0 && offset <= paragraph->GetLength()));
    m_paragraph = paragraph;
    m_offset = offset;
}

Korv::CPtr<Text::ITextPosition> CBlockOffset::CreatePosition() const
{
    KORV_ASSERT(m_paragraph);
    Text::ITextDocument* document = m_paragraph->GetDocument();
    KORV_ASSERT(document);
    return document->CreatePosition(m_paragraph.Get(), m_offset);
}

Korv::CPtr<Text::IBlock> CWordTextTreeGenerator::NewBlock(const char16_t* className)
{
    return Korv::CreateObject<Text::IBlock>(className);
}

CWordTextTreeGenerator::CWordTextTreeGenerator(Text::ITextDocument* document, int formatCode)
    : m_document(document), m_formatCode(formatCode)
{
    KORV_ASSERT(document);
    Text::IBlock* body = MainBody();
    body->RemoveAllChildren();
    body->SetBlockFormat(document->GetDefaultBlockFormat(0));
    body->SetCharFormat(document->GetDefaultCharFormat(0));
    // Container and paragraph are both still null here, so this call makes the first section as
    // well as the paragraph in it.
    EnsureParagraph();
}

Text::IBlock* CWordTextTreeGenerator::MainBody() const
{
    KORV_ASSERT(m_document);
    Text::IBlock* body = m_document->GetBody();
    KORV_ASSERT(body);
    return body;
}

// Makes only what is lacking, so repeated calls change nothing. A null container, as EndPart
// leaves it, is what starts a new section; a null paragraph alone adds a paragraph to the current
// container.
void CWordTextTreeGenerator::EnsureParagraph()
{
    if (!m_container)
    {
        Korv::CPtr<Text::IBlock> section = NewBlock(u"ZVK.Text.Block");
        MainBody()->AppendChild(section.Get());
        m_container = section;
    }
    if (!m_paragraph)
    {
        // Only sections lie directly under the main body; a paragraph put there would break the
        // climb in GetCurrentSection.
        KORV_ASSERT(m_container.Get() != MainBody());
        auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
        m_container->AppendChild(paragraph.Get());
        m_paragraph = paragraph;
    }
}

Korv::CPtr<Text::ITextPosition> CWordTextTreeGenerator::GetCurrentEndPosition()
{
    // The length counts the mark, so a paragraph of five characters has length 6 and gives offset
    // 5. Text inserted there stays in front of the mark.
    KORV_ASSERT(m_paragraph);
    // Before the paragraph mark.
    return m_document->CreatePosition(m_paragraph.Get(), m_paragraph->GetLength() - 1);
}

// With neither an open nor a last paragraph the result is null and 0, and CreatePosition must not
// be called on it.
void CWordTextTreeGenerator::GetCurrentOffset(CBlockOffset& offset) const
{
    if (m_paragraph)
        offset.Set(m_paragraph.Get(), m_paragraph->GetLength() - 1);
    else
        offset.Set(m_lastParagraph.Get(), m_lastParagraph ? m_lastParagraph->GetLength() : 0);
}

// Climbs from the container to the block directly under the main body, so it gives the section
// from inside nested tables too.
Text::IBlock* CWordTextTreeGenerator::GetCurrentSection() const
{
    Text::IBlock* body = m_document ? m_document->GetBody() : nullptr;
    for (Text::IBlock* block = m_container.Get(); block; block = block->GetParent())
        if (block->GetParent() == body)
            return block;
    return nullptr;
}

CFieldStorage* CWordTextTreeGenerator::GetCurrentField() const
{
    return m_fields.IsEmpty() ? nullptr : m_fields.Last().field.Get();
}

Text::ITextPosition* CWordTextTreeGenerator::GetCurrentFieldStart() const
{
    return m_fields.IsEmpty() ? nullptr : m_fields.Last().start.Get();
}

// The depth is counted from the tree each time, so no separate counter has to be kept in step when
// the container changes. The container itself counts: between two rows it is the table, and the
// depth is the same as inside one of its cells.
int CWordTextTreeGenerator::TableDepth() const
{
    int depth = 0;
    for (Text::IBlock* block = m_container.Get(); block; block = block->GetParent())
        if (dynamic_cast<Text::ITable*>(block))
            ++depth;
    return depth;
}

// Brings the container to the place where a paragraph of this level belongs. Going down, only one
// step is accepted: from depth 3, level 2 closes a table and level 1 is corrupt. Going up, any
// number of tables may open at once, each inside the first cell of the one before.
void CWordTextTreeGenerator::SetTableLevel(int level)
{
    // Later walks recurse through every level a file opens.
    if (level < 0 || level > maxTableDepth)
        FileCorrupt();
    const int depth = TableDepth();
    if (level < depth)
    {
        // Levels are left one at a time.
        if (depth != level + 1)
            FileCorrupt();
        // The container is now the block that held the table, for a nested table the cell around
        // it, so no row or cell has to be opened.
        CloseTableLevel();
        return;
    }
    // After an ended cell or row the container is the row or the table. Neither may hold a
    // paragraph or a deeper table, so a cell is opened first, also when the level stays the same.
    if (depth > 0)
        OpenRowAndCell();
    for (int d = depth; d < level; ++d)
        OpenTableLevel();
}

// Unlike SetTableLevel, this may leave several levels in one call, and it does nothing when the
// depth is already low enough.
void CWordTextTreeGenerator::LeaveTableLevels(int level)
{
    if (TableDepth() <= level)
        return;
    // The open paragraph may sit in a table that goes; it is placed later.
    Korv::CPtr<Text::IParagraph> open = std::exchange(m_paragraph, nullptr);
    if (open && open->GetParent())
        open->GetParent()->RemoveChild(open.Get());
    // Each call moves the container to the parent of the innermost table, so the depth falls by
    // one per round and the loop ends.
    while (TableDepth() > level)
        CloseTableLevel();
    m_paragraph = open;
}

// A table may start only in a cell, a section or an aux body. Its first row and cell are opened
// with it, so the container is a cell afterwards.
void CWordTextTreeGenerator::OpenTableLevel()
{
    Text::IBlock* container = m_container.Get();
    KORV_ASSERT(container);
    KORV_ASSERT(dynamic_cast<Text::ITableCell*>(container) || container->GetParent() == MainBody() ||
                dynamic_cast<Text::IAuxBody*>(container));
    Korv::CPtr<Text::IBlock> table = NewBlock(Text::tableClassName);
    container->AppendChild(table.Get());
    m_container = table;
    OpenRowAndCell();
}

// Completes the path from table to row to cell from wherever the container stands. On a table both
// steps run, on a row only the second, on a cell neither. Rows and sections share one block class,
// so a row is known only by its parent being a table. Outside a table the closing assertion fails.
void CWordTextTreeGenerator::OpenRowAndCell()
{
    KORV_ASSERT(m_container);
    if (dynamic_cast<Text::ITable*>(m_container.Get()))
    {
        Korv::CPtr<Text::IBlock> row = NewBlock(u"ZVK.Text.Block");
        m_container->AppendChild(row.Get());
        m_container = row;
    }
    if (dynamic_cast<Text::ITable*>(m_container->GetParent()))
    {
        Korv::CPtr<Text::IBlock> cell = NewBlock(Text::tableCellClassName);
        m_container->AppendChild(cell.Get());
        m_container = cell;
    }
    KORV_ASSERT(dynamic_cast<Text::ITableCell*>(m_container.Get()));
}

// Ends the innermost table around the container and makes the table's parent the container. What
// was not ended with EndRow does not stay in the table; if no row is left the table goes too,
// otherwise FinishTable computes its grid.
void CWordTextTreeGenerator::CloseTableLevel()
{
    Text::IBlock* table = m_container.Get();
    while (table && !dynamic_cast<Text::ITable*>(table))
        table = table->GetParent();
    KORV_ASSERT(table);
    // Holds the table while it may be taken out of its parent below.
    Korv::CPtr<Text::IBlock> keep(table);
    Text::IBlock* parent = table->GetParent();
    KORV_ASSERT(parent);
    if (m_container.Get() != table)
    {
        // A row is still open: it goes, the rows already ended stay.
        Text::IBlock* openRow = m_container.Get();
        while (openRow->GetParent() != table)
            openRow = openRow->GetParent();
        // The removed row is held here because its first cell is still read and emptied
        // afterwards.
        Korv::CPtr<Text::IBlock> row = table->RemoveChild(openRow);
        // Paragraphs that still claimed the table after its last row (no cell of the open row
        // ended) belong after the table.
        Text::IBlock* cell = m_container.Get() != openRow ? openRow->GetFirstChild() : nullptr;
        // A second cell would show that an earlier one had ended, and then the whole row is
        // dropped. Stepping on to each moved block keeps the order: content A, B after table T
        // becomes T, A, B.
        if (cell && !cell->GetNext())
            for (Text::IBlock* at = table; Text::IBlock* child = cell->GetFirstChild(); at = child)
            {
                Korv::CPtr<Text::IBlock> moved = cell->RemoveChild(child);
                at->InsertAfter(moved.Get());
            }
        m_container = parent;
        // The row just removed was the only one, so there is no grid to compute.
        if (!table->GetFirstChild())
        {
            parent->RemoveChild(table);
            return;
        }
    }
    m_container = parent;
    FinishTable(table);
}

// The cell's last paragraph must have ended before this. The container moves up to the row, so the
// next content opens a new cell beside this one.
Text::ITableCell* CWordTextTreeGenerator::EndCell(bool deleted)
{
    KORV_ASSERT(!m_paragraph);
    KORV_ASSERT(m_container);
    auto* cell = dynamic_cast<Text::ITableCell*>(m_container.Get());
    if (!cell)
        return nullptr;
    Korv::CPtr<Text::IBlock> keep(m_container);
    m_container = cell->GetParent();
    // A deleted cell is only noted and stays in its row until Finish, so EndRow can still pair
    // cells with definitions by index.
    if (deleted)
        m_deletedBlocks.Add(keep);
    return cell;
}

// Pairs the cells of the open row with their definitions, stores widths, formats and merge values
// on them and moves the container back to the table. Columns are not known yet; FinishTable works
// them out from the widths of all rows.
Text::IBlock* CWordTextTreeGenerator::EndRow(const Korv::CArray<CWordCellDefinition>& definitions,
                                             const Text::CBlockFormat& tableFormat, Text::IStyle* tableStyle,
                                             bool deleted)
{
    // A section ended inside the row (a damaged file) leaves no row to end.
    if (!m_container)
        FileCorrupt();
    Text::IBlock* container = m_container.Get();
    Text::IBlock* parent = container->GetParent();
    const bool isRow = dynamic_cast<Text::ITable*>(parent) != nullptr;
    // The regular case is a row as container with no open paragraph, all cells having been ended.
    // Anything else is first unwound to the row here.
    if (!(isRow && !m_paragraph))
    {
        if (!parent || !parent->GetParent())
            return nullptr;
        if (dynamic_cast<Text::ITable*>(parent->GetParent()))
        {
            // A cell that was never ended goes with its content.
            Korv::CPtr<Text::IBlock> cell(container);
            // The container moves to the row before the cell is removed, so it never points at a
            // detached block.
            m_container = parent;
            parent->RemoveChild(container);
            m_paragraph = nullptr;
        }
        if (m_paragraph)
        {
            if (Text::IBlock* holder = m_paragraph->GetParent())
                holder->RemoveChild(m_paragraph.Get());
            m_paragraph = nullptr;
        }
    }
    Text::IBlock* row = m_container.Get();
    auto* table = dynamic_cast<Text::ITable*>(row->GetParent());
    // A table with no open row, or a block that is no row, has nothing to end.
    if (!table)
        return nullptr;

    std::vector<Text::ITableCell*> cells = CellsOf(row);
    // Cells and definitions are paired by index and the surplus on either side is dropped: with
    // five cells and three definitions the last two cells go, with three cells and five
    // definitions the last two definitions are ignored.
    const size_t count = std::min(cells.size(), static_cast<size_t>(definitions.GetSize()));
    for (size_t i = count; i < cells.size(); ++i)
        row->RemoveChild(cells[i]);
    // No cells or no definitions: a row that ended must keep at least one cell.
    if (count == 0)
        FileCorrupt();

    // Set again by each row, so the format and style of the last row ended are the ones the table
    // keeps.
    table->SetBlockFormat(tableFormat);
    table->SetStyle(tableStyle);
    for (size_t i = 0; i < count; ++i)
    {
        const CWordCellDefinition& definition = definitions[static_cast<int>(i)];
        Text::ITableCell* cell = cells[i];
        // A width of 0 or less becomes 1 twip. FinishTable needs each cell to end right of where
        // it starts, or the cell would span no column.
        cell->SetWidth(Text::unitTwip, std::max(definition.width, 1));
        cell->SetBlockFormat(definition.cellFormat);
        Korv::CPtr<CMergeTypeStorage> merge(new CMergeTypeStorage(definition.verticalMerge, definition.horizontalMerge));
        cell->SetAttribute(mergeTypeAttributeName, merge.Get());
        if (!definition.attributeName.IsEmpty())
            cell->SetAttribute(definition.attributeName, definition.object);
    }
    Korv::CPtr<Text::IBlock> keep(row);
    if (deleted)
        m_deletedBlocks.Add(keep);
    // With the table as container, the next content opens a new row.
    m_container = table;
    return row;
}

Text::IBlock* CWordTextTreeGenerator::EndRowAroundNestedTable(const Korv::CArray<CWordCellDefinition>& definitions,
                                                              const Text::CBlockFormat& tableFormat,
                                                              Text::IStyle* tableStyle, bool deleted)
{
    Text::IBlock* table = m_container.Get();
    // The container is the table itself only while no row is open. The test comes before any
    // change, so a null result leaves the state as it was.
    if (!dynamic_cast<Text::ITable*>(table) || !dynamic_cast<Text::ITableCell*>(table->GetParent()))
        return nullptr;
    // The open paragraph may sit in the table until it is placed; it is placed after this.
    Korv::CPtr<Text::IParagraph> open = std::exchange(m_paragraph, nullptr);
    if (open && open->GetParent())
        open->GetParent()->RemoveChild(open.Get());
    // These three calls depend on their order: closing the level makes the outer cell the
    // container, EndCell moves on to its row, and EndRow then finds a row without an open
    // paragraph, which is its regular case.
    CloseTableLevel();
    EndCell(deleted);
    Text::IBlock* row = EndRow(definitions, tableFormat, tableStyle, deleted);
    m_paragraph = open;
    return row;
}

// Turns cell widths into a grid whose columns lie between the distinct cell edges of all rows.
// Rows of 1000, 2000 and of 3000 give the edges 0, 1000, 3000 and so two columns: the cells of the
// first row span one each, the cell of the second spans both.
void CWordTextTreeGenerator::FinishTable(Text::IBlock* tableBlock)
{
    auto* table = dynamic_cast<Text::ITable*>(tableBlock);
    KORV_ASSERT(table);

    // Horizontal merges come first, as the widths they join place the cells. The first cell
    // takes the widths of the cells joined into it; their content goes with them.
    std::vector<CMergedCellPiece> pieces = PiecesByIndex(tableBlock);
    CCellJoinRule join;
    join.moveContent = false;
    join.beforeJoin = [](Text::ITableCell& first, Text::ITableCell& cell, bool horizontal) {
        // The callback is shared with the vertical pass, where the first cell keeps its own width.
        if (!horizontal)
            return;
        const Text::measure width = first.GetWidth();
        KORV_ASSERT(width.Unit == Text::unitTwip);
        // Added in 64 bits, so a sum beyond the int range is noticed before it is stored back as
        // an int.
        const std::int64_t merged = static_cast<std::int64_t>(width.Value) + cell.GetWidth().Value;
        if (merged > INT_MAX)
            FileCorrupt();
        first.SetWidth(Text::unitTwip, static_cast<int>(merged));
    };
    // The result is kept for the vertical pass, which has to wait until the final positions and
    // spans are set.
    pieces = JoinMergedCells(std::move(pieces), true, join);

    const std::vector<Text::IBlock*> rows = ChildrenOf(tableBlock);
    // Column boundaries: every running sum of cell widths in every row.
    std::vector<std::int64_t> bounds{0};
    for (Text::IBlock* row : rows)
    {
        std::int64_t edge = 0;
        for (Text::ITableCell* cell : CellsOf(row))
        {
            edge += cell->GetWidth().Value;
            if (edge > INT_MAX)
                FileCorrupt();
            bounds.push_back(edge);
        }
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    // The leading 0 is a boundary but no column of its own, so n boundaries make n - 1 columns.
    table->SetSize(static_cast<int>(bounds.size()) - 1, static_cast<int>(rows.size()));

    // Exact lookup works because the loop below forms the same running sums that filled the list.
    auto boundary = [&](std::int64_t edge) {
        auto at = std::lower_bound(bounds.begin(), bounds.end(), edge);
        KORV_ASSERT(at != bounds.end() && *at == edge);
        return static_cast<int>(at - bounds.begin());
    };
    for (size_t y = 0; y < rows.size(); ++y)
    {
        std::int64_t edge = 0;
        for (Text::ITableCell* cell : CellsOf(rows[y]))
        {
            const int a = boundary(edge);
            edge += cell->GetWidth().Value;
            const int b = boundary(edge);
            KORV_ASSERT(b > a);
            cell->SetSpan(b - a, 1);
            cell->SetPosition(a, static_cast<int>(y));
        }
    }

    // Vertical merges: the first cell takes in the cells of its column and span below it.
    JoinMergedCells(std::move(pieces), false, join);

    // The grid keeps its rows; the export tree restores the ones left without cells.
    for (Text::IBlock* row = tableBlock->GetFirstChild(); row;)
    {
        // Read before the row may be removed, as removal takes it out of the sibling chain.
        Text::IBlock* next = row->GetNext();
        if (CellsOf(row).empty())
            tableBlock->RemoveChild(row);
        else
            for (Text::ITableCell* cell : CellsOf(row))
                cell->SetAttribute(mergeTypeAttributeName, nullptr);
        row = next;
    }
}

// The last paragraph must have ended. One table may still be open and is closed here; a deeper
// nesting at this point is corrupt.
Text::IBlock* CWordTextTreeGenerator::EndPart()
{
    const int depth = TableDepth();
    if (depth > 1)
        FileCorrupt();
    if (depth == 1)
        CloseTableLevel();
    // A section end inside a note, comment, header or shape text has no section to end.
    if (!m_container || m_container->GetParent() != MainBody())
        FileCorrupt();
    KORV_ASSERT(!m_paragraph);
    Korv::CPtr<Text::IBlock> section = m_container;
    // A null container makes EnsureParagraph start a new section. The returned section still
    // belongs to the main body.
    m_container = nullptr;
    return section.Get();
}

// The three stacks grow and shrink together, one entry per aux body begun, so bodies can nest.
// Open fields are not part of the saved state.
void CWordTextTreeGenerator::PushState()
{
    m_savedParagraphs.Add(m_paragraph);
    m_savedLastParagraphs.Add(m_lastParagraph);
    m_savedContainers.Add(m_container);
}

void CWordTextTreeGenerator::PopState()
{
    m_paragraph = m_savedParagraphs.Pop();
    m_lastParagraph = m_savedLastParagraphs.Pop();
    m_container = m_savedContainers.Pop();
}

Text::IAuxBody* CWordTextTreeGenerator::BeginAuxBody(Text::IBlock* anchor)
{
    KORV_ASSERT(anchor);
    // Saved before the container and paragraph are replaced, so EndAuxBody can return to the exact
    // place of the anchor's text.
    PushState();
    Text::IAuxBody* body = anchor->CreateAuxBody();
    KORV_ASSERT(body);
    m_container = body;
    m_paragraph = nullptr;
    EnsureParagraph();
    return body;
}

Text::IAuxBody* CWordTextTreeGenerator::BeginHeaderFooter(Text::IBlock* section, int kind)
{
    KORV_ASSERT(kind >= 0 && kind < headerFooterCount && section);
    const int count = section->GetAuxBodyCount();
    KORV_ASSERT(count == 0 || count == headerFooterCount);
    // All six bodies are made at once because they are told apart only by index; kind 2 alone
    // already needs body 5.
    if (count == 0)
        for (int i = 0; i < headerFooterCount; ++i)
            section->CreateAuxBody();
    PushState();
    Text::IAuxBody* body = section->GetAuxBody(headerFooterIndex[kind]);
    KORV_ASSERT(body);
    m_container = body;
    body->RemoveAllChildren();
    m_paragraph = nullptr;
    EnsureParagraph();
    return body;
}

Text::IAuxBody* CWordTextTreeGenerator::EndAuxBody()
{
    // An end without a matching begin has no state to return to.
    if (m_savedContainers.IsEmpty())
        FileCorrupt();
    const int depth = TableDepth();
    if (depth > 1)
        FileCorrupt();
    if (depth == 1)
        CloseTableLevel();
    KORV_ASSERT(TableDepth() == 0);
    // A paragraph still open means the body's text was not closed by a paragraph end.
    if (m_paragraph)
        FileCorrupt();
    // Fetched before PopState, which puts the outer container back.
    auto* body = dynamic_cast<Text::IAuxBody*>(m_container.Get());
    KORV_ASSERT(body);
    PopState();
    return body;
}
} // namespace Quillex
