// Reading the document's characters across paragraphs and bodies, and replacing a range of text,
// possibly spanning paragraphs and block structures. The paragraph and block operations record
// every change for undo.
#include "engine/attributedrange.h"
#include "engine/attributepattern.h"
#include "engine/documentimpl.h"
#include "engine/documentpieces.h"

#include <text/textpiece.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

namespace Text
{
namespace
{
// Stands for a paragraph break in replacement text when the caller asks.
constexpr char16_t paragraphBreakMarker[] = u"^p";

// Removes the block, then each ancestor it leaves empty; bodies stay.
void RemoveWithEmptiedAncestors(CBlock* block)
{
    Korv::CPtr<CBlock> keep(block);
    CBlock* parent = block->GetParent();
    parent->RemoveChild(block);
    while (!parent->GetFirstChild() && parent->GetParent())
    {
        CBlock* up = parent->GetParent();
        up->RemoveChild(parent);
        parent = up;
    }
}

// Removes the paragraph and the ancestors it leaves empty, each while its parent agrees. False
// when the paragraph's own parent keeps it.
bool RemoveAsAllowed(CParagraph* paragraph)
{
    CBlock* parent = paragraph->GetParent();
    if (!parent->CanRemoveEmptyChild(paragraph))
        return false;
    parent->RemoveChild(paragraph);
    while (!parent->GetFirstChild() && parent->GetParent() &&
           parent->GetParent()->CanRemoveEmptyChild(parent))
    {
        CBlock* up = parent->GetParent();
        up->RemoveChild(parent);
        parent = up;
    }
    return true;
}

bool IsInTree(const CBlock* block, const CBlock* root)
{
    while (block->GetParent())
        block = block->GetParent();
    return block == root;
}

// Where a paragraph stood: each ancestor from the root down, with the sibling after the chain's
// child at that level.
struct CChainLevel
{
    Korv::CPtr<CBlock> Ancestor;
    Korv::CPtr<CBlock> Next;
};

std::vector<CChainLevel> ChainOf(CParagraph* paragraph)
{
    std::vector<CChainLevel> chain;
    for (CBlock* child = paragraph; child->GetParent(); child = child->GetParent())
        chain.insert(chain.begin(), CChainLevel{Korv::CPtr<CBlock>(child->GetParent()),
                                                Korv::CPtr<CBlock>(child->GetNext())});
    return chain;
}

// Puts a removed paragraph back as near its former place as the tree allows: into the deepest
// former ancestor still in the tree that can hold it (or one above it), before the sibling that
// followed there, else at its end.
void PutBack(CParagraph* paragraph, const std::vector<CChainLevel>& chain)
{
    const CBlock* root = chain.front().Ancestor.Get();
    size_t deepest = 0;
    while (deepest + 1 < chain.size() && IsInTree(chain[deepest + 1].Ancestor.Get(), root))
        ++deepest;
    for (size_t level = deepest + 1; level-- > 0;)
    {
        CBlock* ancestor = chain[level].Ancestor.Get();
        if (!ancestor->CanContainChild(paragraph))
            continue;
        CBlock* next = chain[level].Next.Get();
        if (next && next->GetParent() == ancestor)
            next->InsertBefore(paragraph);
        else
            ancestor->AppendChild(paragraph);
        return;
    }
    KORV_INTERNAL_ERROR();
}

// Takes the markers out of the text and records where the breaks go.
std::vector<int> TakeBreakMarkers(Korv::CUnicodeString& text)
{
    std::vector<int> breaks;
    const Korv::CUnicodeString marker(paragraphBreakMarker);
    Korv::CUnicodeString rest;
    int from = 0;
    for (int at = text.Find(marker, 0); at >= 0; at = text.Find(marker, from))
    {
        rest += text.Mid(from, at - from);
        breaks.push_back(rest.Length());
        from = at + marker.Length();
    }
    if (breaks.empty())
        return breaks;
    rest += text.Mid(from, text.Length() - from);
    text = rest;
    return breaks;
}

// The paragraphs after the start's in its body, up to the end's (to the body's end when cut),
// with the ancestors they leave empty.
void RemoveParagraphsBetween(CParagraph* p, CParagraph* q, bool cut)
{
    if (!cut && q == p)
        return;
    std::vector<Korv::CPtr<CParagraph>> whole;
    CParagraphIterator walk(p);
    for (CParagraph* next = walk.Next(0x10000000); next && (cut || next != q); next = walk.Next(0x10000000))
        whole.emplace_back(next);
    for (auto& paragraph : whole)
        RemoveWithEmptiedAncestors(paragraph.Get());
}

// A list item and the block after it join: the end's paragraph and its followers move up beside
// the start's. (The end's forward form may have crossed into the next body: nothing moves
// between bodies.)
void JoinEndStructure(CParagraph* p, CParagraph* q)
{
    CBlock* pParent = p->GetParent();
    CBlock* qParent = q->GetParent();
    if (pParent == qParent || p->GetRoot() != q->GetRoot() || !pParent->CanMergeWith(qParent))
        return;
    Korv::CPtr<CBlock> former(qParent);
    if (pParent->IsListItem() && !qParent->IsListItem())
    {
        qParent->RemoveChild(q);
        p->InsertAfter(q);
    }
    else
        for (CBlock* child = qParent->GetLastChild(); child;)
        {
            const bool last = child == q;
            Korv::CPtr<CBlock> moved(child);
            child = child->GetPrevious();
            if (qParent->CanAcceptBlock(moved.Get()))
            {
                qParent->RemoveChild(moved.Get());
                p->InsertAfter(moved.Get());
            }
            if (last)
                break;
        }
    if (!former->GetFirstChild() && former->GetParent())
        RemoveWithEmptiedAncestors(former.Get());
}

// The replacement that every text-editing entry point ends in: whole paragraphs between the
// ends go, the end's structure joins the start's, the start paragraph takes the end's place when
// the range covers it, and the rest joins or is trimmed before the text goes in.
Korv::CPtr<ITextPosition> ReplaceTextCore(CTextDocument& document, const Korv::CUnicodeString& newText,
                                          ITextPosition* start, ITextPosition* end,
                                          IAttributePattern* pattern, int flags)
{
    KORV_ASSERT(start && end);
    Korv::CUnicodeString text = newText;
    const std::vector<int> breaks =
        (flags & replaceBreakMarkers) ? TakeBreakMarkers(text) : std::vector<int>();
    const int m = static_cast<int>(breaks.size());
    document.CheckParagraphRoom(m);

    const CTextPosition& from = CTextPosition::FromInterface(start);
    const CTextPosition& to = CTextPosition::FromInterface(end);
    KORV_ASSERT(from.GetParagraphObject() && to.GetParagraphObject());
    const bool cut =
        from.GetParagraphObject()->GetRoot() != to.GetParagraphObject()->GetRoot() || end->IsAtEnd();
    if (!cut)
        KORV_ASSERT(start->Compare(end) <= 0);
    CParagraph* p = nullptr;
    int s = 0;
    from.NormalizeForward(p, s);
    Korv::CPtr<CParagraph> keepP(p);
    CParagraph* q = p;
    int e = p->GetLength();
    if (!cut)
        to.NormalizeForward(q, e);
    Korv::CPtr<CParagraph> keepQ(q);

    RemoveParagraphsBetween(p, q, cut);
    if (!cut)
        JoinEndStructure(p, q);

    CTextDocument::CAuxBatch batch(document);
    CParagraph* r = q;
    int rOffset = e;
    if (e == 0)
    {
        r = p;
        rOffset = q == p ? 0 : p->GetLength();
    }
    // A range from a paragraph's start that covers all of it leaves the joined paragraph where
    // the end was.
    if (s == 0 && (r != p || rOffset == p->GetLength()))
    {
        if (r != p && rOffset == r->GetLength())
        {
            RemoveWithEmptiedAncestors(q);
            q = p;
            e = p->GetLength();
            r = p;
            rOffset = e;
        }
        const std::vector<CChainLevel> chain = ChainOf(p);
        const bool sameRoot = p->GetRoot() == q->GetRoot();
        if (RemoveAsAllowed(p))
        {
            if (q != p && sameRoot)
                q->InsertBefore(p);
            else
                PutBack(p, chain);
        }
    }

    int stop = rOffset;
    bool separate = false;
    if (q != p)
    {
        if (p->GetNext() == q)
        {
            stop = r == p ? rOffset - 1 : e + p->GetLength() - 1;
            p->MergeNext(s == 0);
        }
        else
        {
            if (e > 0)
                q->ReplaceText(0, e, Korv::CUnicodeString(), nullptr, 0);
            stop = p->GetLength();
            separate = true;
        }
    }
    p->ReplaceText(s, stop, text, pattern, 0);

    for (int k = m - 1; k >= 0; --k)
    {
        Korv::CPtr<ITextPosition> at = document.CreatePosition(p, s + breaks[static_cast<size_t>(k)]);
        document.SplitParagraph(at.Get(), pattern);
    }
    Korv::CPtr<ITextPosition> result = document.CreatePosition(p, s);
    result->Move(text.Length() + (separate ? 1 : 0) + m, 0);
    return result;
}
} // namespace

char16_t CTextDocument::GetChar(ITextPosition* position, int flags)
{
    const CPlace at = PlaceOf(position);
    return at.Paragraph->GetCharAt(at.Offset, flags);
}

// A start at its paragraph's end reads on from the next paragraph.
Korv::CUnicodeString CTextDocument::GetTextByLength(ITextPosition* start, int length, int flags)
{
    KORV_ASSERT(start && length >= 0);
    Korv::CUnicodeString text;
    if (length == 0)
        return text;
    Korv::CPtr<ITextPosition> end = GetEnd();
    ForEachPiece(start, end.Get(), false,
                 [&](CParagraph* paragraph, int b, int e)
                 {
                     text += paragraph->GetText(b, std::min(e, b + (length - text.Length())), flags);
                     return text.Length() < length;
                 });
    return text;
}

Korv::CUnicodeString CTextDocument::GetText(ITextPosition* start, ITextPosition* end, int flags)
{
    KORV_ASSERT(start && end);
    Korv::CUnicodeString text;
    ForEachPiece(start, end, false,
                 [&](CParagraph* paragraph, int b, int e)
                 {
                     text += paragraph->GetText(b, e, flags);
                     return true;
                 });
    return text;
}

namespace
{
// The paragraph when the replacement inserts the text at its start, in a document: the common
// step of an import filling fresh paragraphs, which needs none of the joins and removals of the
// general replacement.
CParagraph* InsertionAtParagraphStart(const Korv::CUnicodeString& text, ITextPosition* start, ITextPosition* end,
                                      int flags)
{
    if (text.IsEmpty() || (flags & replaceBreakMarkers))
        return nullptr;
    const CTextPosition& from = CTextPosition::FromInterface(start);
    const CTextPosition& to = CTextPosition::FromInterface(end);
    CParagraph* paragraph = from.GetParagraphObject();
    if (!paragraph || paragraph != to.GetParagraphObject() || from.GetOffset() != 0 || to.GetOffset() != 0 ||
        !paragraph->IsInDocument() || end->IsAtEnd())
        return nullptr;
    return paragraph;
}

// The position behind text just inserted at a paragraph's start.
Korv::CPtr<ITextPosition> PositionBehindInsertion(CTextDocument& document, CParagraph* paragraph, int count)
{
    // The paragraph's mark still follows the text: no walk to normalize it.
    if (count < paragraph->GetLength())
        return Korv::CPtr<ITextPosition>(new CTextPosition(paragraph, count));
    Korv::CPtr<ITextPosition> result = document.CreatePosition(paragraph, 0);
    result->Move(count, 0);
    return result;
}
} // namespace

// What MakeAttributePattern and ReplaceTextCore do for such an insertion: the pattern is the
// paragraph's first character's, the text goes in before it.
Korv::CPtr<ITextPosition> CTextDocument::InsertAtParagraphStart(CParagraph* paragraph, const Korv::CUnicodeString& text,
                                                                ITextPosition* start, ITextPosition* end,
                                                                IAttributePattern* format,
                                                                const std::function<void(CAttributePattern&)>& adjust)
{
    Korv::CPtr<CParagraph> keep(paragraph);
    // A fresh paragraph's first character lends its style and format alone: no pattern is made.
    bool inserted = false;
    if (!format && !adjust)
    {
        CheckParagraphRoom(0);
        CAuxBatch batch(*this);
        inserted = paragraph->InsertBeforeUnvaluedText(text);
    }
    if (!inserted)
    {
        Korv::CPtr<CAttributePattern> pattern = paragraph->CreateAttributePattern(0, 1, 0, false);
        if (format)
            pattern->Merge(*CAttributePattern::FromInterface(format), this);
        pattern->RebindObjectValues(this, start, end, 0);
        if (adjust)
            adjust(*pattern);
        CheckParagraphRoom(0);
        CAuxBatch batch(*this);
        paragraph->ReplaceText(0, 0, text, pattern.Get(), 0);
    }
    return PositionBehindInsertion(*this, paragraph, text.Length());
}

Korv::CPtr<ITextPosition> CTextDocument::ReplaceText(const Korv::CUnicodeString& text, ITextPosition* start,
                                                     ITextPosition* end, IAttributePattern* format, int flags)
{
    KORV_ASSERT(start && end && !start->IsAtEnd());
    if (start->IsEqual(end) && text.IsEmpty())
        return start->Clone();
    if (CParagraph* paragraph = InsertionAtParagraphStart(text, start, end, flags))
        return InsertAtParagraphStart(paragraph, text, start, end, format, nullptr);
    Korv::CPtr<IAttributePattern> pattern;
    if (!text.IsEmpty())
        pattern = MakeAttributePattern(start, end, format, false);
    return ReplaceTextCore(*this, text, start, end, pattern.Get(), flags);
}

Korv::CPtr<ITextPosition> CTextDocument::ReplaceTextWithFormat(const Korv::CUnicodeString& text,
                                                               ITextPosition* start, ITextPosition* end,
                                                               IAttributePattern* format, int flags,
                                                               const CCharFormat& charFormat,
                                                               IStyle* charStyle)
{
    KORV_ASSERT(start && end);
    const auto withFormat = [&](CAttributePattern& engine)
    {
        engine.StyleSet = true;
        engine.Style = charStyle;
        engine.CharFormatSet = true;
        engine.CharFormat = charFormat;
    };
    if (CParagraph* paragraph = InsertionAtParagraphStart(text, start, end, flags))
    {
        // The given format and style take the place of the first character's, as the adjusted
        // pattern would give them.
        if (!format)
        {
            Korv::CPtr<CParagraph> keep(paragraph);
            bool inserted = false;
            {
                CheckParagraphRoom(0);
                CAuxBatch batch(*this);
                inserted = paragraph->InsertBeforeUnvaluedText(text, &charFormat, charStyle);
            }
            if (inserted)
                return PositionBehindInsertion(*this, paragraph, text.Length());
        }
        return InsertAtParagraphStart(paragraph, text, start, end, format, withFormat);
    }
    Korv::CPtr<IAttributePattern> pattern;
    if (!text.IsEmpty())
    {
        pattern = MakeAttributePattern(start, end, format, false);
        withFormat(*CAttributePattern::FromInterface(pattern.Get()));
    }
    return ReplaceTextCore(*this, text, start, end, pattern.Get(), flags);
}

namespace
{
// A piece with what it inserts: a kept piece's old characters, a new piece's pattern.
struct CPreparedPiece
{
    const CTextPiece* Piece;
    Korv::CPtr<CAttributedRange> Old;
    Korv::CPtr<CAttributePattern> Pattern;

