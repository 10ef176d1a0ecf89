// The document's find: the pattern cut at its paragraph breaks, a skip table for the first and the
// last piece, and a walk over the paragraphs of the search scope in which each paragraph searches
// its own text. A match of several pieces runs from the end of one paragraph over whole middle
// paragraphs into the start of the last one.
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/paragraphiterator.h"
#include "engine/textposition.h"
#include "engine/textsearch.h"

#include <glyphery/languages.h>

namespace Text
{
namespace
{
constexpr char16_t paragraphMark = u'\u2029';

// Each marker ends a piece, which gets the paragraph mark in its place; a pattern ending in a
// marker has no empty last piece.
Korv::CArray<Korv::CUnicodeString> CutPieces(const Korv::CUnicodeString& pattern, unsigned flags)
{
    Korv::CArray<Korv::CUnicodeString> pieces;
    if (!(flags & findParagraphBreaks))
    {
        pieces.Add(pattern);
        return pieces;
    }
    const Korv::CUnicodeString marker(paragraphBreakMarker);
    int from = 0;
    for (int at = pattern.Find(marker, from); at >= 0; at = pattern.Find(marker, from))
    {
        Korv::CUnicodeString piece = pattern.Mid(from, at - from);
        piece += paragraphMark;
        pieces.Add(piece);
        from = at + marker.Length();
    }
    if (from < pattern.Length())
        pieces.Add(pattern.Mid(from));
    return pieces;
}

// The forms of the pattern word. Every character must be a letter of the language; the forms
// come from the morphology component, which this system does not register.
CWordForms MakeWordForms(const Korv::CUnicodeString& pattern, unsigned flags, unsigned short language)
{
    if (!(flags & findWordForms))
        return {};
    const Korv::CUnicodeSet& alphabet = Languages::GetAlphabet(language);
    for (int i = 0; i < pattern.Length(); ++i)
        if (!alphabet.Has(pattern[i]))
            Korv::GenerateCheck(ERR_TEXT_FRD_NOT_WHOLE_WORD);
    // The component is not registered on this system, so there is nothing to ask for the forms.
    KORV_INTERNAL_ERROR();
}

} // namespace

// What a find prepares from its pattern, kept by the document for the next find of the same
// pattern: a find-all calls again from each match.
struct CFindPlan
{
    CFindPlan(const Korv::CUnicodeString& pattern, unsigned flags, unsigned short language)
        : Pattern(pattern), Flags(flags), Language(language), Pieces(CutPieces(pattern, flags)),
          FirstSkips(MakeFindSkipTable(Pieces[0], flags)), Forms(MakeWordForms(pattern, flags, language))
    {
        if (Pieces.GetSize() > 1)
            OwnLastSkips = MakeFindSkipTable(Pieces.Last(), flags);
    }
    bool IsFor(const Korv::CUnicodeString& pattern, unsigned flags, unsigned short language) const
    {
        return Flags == flags && Language == language && Pattern == pattern;
    }

    Korv::CUnicodeString Pattern;
    unsigned Flags;
    unsigned short Language;
    Korv::CArray<Korv::CUnicodeString> Pieces;
    CFindSkipTable FirstSkips;
    // One piece is first and last at once and has one table.
    CFindSkipTable OwnLastSkips;
    CWordForms Forms;
    const CFindSkipTable& LastSkips() const { return Pieces.GetSize() > 1 ? OwnLastSkips : FirstSkips; }
};

namespace
{
class CFind
{
public:
    CFind(CTextDocument& document, const CFindPlan& plan)
        : m_document(document), m_flags(plan.Flags), m_language(plan.Language), m_pieces(plan.Pieces),
          m_firstSkips(plan.FirstSkips), m_lastSkips(plan.LastSkips()), m_forms(plan.Forms)
    {
    }

    Korv::CPtr<ITextRange> Forward(ITextPosition* start, ITextPosition* scopeEnd)
    {
        CParagraphRangeIterator walk(start, scopeEnd);
        int b = 0, e = 0;
        for (CParagraph* p = walk.First(b, e); p; p = walk.Next(b, e))
        {
            int hitBegin = 0, hitEnd = 0;
            if (!p->FindTextForward(hitBegin, hitEnd, m_pieces[0], m_firstSkips, m_forms, b, m_flags,
                                    m_language) ||
                hitEnd > e)
                continue;
            if (m_pieces.GetSize() == 1)
                return Range(p, hitBegin, p, hitEnd);
            if (Korv::CPtr<ITextRange> match = ForwardAcross(p, hitBegin))
                return match;
        }
        return nullptr;
    }

