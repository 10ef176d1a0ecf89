// Character formats, character styles and block formats over ranges. The document only cuts a
// range into paragraph pieces; each paragraph records the undo events and notifies.
#include "engine/documentimpl.h"
#include "engine/documentpieces.h"
#include "format/formatarithmetic.h"

namespace Text
{
namespace
{
} // namespace

// Reads the character at the position itself, unlike the getters for ranges, which for an empty
// range read the character before it.
CCharFormat CTextDocument::GetCharFormat(ITextPosition* position, bool withStyle)
{
    const CPlace at = PlaceOf(position);
    return at.Paragraph->GetCharFormatAt(at.Offset, withStyle);
}

void CTextDocument::SetCharFormat(const CCharFormat& format, ITextPosition* start, ITextPosition* end,
                                  bool relativeToStyle)
{
    // The paragraphs do all the work here, each on its own offsets begin to stop. The true result
    // asks for the next piece; GetCommonCharStyle shows the other case, where the walk may end
    // early.
    ForEachPiece(start, end, false,
                 [&](CParagraph* paragraph, int begin, int stop)
                 {
                     paragraph->SetCharFormat(format, begin, stop, relativeToStyle, paragraphNotify);
                     return true;
                 });
}

CCharFormat CTextDocument::GetCommonCharFormat(ITextPosition* start, ITextPosition* end, bool withDefault)
{
    KORV_ASSERT(start && end);
    // An empty range has no pieces, so the character before it answers: at offset 3 that is the
    // one at offset 2, and at offset 0 the paragraph's first.
    if (start->IsEqual(end))
    {
        const CPlace at = PlaceOf(GetPrecedingCharPosition(start).Get());
        return at.Paragraph->GetEffectiveCharFormatAt(at.Offset, withDefault);
    }
    CCharFormat common;
    // The first piece is taken as it is. Intersecting it with the still blank common would compare
    // the text with a format that none of it has.
    bool first = true;
    ForEachPiece(start, end, false,
                 [&](CParagraph* paragraph, int begin, int stop)
                 {
                     CCharFormat piece = paragraph->GetCommonCharFormat(begin, stop, withDefault);
                     if (first)
                         common = piece;
                     else
                         IntersectCharFormats(common, piece);
                     first = false;
                     return true;
                 });
    // If the walk met no piece, this is still the default-constructed format; GetBlockFormat
    // asserts in the same case.
    return common;
}

void CTextDocument::ChangeCharFormat(const CCharFormat& changes, ITextPosition* start, ITextPosition* end)
{
    ForEachPiece(start, end, false,
                 [&](CParagraph* paragraph, int begin, int stop)
                 {
                     paragraph->ChangeCharFormat(changes, begin, stop);
                     return true;
                 });
}

CBlockFormat CTextDocument::GetBlockFormat(ITextPosition* start, ITextPosition* end)
{
    KORV_ASSERT(start && end);
    // A block format belongs to a whole paragraph, so an empty range takes the one holding the
    // position, with no step back to the preceding character.
    if (start->IsEqual(end))
        return PlaceOf(start).Paragraph->GetBlockFormat(true);
    CBlockFormat common;
    bool first = true;
    // The offsets are ignored: a paragraph touched by a single character counts as fully as one
    // covered whole.
    ForEachPiece(start, end, false,
                 [&](CParagraph* paragraph, int, int)
                 {
                     CBlockFormat piece = paragraph->GetBlockFormat(true);
                     if (first)
                         common = piece;
                     else
                         IntersectBlockFormats(common, piece);
                     first = false;
                     return true;
                 });
    // Two different ends must give at least one piece, or a blank format would pass for the common
    // one.
    KORV_ASSERT(!first);
    return common;
}

void CTextDocument::SetParagraphBlockFormat(CParagraph* paragraph, const CBlockFormat& format,
                                            bool onlyDifferences)
{
    CBlockFormat value = format;
    // If format asks for two properties and the paragraph already shows the first through its
    // effective format, only the second stays in value and becomes the paragraph's own.
    if (onlyDifferences)
        DiffBlockFormats(value, format, paragraph->GetBlockFormat(true));
    // The setter takes a complete own format, so the present own one is combined with value first;
    // passing value alone would lose the properties it leaves unset.
    CBlockFormat own;
    CombineBlockFormats(own, paragraph->GetBlockFormat(false), value);
    paragraph->SetBlockFormat(own);
}

void CTextDocument::SetBlockFormat(const CBlockFormat& format, ITextPosition* start, ITextPosition* end,
                                   bool onlyDifferences)
{
    KORV_ASSERT(start && end);
    // An empty range still changes the paragraph around it, so a caret is enough to format a
    // block.
    if (start->IsEqual(end))
    {
        SetParagraphBlockFormat(PlaceOf(start).Paragraph, format, onlyDifferences);
        return;
    }
    ForEachPiece(start, end, false,
                 [&](CParagraph* paragraph, int, int)
                 {
                     SetParagraphBlockFormat(paragraph, format, onlyDifferences);
                     return true;
                 });
}

// A piece without one common style (none, or several) makes the range's answer null: the range
// as a whole has no common style then.
IStyle* CTextDocument::GetCommonCharStyle(ITextPosition* start, ITextPosition* end)
{
    KORV_ASSERT(start && end);
    if (start->IsEqual(end))
    {
        const CPlace at = PlaceOf(GetPrecedingCharPosition(start).Get());
        return at.Paragraph->GetCharStyleAt(at.Offset);
    }
    IStyle* common = nullptr;
    bool first = true;
    ForEachPiece(start, end, false,
                 [&](CParagraph* paragraph, int begin, int stop)
                 {
                     IStyle* piece = paragraph->GetCommonCharStyle(begin, stop);
                     if (first)
                         common = piece;
                     else if (piece != common)
                         common = nullptr;
                     first = false;
                     // Once null, common can't recover, because only the first piece is taken
                     // without comparison. Stopping therefore just saves the rest of the walk: for
                     // styles S, S, T the third piece settles the answer.
                     return common != nullptr;
                 });
    return common;
}

IStyle* CTextDocument::GetCharStyle(ITextPosition* position)
{
    const CPlace at = PlaceOf(position);
    return at.Paragraph->GetCharStyleAt(at.Offset);
}

void CTextDocument::SetCharStyle(IStyle* style, ITextPosition* start, ITextPosition* end)
{
    ForEachPiece(start, end, false,
                 [&](CParagraph* paragraph, int begin, int stop)
                 {
                     paragraph->SetCharStyle(style, begin, stop, paragraphNotify);
                     return true;
                 });
}

// Characters are formatted alike when their character style and own format are the same.
Korv::CPtr<ITextPosition> CTextDocument::FindCharStyleRunEnd(ITextPosition* from, int flags)
{
    Korv::CPtr<ITextRange> scope;
    // This also fills scope, whose end bounds the run below. Null means that nothing is left to
    // read, so scope must not be used then.
    Korv::CPtr<ITextPosition> start = StartRunSearch(from, flags, scope);
    if (!start)
        return nullptr;
    const CPlace at = PlaceOf(start.Get());
    IStyle* style = at.Paragraph->GetCharStyleAt(at.Offset);
    // The own format is compared, not the effective one: text that looks the same through a
    // different style ends the run.
    const CCharFormat format = at.Paragraph->GetOwnCharFormatAt(at.Offset);
    // The walk goes from run end to run end and tests only the first character of each piece. If
    // runs 0 to 5 and 5 to 9 match in style and own format and the one at 9 does not, the answer
    // is 9.
    return FollowRun(
        start.Get(), scope->GetEnd(), (flags & stopAtParagraphEnd) != 0,
        [&](CParagraph* paragraph, int begin) {
            return paragraph->GetCharStyleAt(begin) == style &&
                   paragraph->GetOwnCharFormatAt(begin) == format;
        },
        &CParagraph::GetCharFormatRunEnd);
}
} // namespace Text
