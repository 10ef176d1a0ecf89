// Building the positions index and answering from it.
#include "engine/textpositionsindex.h"
#include "engine/documentimpl.h"
#include "engine/paragraphiterator.h"

namespace Text
{
void CTextPositionsIndex::Attach(ITextDocument* document)
{
    KORV_ASSERT(document);
    Korv::CPtr<ITextDocument> held(document);
    CBlock* body = dynamic_cast<CBlock*>(document->GetBody());
    KORV_ASSERT(body);
    m_document = held;
    m_starts.RemoveAll();
    m_paragraphs.clear();
    m_offsets.clear();
    int running = 0;
    CParagraph* paragraph = body->GetFirstParagraph();
    if (!paragraph)
        return;
    for (CParagraphIterator it(paragraph); paragraph; paragraph = it.Next(0))
    {
        m_starts.SetAt(static_cast<const IParagraph*>(paragraph), running);
        m_paragraphs.emplace_back(paragraph);
        m_offsets.push_back(running);
        running += paragraph->GetLength();
    }
}

int CTextPositionsIndex::GetOffset(ITextPosition* position)
{
    KORV_ASSERT(position);
    if (const int* start = m_starts.FindValue(position->GetParagraph()))
        return *start + position->GetOffset();
    // A paragraph added after Attach: measured from the document's start.
    KORV_ASSERT(m_document);
    return m_document->GetStart()->GetDistance(position);
}

Korv::CPtr<ITextPosition> CTextPositionsIndex::GetPosition(int offset)
{
    KORV_ASSERT(offset >= 0);
    // The last paragraph starting at or before the offset; of equal starts the last one.
    size_t lo = 0, hi = m_offsets.size();
    while (lo < hi)
    {
        const size_t mid = (lo + hi) / 2;
        if (offset < m_offsets[mid])
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo == 0)
        return nullptr;
    CParagraph* paragraph = m_paragraphs[lo - 1].Get();
    const int within = offset - m_offsets[lo - 1];
    if (paragraph->GetLength() < within || !paragraph->IsInDocument() ||
        paragraph->GetDocument() != m_document.Get())
        return nullptr;
    return m_document->CreatePosition(paragraph, within);
}
} // namespace Text
