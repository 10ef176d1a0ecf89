/*
 * Writes a document as plain text, one line per paragraph, by stepping a position through the body
 * from paragraph end to paragraph end. A paragraph inside a list item gets a tab per extra nesting
 * level, and the item's first paragraph also gets its number. The list helpers work only by
 * climbing parents and walking back over siblings, so nothing is remembered between paragraphs.
 */
#include "general/plaintextwriter.h"

#include <sharedtools.h>

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/formats.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>

namespace Quillex
{
namespace
{
// The list questions of a paragraph, counted as the text tools count them.
Text::IListItem* ParentListItem(Text::IBlock& block)
{
    for (Text::IBlock* b = block.GetParent(); b; b = b->GetParent())
        if (auto* item = dynamic_cast<Text::IListItem*>(b))
            return item;
    return nullptr;
}

// The outermost list counts as 0: a paragraph in a list inside another list gives 2 - 1 = 1, hence
// one tab. In no list the result is -1, so WriteParagraph looks for an enclosing item first.
int ListNestingLevel(Text::IBlock& block)
{
    int lists = 0;
    for (Text::IBlock* b = &block; b; b = b->GetParent())
        if (dynamic_cast<Text::IList*>(b))
            ++lists;
    return lists - 1;
}

// Neither the block nor an ancestor below the item has a previous sibling.
bool IsFirstInListItem(Text::IBlock& block, const Text::IListItem& item)
{
    for (Text::IBlock* b = &block; b && b != &item; b = b->GetParent())
        if (b->GetPrevious())
            return false;
    return true;
}

// Zero-based; siblings that are not list items do not count.
int ListItemIndex(const Text::IListItem& item)
{
    int index = 0;
    for (Text::IBlock* b = item.GetPrevious(); b; b = b->GetPrevious())
        if (dynamic_cast<Text::IListItem*>(b))
            ++index;
    return index;
}
} // namespace

CPlainTextWriter::CPlainTextWriter(Korv::CBaseFile& file, Text::ITextDocument& document, IProgressCallback* progress)
    : m_archive(&file, Korv::CArchive::store), m_document(document), m_progress(progress)
{
}

void CPlainTextWriter::WriteDocument()
{
    const Korv::CPtr<Text::ITextRange> range = m_document.GetBody()->GetRange();
    if (!range || range->IsEmpty())
        return;
    const Korv::CPtr<Text::ITextPosition> at = range->GetStart()->Clone();
    while (at->Compare(range->GetEnd()) < 0)
    {
        Text::IParagraph* paragraph = at->GetParagraph();
        // Moving on before the write shows whether this paragraph is the last: three paragraphs
        // get two line ends, none after the third.
        at->Assign(paragraph->GetRange()->GetEnd());
        const bool last = at->IsEqual(range->GetEnd());
        WriteParagraph(*paragraph, !last);
        // The percent stays 0; the call only gives the caller a chance to cancel.
        if (m_progress && !m_progress->ReportProgress(0))
            Korv::ThrowUserException();
    }
}

void CPlainTextWriter::WriteParagraph(Text::IParagraph& paragraph, bool lineEnd)
{
    Korv::CUnicodeString line;
    if (Text::IListItem* item = ParentListItem(paragraph))
    {
        line += Korv::CUnicodeString(ListNestingLevel(paragraph), u'\t');
        if (IsFirstInListItem(paragraph, *item))
        {
            const Text::CBlockFormat format = item->GetBlockFormat(true);
            // A format that does not define the list type is numbered as listNone.
            const int type = format.Defines(Text::bfListType) ? format.ListType : Text::listNone;
            line += FormatListNumber(static_cast<unsigned>(type), ListItemIndex(*item));
        }
    }
    const Korv::CPtr<Text::ITextRange> range = paragraph.GetRange();
    Korv::CUnicodeString text = m_document.GetText(range->GetStart(), range->GetEnd(), 0);
    // Object placeholders and paragraph separators go, since the line end is added below; a line
    // separator inside the paragraph becomes a line end.
    text.Remove(u'\uFFFC');
    text.Remove(u'\u2029');
    text.Replace(u"\u2028", u"\r\n");
    line += text;
    if (lineEnd)
        line += u"\r\n";
    m_archive.WriteUnicodeString(line);
}
} // namespace Quillex
