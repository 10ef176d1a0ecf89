// Format and attribute patterns over ranges, the comparison of two characters' formatting and
// the end of a run of characters formatted alike in every attribute. The document cuts a range
// into paragraph pieces; each paragraph records the undo events and notifies.
#include "engine/attributepattern.h"
#include "engine/diffattributepattern.h"
#include "engine/documentimpl.h"
#include "engine/documentpieces.h"

namespace Text
{
namespace
{

// The pattern of the one character at the position.
Korv::CPtr<CAttributePattern> CharacterPattern(ITextPosition* position, bool withStyle)
{
    const CPlace at = PlaceOf(position);
    return at.Paragraph->CreateAttributePattern(at.Offset, at.Offset + 1,
                                                withStyle ? paragraphRelativeToStyle : 0, false);
}
} // namespace

Korv::CPtr<IFormatPattern> CTextDocument::GetFormatPattern(ITextPosition* start, ITextPosition* end)
{
    KORV_ASSERT(start && end);
    Korv::CPtr<ITextPosition> first =
        start->IsEqual(end) ? GetPrecedingCharPosition(start) : NormalizedPiecePosition(start, false);
    const CPlace at = PlaceOf(first.Get());
    return Korv::CPtr<IFormatPattern>(at.Paragraph->GetFormatPatternAt(at.Offset).Get());
}

void CTextDocument::ApplyFormatPattern(IFormatPattern* pattern, ITextPosition* start, ITextPosition* end)
{
    KORV_ASSERT(pattern && start && end);
    KORV_ASSERT(dynamic_cast<CFormatPattern*>(pattern));
    ForEachPiece(start, end, false,
                 [&](CParagraph* paragraph, int begin, int stop)
                 {
                     paragraph->ApplyFormatPattern(pattern, begin, stop, paragraphNotify);
                     return true;
                 });
}

// Characters are formatted alike when they match the whole attribute pattern of the first.
Korv::CPtr<ITextPosition> CTextDocument::FindFormatRunEnd(ITextPosition* from, int flags)
{
    Korv::CPtr<ITextRange> scope;
    Korv::CPtr<ITextPosition> start = StartRunSearch(from, flags, scope);
    if (!start)
        return nullptr;
    Korv::CPtr<IAttributePattern> pattern = GetAttributePatternAt(start.Get());
    return FollowRun(
        start.Get(), scope->GetEnd(), (flags & stopAtParagraphEnd) != 0,
        [&](CParagraph* paragraph, int begin)
        { return paragraph->MatchesAttributePattern(begin, pattern.Get()); },
        &CParagraph::GetAttributeRunEnd);
}

Korv::CPtr<ITextRange> CTextDocument::GetPatternRange(ITextPosition* start, ITextPosition* end)
{
    KORV_ASSERT(start && end);
    if (!start->IsEqual(end))
        return CreateRange(start, end);
    // Inserted text takes the style and format of the character before it, and the values that
    // both neighbours share.
    Korv::CPtr<ITextPosition> reading = GetPrecedingCharPosition(start);
    Korv::CPtr<ITextPosition> after = reading->Clone();
    after->Move(reading->IsEqual(start) ? 1 : 2, 0);
    return CreateRange(reading.Get(), after.Get());
}

Korv::CPtr<IAttributePattern> CTextDocument::MakeAttributePattern(ITextPosition* start, ITextPosition* end,
                                                                  IAttributePattern* base, bool collectAll)
{
    KORV_ASSERT(start && end);
    Korv::CPtr<ITextRange> range = GetPatternRange(start, end);
    Korv::CPtr<CAttributePattern> pattern;
    ForEachPiece(range->GetStart(), range->GetEnd(), false,
                 [&](CParagraph* paragraph, int begin, int stop)
                 {
                     if (!pattern)
                         pattern = paragraph->CreateAttributePattern(begin, stop, 0, collectAll);
                     else
                         paragraph->CollectPattern(pattern.Get(), begin, stop, 0, collectAll);
                     return true;
                 });
    if (base)
    {
        CAttributePattern* engine = CAttributePattern::FromInterface(base);
        KORV_ASSERT(pattern);
        pattern->Merge(*engine, this);
    }
    KORV_ASSERT(pattern);
    pattern->RebindObjectValues(this, start, end, 0);
    return Korv::CPtr<IAttributePattern>(pattern.Get());
}

Korv::CPtr<IAttributePattern> CTextDocument::CreateAttributePattern(ITextPosition* start, ITextPosition* end,
                                                                    bool collectAll)
{
    return MakeAttributePattern(start, end, nullptr, collectAll);
}

Korv::CPtr<IAttributePattern> CTextDocument::GetAttributePatternAt(ITextPosition* position)
{
    return Korv::CPtr<IAttributePattern>(CharacterPattern(position, false).Get());
}

void CTextDocument::ApplyAttributePattern(IAttributePattern* pattern, ITextPosition* start,
                                          ITextPosition* end)
{
    KORV_ASSERT(pattern && start && end);
    CAttributePattern* engine = CAttributePattern::FromInterface(pattern);
    KORV_ASSERT(engine->GetValidateCallback() && engine->GetValidateCallback()->IsValidFor(this));
    ForEachPiece(start, end, false,
                 [&](CParagraph* paragraph, int begin, int stop)
                 {
                     paragraph->ApplyAttributePattern(engine, begin, stop, paragraphNotify);
                     return true;
                 });
}

Korv::CPtr<IDiffAttributePattern> CTextDocument::CompareFormatting(ITextPosition* a, ITextPosition* b,
                                                                   bool withStyle)
{
    KORV_ASSERT(a && b && !a->IsAtEnd() && !b->IsAtEnd());
    Korv::CPtr<CAttributePattern> first = CharacterPattern(a, withStyle);
    Korv::CPtr<CAttributePattern> second = CharacterPattern(b, withStyle);
    return Korv::CPtr<IDiffAttributePattern>(new CDiffAttributePattern(*first, *second));
}
} // namespace Text
