#include "text/plaintextwriter.h"

#include "general/texttools.h"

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
// Neither the block nor an ancestor below the item has a previous sibling: the item's number goes
// on its first line only.
bool IsFirstInListItem(Text::IBlock& block, const Text::IListItem& item)
{
    for (Text::IBlock* b = &block; b && b != &item; b = b->GetParent())
        if (b->GetPrevious())
            return false;
    return true;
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
        at->Assign(paragraph->GetRange()->GetEnd());
        const bool last = at->IsEqual(range->GetEnd());
        WriteParagraph(*paragraph, !last);
        if (m_progress && !m_progress->ReportProgress(0))
            Korv::ThrowUserException();
    }
}

void CPlainTextWriter::WriteParagraph(Text::IParagraph& paragraph, bool lineEnd)
{
    Korv::CUnicodeString line;
    if (Text::IListItem* item = GetParentListItem(&paragraph))
    {
        line += Korv::CUnicodeString(GetListNestingLevel(&paragraph), u'\t');
        if (IsFirstInListItem(paragraph, *item))
        {
            const Text::CBlockFormat format = item->GetBlockFormat(true);
            const int type = format.Defines(Text::bfListType) ? format.ListType : Text::listNone;
            line += FormatListNumber(static_cast<unsigned>(type), GetListItemIndex(item));
        }
    }
    const Korv::CPtr<Text::ITextRange> range = paragraph.GetRange();
    Korv::CUnicodeString text = m_document.GetText(range->GetStart(), range->GetEnd(), 0);
    text.Remove(Text::objectReplacementChar);
    text.Remove(u'\u2029');
    text.Replace(u"\u2028", u"\r\n");
    line += text;
    if (lineEnd)
        line += u"\r\n";
    m_archive.WriteUnicodeString(line);
}
} // namespace Quillex
