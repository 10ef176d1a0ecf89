#include "plaintext/plaintextwriter.h"

#include "general/listnumbering.h"
#include "general/progresscallbacks.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"

#include <quillex/documentinfo.h>
#include <sharedtools.h>

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/formats.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/pattern.h>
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
    const long long index = std::clamp<long long>(value - 1, 0, INT_MAX);
    return FormatListNumber(static_cast<unsigned>(type), static_cast<int>(index));
}

// Marked bodies in marked bodies deeper than this are left out.
constexpr int maxRunningTextDepth = 16;

// The text as it goes on a line: no object characters, no paragraph marks, line breaks as CR LF.
Korv::CUnicodeString LineText(Korv::CUnicodeString text)
{
    text.Remove(Text::objectReplacementChar);
    text.Remove(Text::paragraphMark);
    text.Replace(Text::lineSeparatorText, u"\r\n");
    return text;
}

Text::IParagraph* LastParagraph(Text::IBlock* block)
{
    while (block && !dynamic_cast<Text::IParagraph*>(block))
        block = block->GetLastChild();
    return dynamic_cast<Text::IParagraph*>(block);
}
} // namespace

CPlainTextWriter::CPlainTextWriter(Korv::CBaseFile& file, Text::ITextDocument& document, IProgressCallback* progress)
    : m_archive(&file, Korv::CArchive::store), m_document(document), m_progress(progress)
{
}

void CPlainTextWriter::WriteDocument()
{
    Text::IBody* body = m_document.GetBody();
    CollectRunningText(*body);
    // Only a document with marked bodies asks its importer's information where they stand.
    if (!m_pending.empty())
        m_info = dynamic_cast<IDocumentInfo*>(m_document.GetAttribute(documentInfoAttributeName));
    const Korv::CPtr<Text::ITextRange> range = body->GetRange();
    WriteParagraphs(range.Get(), true);
}

void CPlainTextWriter::CollectRunningText(Text::IBody& body)
{
    // The marked bodies are searched too: their own blocks may have marked bodies.
    std::vector<Text::IBlock*> roots{&body};
    while (!roots.empty())
    {
        Text::IBlock* root = roots.back();
        roots.pop_back();
        // Depth first without recursion, each block after its children, so that the bodies of an
        // inner block that ends at the same paragraph come first.
        Text::IBlock* block = root;
        for (;;)
        {
            while (Text::IBlock* child = block->GetFirstChild())
                block = child;
            for (;;)
            {
                for (int i = 0; i < block->GetAuxBodyCount(); ++i)
                {
                    Text::IAuxBody* aux = block->GetAuxBody(i);
                    if (!aux || !HasMarkAttribute(aux, runningTextAttributeName) || !m_pending.insert(aux).second)
                        continue;
                    // A body anchored at the main body itself has no place of its own in the
                    // text: only a character that refers to it places it.
                    if (block != &body)
                        if (Text::IParagraph* last = LastParagraph(block))
                            m_afterParagraph[last].push_back(aux);
                    roots.push_back(aux);
                }
                if (block == root)
                    break;
                if (Text::IBlock* next = block->GetNext())
                {
                    block = next;
                    break;
                }
                block = block->GetParent();
            }
            if (block == root)
                break;
        }
    }
}

void CPlainTextWriter::WriteParagraphs(Text::ITextRange* range, bool report)
{
    if (!range || range->IsEmpty())
        return;
    const Korv::CPtr<Text::ITextPosition> at = range->GetStart()->Clone();
    while (at->Compare(range->GetEnd()) < 0)
    {
        Text::IParagraph* paragraph = at->GetParagraph();
        at->Assign(paragraph->GetRange()->GetEnd());
        WriteParagraph(*paragraph);
        if (report)
            QlxUtils::CProgressStage::Report(m_progress, 0);
    }
}

void CPlainTextWriter::WriteParagraph(Text::IParagraph& paragraph)
{
    Korv::CUnicodeString line;
    if (Text::IListItem* item = GetParentListItem(&paragraph))
    {
        line += Korv::CUnicodeString(GetListNestingLevel(&paragraph), u'\t');
        if (IsFirstInListItem(paragraph, *item))
        {
            const Text::CBlockFormat format = item->GetBlockFormat(true);
            const int type = format.Defines(Text::bfListType) ? format.ListType : Text::listNone;
            line += Label(type, m_labels.ValueOf(*item));
        }
    }
    const Korv::CPtr<Text::ITextRange> range = paragraph.GetRange();
    const Korv::CUnicodeString text = m_document.GetText(range->GetStart(), range->GetEnd(), 0);
    // A frame's text breaks the line at its character; the pieces it leaves empty make no line.
    bool broken = false;
    int from = 0;
    for (int i = m_info ? text.Find(Text::objectReplacementChar) : -1; i >= 0;
         i = text.Find(Text::objectReplacementChar, i + 1))
    {
        const std::vector<Text::IAuxBody*> bodies = RunningTextAt(paragraph, i);
        if (bodies.empty())
            continue;
        line += LineText(text.Mid(from, i - from));
        if (!line.IsEmpty())
            WriteLine(line);
        line = Korv::CUnicodeString();
        for (Text::IAuxBody* body : bodies)
            WriteRunningText(*body);
        from = i + 1;
        broken = true;
    }
    line += LineText(text.Mid(from));
    if (!broken || !line.IsEmpty())
        WriteLine(line);
    if (const auto after = m_afterParagraph.find(&paragraph); after != m_afterParagraph.end())
        for (Text::IAuxBody* body : after->second)
            WriteRunningText(*body);
}

std::vector<Text::IAuxBody*> CPlainTextWriter::RunningTextAt(Text::IParagraph& paragraph, int offset)
{
    std::vector<Text::IAuxBody*> found;
    const Korv::CPtr<Text::ITextPosition> at = m_document.CreatePosition(&paragraph, offset);
    const Korv::CPtr<Text::IAttributePattern> pattern = at ? m_document.GetAttributePatternAt(at.Get()) : nullptr;
    if (!pattern)
        return found;
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    m_info->GetAnchoredAuxBodies(at.Get(), bodies, pattern.Get());
    for (const Korv::CPtr<Text::IAuxBody>& body : bodies)
        if (body && m_pending.count(body.Get()))
            found.push_back(body.Get());
    return found;
}

void CPlainTextWriter::WriteRunningText(Text::IAuxBody& body)
{
    if (m_depth >= maxRunningTextDepth || !m_pending.erase(&body))
        return;
    ++m_depth;
    const Korv::CPtr<Text::ITextRange> range = body.GetRange();
    WriteParagraphs(range.Get(), false);
    --m_depth;
}

void CPlainTextWriter::WriteLine(const Korv::CUnicodeString& line)
{
    if (!m_firstLine)
        m_archive.WriteUnicodeString(u"\r\n");
    m_firstLine = false;
    m_archive.WriteUnicodeString(line);
}
} // namespace Quillex
