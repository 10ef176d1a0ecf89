// Searching the document for a character of a set, over a range or from an optional position
// within the search scope.
#include "engine/documentimpl.h"
#include "engine/documentpieces.h"
#include "engine/textsearch.h"

namespace Text
{
namespace
{
// The first (last, backward) unit of [start, end) in the set.
Korv::CPtr<ITextPosition> FindCharOfSetIn(CTextDocument& document, const Korv::CUnicodeSet& set,
                                          ITextPosition* start, ITextPosition* end, bool backward)
{
    Korv::CPtr<ITextPosition> found;
    ForEachPiece(start, end, backward,
                 [&](CParagraph* paragraph, int begin, int stop)
                 {
                     const Korv::CUnicodeString& text = paragraph->GetTextRef();
                     // The reverse search reports only units before its start index.
                     const int at = backward ? text.ReverseFindOneOf(set, stop) : text.FindOneOf(set, begin);
                     if (at < begin || at >= stop)
                         return true;
                     found = document.CreatePosition(paragraph, at);
                     return false;
                 });
    return found;
}
} // namespace

Korv::CPtr<ITextPosition> CTextDocument::FindCharOfSetInRange(const Korv::CUnicodeSet& set,
                                                              ITextPosition* start, ITextPosition* end,
                                                              int flags)
{
    KORV_ASSERT(!set.IsEmpty() && start && end);
    KORV_ASSERT(start->Compare(end) < 0);
    return FindCharOfSetIn(*this, set, start, end, static_cast<unsigned>(flags) & findBackward);
}

Korv::CPtr<ITextPosition> CTextDocument::FindCharOfSet(const Korv::CUnicodeSet& set, ITextPosition* from,
                                                       int flags)
{
    KORV_ASSERT(!set.IsEmpty());
    const bool backward = static_cast<unsigned>(flags) & findBackward;
    Korv::CPtr<ITextPosition> start = GetSearchStart(from, flags, backward);
    if (!start)
        return nullptr;
    Korv::CPtr<ITextRange> scope = GetSearchScope(start.Get(), flags, backward);
    return backward ? FindCharOfSetIn(*this, set, scope->GetStart(), start.Get(), true)
                    : FindCharOfSetIn(*this, set, start.Get(), scope->GetEnd(), false);
}
} // namespace Text