    bool IsUnformatted() const { return !Piece->KeepOld && Piece->From == -1; }
    // A neighbour lends its format unless it holds an object character.
    bool Lends() const
    {
        if (Piece->From == -1)
            return false;
        if (Old)
            return Old->GetLength() > 0 && Old->GetContent().Text.Find(objectReplacementChar) < 0;
        return Piece->Text.Find(objectReplacementChar) < 0;
    }
    // A kept neighbour lends the character next to the new piece.
    Korv::CPtr<CAttributePattern> Lent(bool follows, IPatternValidateCallback* callback) const
    {
        if (!Old)
            return Pattern;
        return Old->CreateAttributePatternAt(follows ? 0 : Old->GetLength() - 1, callback);
    }
};

// Each unformatted piece takes what its nearest lending neighbours share, or what the one of
// them that exists has.
void LendNeighbourFormats(std::vector<CPreparedPiece>& prepared, CTextDocument& document)
{
    const int n = static_cast<int>(prepared.size());
    for (int i = 0; i < n; ++i)
    {
        CPreparedPiece& p = prepared[static_cast<size_t>(i)];
        if (!p.IsUnformatted())
            continue;
        int before = i - 1, after = i + 1;
        while (before >= 0 && !prepared[static_cast<size_t>(before)].Lends())
            --before;
        while (after < n && !prepared[static_cast<size_t>(after)].Lends())
            ++after;
        auto lent = [&](int k, bool follows)
        { return prepared[static_cast<size_t>(k)].Lent(follows, &document); };
        if (before >= 0 && after < n)
            p.Pattern->Intersect(*lent(before, false), *lent(after, true));
        else if (before >= 0 || after < n)
            p.Pattern->Merge(*(after < n ? lent(after, true) : lent(before, false)), &document);
    }
}

// The values of old characters that no piece names, each stretch's for the unformatted piece
// nearest to the piece naming what follows it (any distance; the first piece when none).
std::vector<Korv::CPtr<CAttributePattern>>
DroppedValues(const std::vector<CPreparedPiece>& prepared, int length,
              const std::function<Korv::CPtr<CAttributePattern>(int, int)>& values)
{
    const int n = static_cast<int>(prepared.size());
    auto nearestNew = [&](int k)
    {
        for (int d = 1; d < n; ++d)
            for (int c : {k - d, k + d})
                if (c >= 0 && c < n && prepared[static_cast<size_t>(c)].IsUnformatted())
                    return c;
        return 0;
    };
    std::vector<std::tuple<int, int, int>> named; // from, to, tag
    for (int i = 0; i < n; ++i)
        if (const CTextPiece* piece = prepared[static_cast<size_t>(i)].Piece; piece->From != -1)
            named.emplace_back(piece->From, piece->To, nearestNew(i));
    std::sort(named.begin(), named.end());
    std::vector<std::tuple<int, int, int>> merged;
    for (const auto& interval : named)
        if (!merged.empty() && std::get<0>(interval) <= std::get<1>(merged.back()))
            std::get<1>(merged.back()) = std::max(std::get<1>(merged.back()), std::get<1>(interval));
        else
            merged.push_back(interval);
    std::vector<Korv::CPtr<CAttributePattern>> dropped(static_cast<size_t>(std::max(n, 1)));
    auto keep = [&](int a, int b, int tag)
    {
        if (a < b)
            dropped[static_cast<size_t>(tag)] = values(a, b);
    };
    int covered = 0;
    for (const auto& [a, b, tag] : merged)
    {
        keep(covered, a, tag);
        covered = std::max(covered, b);
    }
    keep(covered, length, merged.empty() ? 0 : std::get<2>(merged.back()));
    return dropped;
}
} // namespace

// Kept pieces keep every attribute; new pieces take the format of the old characters they name,
// or of the pieces beside them; what the pieces drop of the old text's values (a link over
// replaced words) goes to the nearest new piece.
void CTextDocument::ReplaceTextByPieces(const Korv::CArray<Korv::CPtr<Korv::IObject>>& pieces,
                                        ITextPosition* start, ITextPosition* end, IAttributePattern* format)
{
    const CPlace from = PlaceOf(start);
    const CPlace to = PlaceOf(end);
    KORV_ASSERT(from.Paragraph == to.Paragraph && from.Offset <= to.Offset);
    CParagraph* paragraph = from.Paragraph;
    const int begin = from.Offset;
    // The mark is never rewritten.
    const int stop = std::min(to.Offset, paragraph->GetLength() - 1);
    const int length = std::max(stop - begin, 0);
    auto patternOf = [&](int a, int b)
    {
        return Korv::CPtr<CAttributePattern>(CAttributePattern::FromInterface(
            MakeAttributePattern(CreatePosition(paragraph, begin + a).Get(),
                                 CreatePosition(paragraph, begin + b).Get(), format, false)
                .Get()));
    };

    std::vector<CPreparedPiece> prepared;
    for (int i = 0; i < pieces.GetSize(); ++i)
    {
        const auto* piece = dynamic_cast<const CTextPiece*>(pieces[i].Get());
        KORV_ASSERT(piece);
        CPreparedPiece p{piece, nullptr, nullptr};
        if (!p.IsUnformatted())
            KORV_ASSERT(piece->From >= 0 && piece->From <= piece->To && piece->To <= length);
        if (piece->KeepOld)
            p.Old = paragraph->CopyAttributedRange(begin + piece->From, begin + piece->To);
        else
        {
            KORV_ASSERT(!piece->Text.IsEmpty());
            p.Pattern = p.IsUnformatted() ? Korv::CPtr<CAttributePattern>(new CAttributePattern(this))
                                          : patternOf(piece->From, piece->To);
        }
        prepared.push_back(p);
    }
    LendNeighbourFormats(prepared, *this);
    // Only data, string and object values of the dropped characters are carried.
    const std::vector<Korv::CPtr<CAttributePattern>> dropped = DroppedValues(prepared, length,
                                                                             [&](int a, int b)
                                                                             {
                                                                                 auto values =
                                                                                     patternOf(a, b);
                                                                                 values->Reset();
                                                                                 return values;
                                                                             });

    CAuxBatch batch(*this);
    paragraph->ReplaceText(begin, begin + length, Korv::CUnicodeString(), nullptr, 0);
    int offset = begin;
    for (size_t i = 0; i < prepared.size(); ++i)
    {
        const CPreparedPiece& p = prepared[i];
        const int count = p.Old ? p.Old->GetLength() : p.Piece->Text.Length();
        if (p.Old && count > 0)
            paragraph->ReplaceWithRange(offset, offset, *p.Old, 0);
        else if (!p.Old)
            paragraph->ReplaceText(offset, offset, p.Piece->Text, p.Pattern.Get(), 0);
        if (const auto& values = dropped[i]; values && count > 0)
            paragraph->ApplyAttributePattern(values.Get(), offset, offset + count, paragraphNotify);
        offset += count;
    }
}

void CTextDocument::SplitParagraph(ITextPosition* at, IAttributePattern* markFormat)
{
    const CPlace place = PlaceOf(at);
    CheckParagraphRoom(1);
    place.Paragraph->Split(place.Offset, markFormat);
}

} // namespace Text
