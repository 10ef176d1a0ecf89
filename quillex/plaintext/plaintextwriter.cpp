#include "plaintext/plaintextwriter.h"

#include "general/listnumbering.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"

#include <quillex/documentinfo.h>
#include <sharedtools.h>

#include <text/block.h>
#include <text/cachedcast.h>
#include <text/body.h>
#include <text/document.h>
#include <text/formats.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/pattern.h>
#include <text/position.h>

#include <bit>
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

std::int64_t CPlainTextWriter::Prepare()
{
    m_prepared = true;
    const std::int64_t paragraphs = CollectRunningText(*m_document.GetBody());
    // Only a document with marked bodies asks its importer's information where they stand.
    if (!m_pending.empty())
        m_info = dynamic_cast<IDocumentInfo*>(m_document.GetAttribute(documentInfoAttributeName));
    return paragraphs;
}

void CPlainTextWriter::WriteDocument()
{
    if (!m_prepared)
        Prepare();
    WriteParagraphs(*m_document.GetBody(), true);
}

std::int64_t CPlainTextWriter::CollectRunningText(Text::IBody& body)
{
    std::int64_t paragraphs = 0;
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
                if (root == &body && Text::CachedCast<Text::IParagraph>(block))
                    ++paragraphs;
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
    return paragraphs;
}

void CPlainTextWriter::WriteParagraphs(Text::IBlock& root, bool report)
{
    // Depth first without recursion, in reading order: a paragraph is a leaf, and a block with no
    // paragraph under it writes nothing. The list items on the way down are counted so that
    // paragraphs outside every list skip the label questions.
    int items = 0;
    for (Text::IBlock* b = &root; b; b = b->GetParent())
        if (Text::CachedCast<Text::IListItem>(b))
            ++items;
    Text::IBlock* block = &root;
    for (;;)
    {
        Text::IParagraph* paragraph = Text::CachedCast<Text::IParagraph>(block);
        if (!paragraph)
            if (Text::IBlock* child = block->GetFirstChild())
            {
                block = child;
                if (Text::CachedCast<Text::IListItem>(block))
                    ++items;
                continue;
            }
        if (paragraph)
        {
            WriteParagraph(*paragraph, items > 0);
            if (report)
                QlxUtils::CProgressStage::Report(m_progress, 0);
        }
        // Up to the first block on the way that has a next sibling.
        for (;;)
        {
            if (block == &root)
                return;
            if (Text::CachedCast<Text::IListItem>(block))
                --items;
            if (Text::IBlock* next = block->GetNext())
            {
                block = next;
                if (Text::CachedCast<Text::IListItem>(block))
                    ++items;
                break;
            }
            block = block->GetParent();
        }
    }
}

void CPlainTextWriter::WriteParagraph(Text::IParagraph& paragraph, bool inListItem)
{
    m_line.clear();
    if (Text::IListItem* item = inListItem ? GetParentListItem(&paragraph) : nullptr)
    {
        m_line.append(static_cast<size_t>(GetListNestingLevel(&paragraph)), u'\t');
        if (IsFirstInListItem(paragraph, *item) && ShowsListLabel(*item))
        {
            const Text::CBlockFormat format = item->GetBlockFormat(true);
            const int type = format.Defines(Text::bfListType) ? format.ListType : Text::listNone;
            m_line += Label(type, m_labels.ValueOf(*item)).Std();
        }
    }
    // The text without the paragraph mark that ends it.
    const int length = paragraph.GetLength() - 1;
    Korv::CUnicodeString text;
    if (length > 0)
    {
        if (!m_start)
        {
            m_start = m_document.CreatePosition(&paragraph, 0);
            m_end = m_start->Clone();
        }
        m_start->Set(&paragraph, 0);
        m_end->Set(&paragraph, length);
        text = m_document.GetText(m_start.Get(), m_end.Get(), 0);
    }
    const char16_t* chars = text.Str();
    // A frame's text breaks the line at its character; the pieces it leaves empty make no line.
    bool broken = false;
    int from = 0;
    for (int i = m_info ? text.Find(Text::objectReplacementChar) : -1; i >= 0;
         i = text.Find(Text::objectReplacementChar, i + 1))
    {
        const std::vector<Text::IAuxBody*> bodies = RunningTextAt(paragraph, i);
        if (bodies.empty())
            continue;
        AppendLineText(chars + from, i - from);
        if (!m_line.empty())
            WriteLine();
        m_line.clear();
        for (Text::IAuxBody* body : bodies)
            WriteRunningText(*body);
        from = i + 1;
        broken = true;
    }
    AppendLineText(chars + from, text.Length() - from);
    if (!broken || !m_line.empty())
        WriteLine();
    if (m_afterParagraph.empty())
        return;
    if (const auto after = m_afterParagraph.find(&paragraph); after != m_afterParagraph.end())
        for (Text::IAuxBody* body : after->second)
            WriteRunningText(*body);
}

void CPlainTextWriter::AppendLineText(const char16_t* text, int length)
{
    const char16_t* const end = text + length;
    while (text < end)
    {
        // The plain run up to the next character that does not go through as it is.
        const char16_t* special = text;
        while (special < end && *special != Text::objectReplacementChar && *special != Text::paragraphMark &&
               *special != Text::lineSeparator)
            ++special;
        m_line.append(text, special);
        if (special == end)
            return;
        if (*special == Text::lineSeparator)
            m_line += u"\r\n";
        text = special + 1;
    }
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
    WriteParagraphs(body, false);
    --m_depth;
}

void CPlainTextWriter::WriteLine()
{
    static_assert(std::endian::native == std::endian::little);
    if (!m_firstLine)
        m_archive.Write(u"\r\n", 4);
    m_firstLine = false;
    m_archive.Write(m_line.data(), static_cast<int>(m_line.size() * sizeof(char16_t)));
    m_line.clear();
}
} // namespace Quillex