    Korv::CPtr<ITextRange> Backward(ITextPosition* scopeStart, ITextPosition* start)
    {
        CParagraphRangeIterator walk(scopeStart, start);
        int b = 0, e = 0;
        for (CParagraph* p = walk.Last(b, e); p; p = walk.Previous(b, e))
        {
            // Several pieces need the last one at the paragraph's start; hits further in are
            // passed over, the search going on before each one's end.
            for (int limit = e;;)
            {
                int hitBegin = 0, hitEnd = 0;
                if (!p->FindTextBackward(hitBegin, hitEnd, m_pieces.Last(), m_lastSkips, m_forms, limit,
                                         m_flags, m_language) ||
                    hitBegin < b)
                    break;
                if (m_pieces.GetSize() == 1)
                    return Range(p, hitBegin, p, hitEnd);
                if (hitBegin == 0)
                {
                    if (Korv::CPtr<ITextRange> match = BackwardAcross(p, hitEnd))
                        return match;
                    break;
                }
                limit = hitEnd - 1;
            }
        }
        return nullptr;
    }

private:
    Korv::CPtr<ITextRange> Range(CParagraph* first, int begin, CParagraph* last, int end)
    {
        return m_document.CreateRange(m_document.CreatePosition(first, begin).Get(),
                                      m_document.CreatePosition(last, end).Get());
    }

    // Middle pieces equal whole paragraphs, code unit for code unit whatever the case flag says.
    Korv::CPtr<ITextRange> ForwardAcross(CParagraph* first, int hitBegin)
    {
        CParagraphIterator it(first);
        const int count = m_pieces.GetSize();
        for (int k = 1; k + 1 < count; ++k)
        {
            CParagraph* middle = it.Next(static_cast<int>(m_flags));
            if (!middle || middle->GetTextRef() != m_pieces[k])
                return nullptr;
        }
        CParagraph* last = it.Next(static_cast<int>(m_flags));
        int b = 0, e = 0;
        if (!last ||
            !last->FindTextForward(b, e, m_pieces.Last(), m_lastSkips, m_forms, 0, m_flags, m_language) ||
            b != 0)
            return nullptr;
        return Range(first, hitBegin, last, e);
    }

    Korv::CPtr<ITextRange> BackwardAcross(CParagraph* last, int lastEnd)
    {
        CParagraphIterator it(last);
        for (int k = m_pieces.GetSize() - 2; k > 0; --k)
        {
            CParagraph* middle = it.Previous(0);
            if (!middle || middle->GetTextRef() != m_pieces[k])
                return nullptr;
        }
        CParagraph* first = it.Previous(0);
        if (!first)
            return nullptr;
        const int length = first->GetLength();
        int b = 0, e = 0;
        if (!first->FindTextBackward(b, e, m_pieces[0], m_firstSkips, m_forms, length, m_flags, m_language) ||
            e != length)
            return nullptr;
        return Range(first, b, last, lastEnd);
    }

    CTextDocument& m_document;
    unsigned m_flags;
    unsigned short m_language;
    const Korv::CArray<Korv::CUnicodeString>& m_pieces;
    const CFindSkipTable& m_firstSkips;
    const CFindSkipTable& m_lastSkips;
    const CWordForms& m_forms;
};
} // namespace

Korv::CPtr<ITextRange> CTextDocument::Find(const Korv::CUnicodeString& pattern, ITextPosition* from,
                                           int flags, unsigned short language)
{
    const unsigned options = static_cast<unsigned>(flags);
    KORV_ASSERT(language != 0 || !(options & (findWholeWords | findWordForms)));
    KORV_ASSERT(!((options & findWordForms) && (options & findMatchCase)));
    if (pattern.IsEmpty())
        return nullptr;
    const bool backward = options & findBackward;
    if (!m_lastFind || !m_lastFind->IsFor(pattern, options, language))
        m_lastFind = std::make_shared<const CFindPlan>(pattern, options, language);
    // Held for this call: a find started from inside it (a listener) may replace the document's.
    const std::shared_ptr<const CFindPlan> plan = m_lastFind;
    CFind find(*this, *plan);
    Korv::CPtr<ITextPosition> start = GetSearchStart(from, flags, backward);
    if (!start)
        return nullptr;
    Korv::CPtr<ITextRange> scope = GetSearchScope(start.Get(), flags, backward);
    if (from && from->IsEqual(backward ? scope->GetStart() : scope->GetEnd()))
        return nullptr;
    return backward ? find.Backward(scope->GetStart(), start.Get())
                    : find.Forward(start.Get(), scope->GetEnd());
}
} // namespace Text
