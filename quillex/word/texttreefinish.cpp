// The end of a Word-family import: deleted content removed, list blocks built from list
// identifiers, unused header and footer bodies dropped.
#include "word/texttreegenerator.h"

#include "general/listnumbering.h"
#include "general/storage.h"
#include "general/texttoolsformats.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>

#include <korv/exception.h>

#include <algorithm>
#include <vector>

namespace Quillex
{
namespace
{
// Levels run from 0 to 8, which makes nine.
constexpr int maxListLevel = 8;
// The level value that stands for no level.
constexpr int noListLevel = 12;

Text::CBlockFormat ListFormat(IListTable* lists, int identifier, int level)
{
    KORV_ASSERT(lists);
    Text::CBlockFormat format;
    format.ListType = lists->GetLevelNumberFormat(identifier, level);
    // Only the list type is marked as set, so the other members of the format don't count.
    format.Mask = Text::bfListType;
    return format;
}

// Cells side by side from column 0 to the grid's width, each one row high.
bool CoversWholeRowAlone(Text::IBlock* row, int columns)
{
    // The edge is the column where the next cell has to begin. In a grid of three columns, cells
    // at 0 with span 2 and at 2 with span 1 move it to 2 and then 3, so the row passes. A cell
    // reaching down from a row above leaves a gap, and the row fails.
    int edge = 0;
    for (Text::IBlock* child = row->GetFirstChild(); child; child = child->GetNext())
    {
        auto* cell = dynamic_cast<Text::ITableCell*>(child);
        if (!cell || cell->GetPosition().x != edge || cell->GetSpan().cy != 1)
            return false;
        edge += cell->GetSpan().cx;
    }
    // The second test refuses a row without cells in a grid of width 0.
    return edge == columns && row->GetFirstChild();
}
} // namespace

int CWordTextTreeGenerator::ListIdentifierOf(Text::IBlock* block) const
{
    int identifier = 0;
    TryGetIntAttribute(block, GetListIdAttributeName(m_formatCode), identifier);
    return identifier;
}

void CWordTextTreeGenerator::RemoveDeletedBlocks()
{
    for (const Korv::CPtr<Text::IBlock>& block : m_deletedBlocks)
    {
        // The list of deleted blocks keeps them alive even after they left the tree, for example
        // with a table that was removed earlier in this loop. Those need no more work.
        if (!dynamic_cast<Text::IBody*>(block->GetRoot()))
            continue;
        if (auto* paragraph = dynamic_cast<Text::IParagraph*>(block.Get()))
        {
            Text::IBlock* parent = paragraph->GetParent();
            KORV_ASSERT(parent);
            // With a paragraph of length 5 the mark is at position 4, and the range from there to
            // the start of the next paragraph is removed. Text before the mark stays and moves
            // into the joined paragraph. If no paragraph follows directly, there is nothing to
            // join with and the whole paragraph goes.
            if (auto* next = dynamic_cast<Text::IParagraph*>(paragraph->GetNext()))
            {
                // Its mark goes, which joins it with the next paragraph.
                Korv::CPtr<Text::ITextPosition> mark =
                    m_document->CreatePosition(paragraph, paragraph->GetLength() - 1);
                Korv::CPtr<Text::ITextPosition> after = m_document->CreatePosition(next, 0);
                m_document->ReplaceText({}, mark.Get(), after.Get(), nullptr, 0);
            }
            else
                parent->RemoveChild(paragraph);
            continue;
        }
        // A cell stays in the grid; only rows are taken out as a whole.
        if (dynamic_cast<Text::ITableCell*>(block.Get()))
            continue;
        auto* table = dynamic_cast<Text::ITable*>(block->GetParent());
        KORV_ASSERT(table);
        const Korv::CSize grid = table->GetSize();
        // A row that shares a cell with a neighbouring row stays, because removing it would cut
        // through that cell.
        if (!CoversWholeRowAlone(block.Get(), grid.cx))
            continue;
        // Rows below move up by one, so a cell at y 3 goes to y 2. This has to happen while the
        // row is still linked, as GetNext starts from it.
        for (Text::IBlock* row = block->GetNext(); row; row = row->GetNext())
            for (Text::IBlock* child = row->GetFirstChild(); child; child = child->GetNext())
                if (auto* cell = dynamic_cast<Text::ITableCell*>(child))
                    cell->SetPosition(cell->GetPosition().x, cell->GetPosition().y - 1);
        table->SetSize(grid.cx, grid.cy - 1);
        table->RemoveChild(block.Get());
        // A table that lost its last row goes too.
        if (!table->GetFirstChild())
        {
            Text::IBlock* parent = table->GetParent();
            KORV_ASSERT(parent);
            parent->RemoveChild(table);
        }
    }
    m_deletedBlocks.RemoveAll();
}

void CWordTextTreeGenerator::RemoveDeletedText()
{
    Korv::CPtr<Text::ITextPosition> from = m_document->GetStart();
    while (Korv::CPtr<Text::ITextRange> run = m_document->FindAnyObjectRun(deletedTextAttributeName, from.Get(), 0))
    {
        if (run->IsEmpty())
            break;
        // Cloned so that the place is still known once the text is gone and the run's own
        // positions no longer describe it.
        Korv::CPtr<Text::ITextPosition> start = run->GetStart()->Clone();
        m_document->ReplaceText({}, run->GetStart(), run->GetEnd(), nullptr, 0);
        // A run that could not go would be found again for ever.
        Korv::CPtr<Text::ITextRange> again = m_document->FindAnyObjectRun(deletedTextAttributeName, start.Get(), 0);
        if (again && again->GetStart()->IsEqual(start.Get()) && again->GetEnd()->IsEqual(run->GetEnd()))
            break;
        // The text behind the run has moved up to this position, so the search goes on from here.
        from = start;
    }
}

// Wraps the run of neighbouring blocks that share the identifier into one list, nested by level.
// The run ends at the first block with another identifier or none.
Text::IBlock* CWordTextTreeGenerator::BuildList(Text::IBlock* first, int identifier, IListTable* lists)
{
    Korv::CPtr<Text::IBlock> top = NewBlock(Text::listClassName);
    first->InsertBefore(top.Get());
    Korv::CPtr<CIntStorage> kept(new CIntStorage(identifier, true));
    const Korv::CUnicodeString name = GetListIdAttributeName(m_formatCode);
    top->SetBlockFormat(ListFormat(lists, identifier, 0));
    top->SetAttribute(name, kept.Get());
    SetNumbering(*top, identifier, 0, lists);

    Text::IBlock* current = top.Get();
    int currentLevel = 0;
    // The list stands directly before the blocks still to be moved. Each pass takes one of them
    // away, so the list's next sibling is the next candidate.
    for (Text::IBlock* candidate = first; candidate && ListIdentifierOf(candidate) == identifier;
         candidate = top->GetNext())
    {
        int level = candidate->GetBlockFormat(false).ListLevel;
        // Tested before the limit below, which would otherwise turn the value 12 into level 8
        // instead of 0. A level of 10 does become 8.
        if (level == noListLevel || level < 0)
            level = 0;
        level = std::min(level, maxListLevel);
        // Two steps up per level, from the inner list to its item and from there to the list
        // around it.
        for (; currentLevel > level; --currentLevel)
            current = current->GetParent()->GetParent();
        // Going from level 0 to level 2 adds two items, each holding only an inner list, before
        // the block gets its own item in the innermost one.
        for (; currentLevel < level; ++currentLevel)
        {
            Korv::CPtr<Text::IBlock> item = NewBlock(Text::listItemClassName);
            current->AppendChild(item.Get());
            Korv::CPtr<Text::IBlock> inner = NewBlock(Text::listClassName);
            item->AppendChild(inner.Get());
            inner->SetBlockFormat(ListFormat(lists, identifier, currentLevel + 1));
            inner->SetAttribute(name, kept.Get());
            SetNumbering(*inner, identifier, currentLevel + 1, lists);
            current = inner.Get();
        }
        Korv::CPtr<Text::IBlock> item = NewBlock(Text::listItemClassName);
        current->AppendChild(item.Get());
        // Keeps the block alive between its old parent and the new item.
        Korv::CPtr<Text::IBlock> moved = candidate->GetParent()->RemoveChild(candidate);
        item->AppendChild(moved.Get());
    }
    return top.Get();
}

void CWordTextTreeGenerator::SetNumbering(Text::IBlock& list, int identifier, int level, IListTable* lists)
{
    KORV_ASSERT(lists);
    const CListLevelNumbering numbering = lists->GetLevelNumbering(identifier, level);
    SetListNumbering(list, numbering.counter, numbering.start, numbering.restart);
}

// Walks the tree depth first, through blocks such as tables down to their cells and then through
// the auxiliary bodies, so lists in headers are built as well.
void CWordTextTreeGenerator::BuildLists(Text::IBlock* block, IListTable* lists)
{
    for (Text::IBlock* child = block->GetFirstChild(); child;)
    {
        const int identifier = ListIdentifierOf(child);
        if (identifier != 0)
        {
            // Continues behind the new list. It carries the identifier itself, so looking at it
            // again would wrap it in another list without end.
            child = BuildList(child, identifier, lists)->GetNext();
            continue;
        }
        BuildLists(child, lists);
        child = child->GetNext();
    }
    const int auxCount = block->GetAuxBodyCount();
    for (int i = 0; i < auxCount; ++i)
        BuildLists(block->GetAuxBody(i), lists);
}

void CWordTextTreeGenerator::RemoveEmptyHeaders()
{
    for (Text::IBlock* section = MainBody()->GetFirstChild(); section; section = section->GetNext())
        for (int i = section->GetAuxBodyCount(); i-- > 0;)
        {
            Text::IAuxBody* body = section->GetAuxBody(i);
            if (!body->GetFirstChild())
                section->DeleteAuxBody(body);
        }
}

// Completes the document and hands it over, after which the generator holds none. A null list
// table is accepted as long as no block has a list identifier, since it is asserted only when a
// list is built.
Korv::CPtr<Text::ITextDocument> CWordTextTreeGenerator::Finish(IListTable* lists)
{
    KORV_ASSERT(!m_container);
    // Fields without an end are given up; result text already inserted stays as plain content.
    m_fields.RemoveAll();
    // Deleted content goes before the lists are built: afterwards each list paragraph is alone in
    // its item, and a deleted one would find no next paragraph to join with. Empty headers come
    // last, as the removals can empty a body.
    RemoveDeletedBlocks();
    RemoveDeletedText();
    BuildLists(MainBody(), lists);
    RemoveEmptyHeaders();
    m_document->Normalize();
    Korv::CPtr<Text::ITextDocument> document = m_document;
    m_document = nullptr;
    m_paragraph = nullptr;
    m_lastParagraph = nullptr;
    m_savedContainers.RemoveAll();
    m_savedParagraphs.RemoveAll();
    m_savedLastParagraphs.RemoveAll();
    return document;
}
} // namespace Quillex
