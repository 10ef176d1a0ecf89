/*
 * Walks a text range from start to end and returns it as consecutive pieces that are uniform in
 * the chosen respects. Next steps from one format run end to the following one, and EndsPiece
 * decides at each whether the formatting there differs, in a way that matters, from that at the
 * start of the piece. HoldsChange makes that decision for one side of the difference. The member
 * current marks the start of the piece being built and must stay put until the piece is complete,
 * since the comparisons are made against it.
 */
#include "general/texttoolsiterator.h"

#include "general/texttools.h"

#include <text/attributeobjects.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/pattern.h>
#include <text/position.h>

#include <korv/exception.h>

#include <vector>

namespace Quillex
{
namespace
{
// Stop at the paragraph's end and stay in the body.
constexpr int runEndFlags = 0x10000001;

bool Lists(const Korv::CArray<Korv::CUnicodeString>& names, const Korv::CUnicodeString& name)
{
    return names.Find(name) >= 0;
}
} // namespace

CTextIterator::CTextIterator(Text::ITextRange* range, int iteratorFlags) : flags(iteratorFlags)
{
    if (!range || !range->GetStart() || !range->GetEnd())
        KORV_INTERNAL_ERROR();
    start = range->GetStart();
    end = range->GetEnd();
    Text::IParagraph* paragraph = start->GetParagraph();
    if (!paragraph || !paragraph->GetDocument())
        KORV_INTERNAL_ERROR();
    document = paragraph->GetDocument();
    current = start->Clone();
}

CTextIterator::~CTextIterator() = default;

bool CTextIterator::AcceptsAttribute(const Korv::CUnicodeString&, Korv::IObject*, Text::ITextPosition*)
{
    return true;
}

Korv::CPtr<Text::ITextRange> CTextIterator::Next()
{
    // An empty range gives null at once, and calls after the last piece keep giving null because
    // current then stays at the end.
    if (current->IsEqual(end.Get()))
        return nullptr;
    Korv::CPtr<Text::ITextPosition> p = current;
    do
    {
        Korv::CPtr<Text::ITextPosition> q = document->FindFormatRunEnd(p.Get(), runEndFlags);
        // A run end that does not move on would walk forever.
        if (q && q->Compare(p.Get()) <= 0)
            KORV_INTERNAL_ERROR();
        // A missing run end, or one beyond the range, is replaced by the range's end. With runs
        // ending at 5, 9 and 14 and a range from 2 to 12, the stops tried are 5, 9 and 12; if only
        // 9 brings a chosen change, the pieces are 2 to 9 and 9 to 12.
        p = q && q->Compare(end.Get()) <= 0 ? q : end;
    } while (!EndsPiece(p.Get()));
    Korv::CPtr<Text::ITextRange> piece = document->CreateRange(current.Get(), p.Get());
    if (!piece || !piece->GetStart() || !piece->GetEnd())
        KORV_INTERNAL_ERROR();
    // The piece holds the positions it was given; the walk goes on from a copy of its end.
    current = p->Clone();
    return piece;
}

bool CTextIterator::EndsPiece(Text::ITextPosition* p)
{
    if (p->IsEqual(end.Get()))
        return true;
    const int toEnd = p->Compare(end.Get());
    if (toEnd > 0)
        KORV_INTERNAL_ERROR();
    if (toEnd == 0)
        return true;
    // The commonest ends, another format or character style, are found without building and
    // comparing both characters' whole patterns; the comparison would report them first.
    if ((flags & breakCharFormat) && !GetStyleTools()->IsEqualCharFormat(document->GetCharFormat(current.Get(), false),
                                                                          document->GetCharFormat(p, false)))
        return true;
    if ((flags & breakCharStyle) && document->GetCharStyle(current.Get()) != document->GetCharStyle(p))
        return true;
    Korv::CPtr<Text::IDiffAttributePattern> diff = document->CompareFormatting(current.Get(), p, false);
    if (!diff)
        KORV_INTERNAL_ERROR();
    // Both sides count: an attribute that stops before p appears only on the first side, one that
    // begins there only on the second.
    return HoldsChange(diff->GetFirstOnly()) || HoldsChange(diff->GetSecondOnly());
}

bool CTextIterator::HoldsChange(Text::IAttributePattern* side)
{
    if (!side)
        return false;
    if ((flags & breakCharFormat) && side->GetCharFormat().Mask != 0)
        return true;
    if ((flags & breakCharStyle) && side->GetStyle())
        return true;
    if (flags & breakHyperLink)
    {
        std::vector<Korv::CPtr<Text::IHyperLink>> links;
        side->GetHyperLinks(links);
        if (!links.empty())
            return true;
    }
    if (flags & breakBookmark)
    {
        std::vector<Korv::CPtr<Text::IBookmark>> bookmarks;
        side->GetBookmarks(bookmarks);
        if (!bookmarks.empty())
            return true;
    }
    if ((flags & breakPicture) && side->GetPicture())
        return true;
    // Without listed names the answer is known here, before the three name lists are collected.
    if (names.IsEmpty())
        return false;
    Korv::CArray<Korv::CUnicodeString> dataNames, stringNames, objectNames;
    side->GetDataAttributeNames(dataNames);
    side->GetStringAttributeNames(stringNames);
    side->GetObjectAttributeNames(objectNames);
    for (const Korv::CUnicodeString& name : names)
    {
        // For data and string attributes the name alone settles it. Object attributes go on to
        // AcceptsAttribute value by value, and one accepted value is enough.
        if (Lists(dataNames, name) || Lists(stringNames, name))
            return true;
        if (!Lists(objectNames, name))
            continue;
        std::vector<Korv::CPtr<Korv::IObject>> values;
        side->GetObjectAttributeValues(values, name);
        for (const auto& value : values)
            if (AcceptsAttribute(name, value.Get(), current.Get()))
                return true;
    }
    return false;
}
} // namespace Quillex
