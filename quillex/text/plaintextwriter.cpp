/*
 * Walks the main body from paragraph end to paragraph end and turns each paragraph into one
 * string, which goes to the archive. A paragraph that opens a list item first draws a number from
 * the counts kept in the writer, so the numbers come out right only when paragraphs are visited in
 * document order. Because those counts are never reset, a second pass with the same writer would
 * go on from them.
 */
#include "text/plaintextwriter.h"

#include "general/listnumbering.h"
#include "general/progresscallbacks.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"

#include <sharedtools.h>

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/formats.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <climits>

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

Korv::CUnicodeString Label(int type, long long value)
{
    // Numbers below 1 have no letters or roman numerals; a decimal count may start at 0.
    if (value < 1 && type == Text::listDecimal)
        return Korv::UnicodeStr(static_cast<int>(value)) + u". ";
    // The formatter counts from 0, so value 3 is passed as 2. A letter or roman count below 1 is
    // clamped to index 0 and shows the same label as 1.
    const long long index = std::clamp<long long>(value - 1, 0, INT_MAX);
    return FormatListNumber(static_cast<unsigned>(type), static_cast<int>(index));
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
        // The last paragraph gets no line end: two paragraphs give one CR LF, not two.
        const bool last = at->IsEqual(range->GetEnd());
        WriteParagraph(*paragraph, !last);
        QlxUtils::CProgressStage::Report(m_progress, 0);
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
            // The number is drawn even if the type is a bullet or listNone, so such an item still
            // uses one up.
            line += Label(type, NextLabelValue(*item));
        }
    }
    const Korv::CPtr<Text::ITextRange> range = paragraph.GetRange();
    Korv::CUnicodeString text = m_document.GetText(range->GetStart(), range->GetEnd(), 0);
    text.Remove(Text::objectReplacementChar);
    text.Remove(u'\u2029');
    // A line separator breaks the line inside the paragraph; what follows it gets neither tabs nor
    // a label.
    text.Replace(u"\u2028", u"\r\n");
    line += text;
    if (lineEnd)
        line += u"\r\n";
    m_archive.WriteUnicodeString(line);
}

long long CPlainTextWriter::NextLabelValue(Text::IListItem& item)
{
    Text::IBlock* list = item.GetParent();
    if (!list)
        KORV_INTERNAL_ERROR();
    int start = 1;
    if (TryGetStoredValue(list, listStartAttributeName, start))
        start = ClampListStart(start);
    Korv::CUnicodeString counter;
    // Without a counter name the block itself is the key. The start is stored only at the first
    // item, so start 4 gives 4, then 5.
    if (!TryGetStringAttribute(list, listCounterAttributeName, counter))
        return m_ownCounts.try_emplace(list, start).first->second++;

    std::map<int, long long>& levels = m_sharedCounts[counter.Std()];
    const int level = GetListNestingLevel(list);
    auto at = levels.try_emplace(level, start).first;
    Korv::CUnicodeString restart;
    // The list is recorded as met before its restart is looked up, so only its first item can
    // restart the count. Two lists with the same counter, level and restart value reset it once:
    // after 1, 2 the second list goes on with 3.
    if (m_countedLists.insert(list).second && TryGetStringAttribute(list, listRestartAttributeName, restart) &&
        m_restarts.insert(counter.Std() + u'\n' + Korv::UnicodeStr(level).Std() + u'\n' + restart.Std()).second)
        at->second = start;
    const long long value = at->second++;
    // A number at this level forgets the deeper ones, so the next sublist begins at its own start
    // again.
    levels.erase(std::next(at), levels.end());
    return value;
}
} // namespace Quillex
