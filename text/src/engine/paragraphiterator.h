// Walks over paragraphs in reading order: the main body, then the aux bodies in the order of
// the document's aux-body collection; within a body, blocks depth first in sibling order. Both
// iterators live on the caller's stack for one walk.
#pragma once

#include <text/api.h>

#include <korv/object.h>

namespace Text
{
class CBlock;
class CParagraph;
class CTextDocument;
class ITextPosition;

class TEXT_API CParagraphIterator
{
public:
    // The paragraph must be given and belong to a document (internal error otherwise).
    explicit CParagraphIterator(CParagraph* paragraph);

    // The paragraph after (before) the current one, which becomes current; null when there is
    // none, and current stays. Flag 0x10000000 keeps the walk in the current body. Containers
    // without paragraphs are passed over.
    CParagraph* Next(int flags);
    CParagraph* Previous(int flags);
    // The next (previous) leaf block that is a paragraph, attached ones only when asked; the
    // walk always crosses bodies. Null when there is none, and then current is null too.
    CParagraph* NextLeafParagraph(bool attachedOnly);
    CParagraph* PreviousLeafParagraph(bool attachedOnly);

    CParagraph* GetCurrent() const { return m_current; }

private:
    CParagraph* Step(bool forward, bool crossBodies, bool attachedOnly, bool clearAtEnd);

    CTextDocument* m_document;
    CParagraph* m_current;
};

// Visits the paragraphs covered by two positions of one document, each with its span [begin,
// end): forward with First then Next, or backward with Last then Previous, until one answers
// null. A start that follows the end (by the paragraphs' order keys) covers nothing.
class TEXT_API CParagraphRangeIterator
{
public:
    CParagraphRangeIterator(ITextPosition* start, ITextPosition* end);

    CParagraph* First(int& begin, int& end);
    CParagraph* Next(int& begin, int& end);
    CParagraph* Last(int& begin, int& end);
    CParagraph* Previous(int& begin, int& end);

private:
    static constexpr int walkForward = 0x1;
    static constexpr int walkBackward = 0x2;
    static constexpr int finished = 0x100;

    CParagraph* Begin(int direction, int& begin, int& end);
    CParagraph* Step(int direction, int& begin, int& end);
    CParagraph* Span(int& begin, int& end);

    int m_flags = 0;
    Korv::CPtr<CParagraph> m_current;
    Korv::CPtr<CParagraph> m_startParagraph;
    int m_startOffset = 0;
    Korv::CPtr<CParagraph> m_endParagraph;
    int m_endOffset = 0;
};
} // namespace Text
