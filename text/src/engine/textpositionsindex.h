// The positions index: the paragraphs of one document state in reading order with the offset
// where each one starts.
//
// The index holds its paragraphs, so that a paragraph deleted after Attach is never read from
// freed memory: GetPosition answers null for a paragraph that has left the document, and
// GetOffset walks for a paragraph it did not index. Attach empties the index first.
#pragma once

#include "engine/paragraphimpl.h"

#include <text/document.h>
#include <text/textpositionsindex.h>

#include <vector>

namespace Text
{
class TEXT_API CTextPositionsIndex : public virtual ITextPositionsIndex
{
public:
    void Attach(ITextDocument* document) override;
    ITextDocument* GetDocument() override { return m_document.Get(); }
    int GetOffset(ITextPosition* position) override;
    Korv::CPtr<ITextPosition> GetPosition(int offset) override;

private:
    Korv::CPtr<ITextDocument> m_document;
    Korv::CHashMap<const IParagraph*, int> m_starts;
    std::vector<Korv::CPtr<CParagraph>> m_paragraphs;
    std::vector<int> m_offsets; // parallel to m_paragraphs, non-decreasing from 0
};
} // namespace Text
