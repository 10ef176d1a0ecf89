// Runs of a named value: stretches of characters that carry the value, joined across paragraphs
// where a run covers one paragraph's mark and goes on at the start of the next. One design serves
// the three kinds of values, both directions and both ways of bounding a search.
#include "engine/documentimpl.h"
#include "engine/documentpieces.h"

#include <algorithm>

namespace Text
{
namespace
{
using CName = Korv::CUnicodeString;
using CPosition = Korv::CPtr<ITextPosition>;

// Left without a body on purpose of the language: a type with no specialization below does not
// compile in CRunSearch.
template <class T> struct CRunKind;

template <> struct CRunKind<int>
{
    using Arg = int;
    static bool Forward(CParagraph* p, int& b, int& e, const CName& n, Arg v, int from)
    {
        return p->FindDataForward(b, e, n, v, from);
    }
    static bool Backward(CParagraph* p, int& b, int& e, const CName& n, Arg v, int from)
    {
        return p->FindDataBackward(b, e, n, v, from);
    }
    // The searches pass a piece's end with before set, to ask about the character in front of it,
    // and a piece's begin with before clear, to ask about the character that follows.
    static bool Around(CParagraph* p, int& b, int& e, const CName& n, Arg v, int at, bool before)
    {
        return p->FindDataAround(b, e, n, v, at, before);
    }
    // Takes no value, and the strip found does not tell which one it carries; ReadAt fetches that
    // afterwards.
    static bool AnyForward(CParagraph* p, int& b, int& e, const CName& n, int from)
    {
        return p->FindAnyDataForward(b, e, n, from);
    }
    static bool AnyBackward(CParagraph* p, int& b, int& e, const CName& n, int from)
    {
        return p->FindAnyDataBackward(b, e, n, from);
    }
    static int Read(CParagraph* p, const CName& n, int offset) { return p->GetDataAt(n, offset); }
};

// Values go in by reference, but Read returns a string of its own, so a value read from the text
// does not depend on the paragraph's storage.
template <> struct CRunKind<Korv::CUnicodeString>
{
    using Arg = const Korv::CUnicodeString&;
    static bool Forward(CParagraph* p, int& b, int& e, const CName& n, Arg v, int from)
    {
        return p->FindStringForward(b, e, n, v, from);
    }
    static bool Backward(CParagraph* p, int& b, int& e, const CName& n, Arg v, int from)
    {
        return p->FindStringBackward(b, e, n, v, from);
    }
    static bool Around(CParagraph* p, int& b, int& e, const CName& n, Arg v, int at, bool before)
    {
        return p->FindStringAround(b, e, n, v, at, before);
    }
    static bool AnyForward(CParagraph* p, int& b, int& e, const CName& n, int from)
    {
        return p->FindAnyStringForward(b, e, n, from);
    }
    static bool AnyBackward(CParagraph* p, int& b, int& e, const CName& n, int from)
    {
        return p->FindAnyStringBackward(b, e, n, from);
    }
    static Korv::CUnicodeString Read(CParagraph* p, const CName& n, int offset)
    {
        return p->GetStringAt(n, offset);
    }
};

// Objects travel as plain pointers and nothing here takes a reference to them.
template <> struct CRunKind<Korv::IObject*>
{
    using Arg = Korv::IObject*;
    static bool Forward(CParagraph* p, int& b, int& e, const CName& n, Arg v, int from)
    {
        return p->FindObjectForward(b, e, n, v, from);
    }
    static bool Backward(CParagraph* p, int& b, int& e, const CName& n, Arg v, int from)
    {
        return p->FindObjectBackward(b, e, n, v, from);
    }
    static bool Around(CParagraph* p, int& b, int& e, const CName& n, Arg v, int at, bool before)
    {
        return p->FindObjectAround(b, e, n, v, at, before);
    }
    static bool AnyForward(CParagraph* p, int& b, int& e, const CName& n, int from)
    {
        return p->FindAnyObjectForward(b, e, n, from);
    }
    static bool AnyBackward(CParagraph* p, int& b, int& e, const CName& n, int from)
    {
        return p->FindAnyObjectBackward(b, e, n, from);
    }
    static Korv::IObject* Read(CParagraph* p, const CName& n, int offset)
    {
        return p->GetObjectAt(n, offset);
    }
};

// A place given by paragraph and offset, stored as it is (not normalized).
CPosition At(CParagraph* paragraph, int offset)
{
    return CPosition(new CTextPosition(paragraph, offset));
}

// Both places normalized forward before they are compared.
bool SamePlace(ITextPosition* a, ITextPosition* b)
{
    // The end of one paragraph and the start of the next are one place with two spellings: after a
    // paragraph of length 6, offset 6 there and offset 0 in its follower compare equal. A plain
    // comparison of paragraph and offset would miss that and leave runs cut at a paragraph border.
    return NormalizedPiecePosition(a, false)->IsEqual(NormalizedPiecePosition(b, false).Get());
}

// Both ends are null until one of the two finders has returned true; read them only after that.
struct CRun
{
    // Kept in the paragraph where the run's first character stands.
    CPosition Start;
    CPosition End; // normalized forward
};

// The searches work in two steps. A finder walks the pieces between two bounds and gives a run cut
// to them; if the run touches a bound, an Extend method follows it further out. The searches for
// any value first locate a character that has one, read its value and then go through the search
// for that value.
template <class T> class CRunSearch
{
public:
    using Kind = CRunKind<T>;
    using Arg = typename Kind::Arg;

    CRunSearch(CTextDocument& document, const CName& name) : m_document(document), m_name(name) {}

    // The first run of the value that starts inside [a, b), cut to [a, b).
    bool FindFirstRunWithValue(Arg value, ITextPosition* a, ITextPosition* b, CRun& run) const
    {
        // Null while the run has not begun; afterwards the paragraph of its latest part. The
        // callback uses this to tell looking for a start from following the run.
        CParagraph* last = nullptr;
        int end = 0;
        ForEachPiece(a, b, false,
                     [&](CParagraph* p, int pb, int pe)
                     {
                         int sb = 0, se = 0;
                         // Only the starting offset is passed, so the strip found may lie beyond
                         // the piece; the checks against pe below deal with that.
                         const bool found = Kind::Forward(p, sb, se, m_name, value, pb);
                         if (!last)
                         {
                             if (!found)
                                 return true;
                             // The value turns up in this paragraph only behind the bound, so the
                             // walk ends with nothing found.
                             if (sb >= pe)
                                 return false;
                             run.Start = At(p, sb);
                         }
                         else if (!found || sb != 0)
                             return false;
                         // Reached by the first part, or by a later one that begins at offset 0.
                         // Had the next paragraph not continued the run, last and end would still
                         // hold the previous part.
                         last = p;
                         // A strip from 3 to 6 in a piece ending at 6 fills it, so the walk goes
                         // on. If the next paragraph has the value from 0 to 2 and its piece ends
                         // at 5, end becomes 2 and the walk stops: the run goes from 3 in the
                         // first to 2 in the second.
                         end = std::min(se, pe);
                         return end == pe;
                     });
        if (!last)
            return false;
        // CreatePosition supplies the forward form that End promises.
        run.End = m_document.CreatePosition(last, end);
        return true;
    }

    // The last run of the value that ends inside [a, b), cut to [a, b).
    bool FindLastRunWithValue(Arg value, ITextPosition* a, ITextPosition* b, CRun& run) const
    {
        // The mirror of the forward finder: pieces come last to first, so the run's end is fixed
        // once and its start moves back with each part.
        CParagraph* first = nullptr;
        int start = 0;
        ForEachPiece(a, b, true,
                     [&](CParagraph* p, int pb, int pe)
                     {
                         int sb = 0, se = 0;
                         const bool found = Kind::Backward(p, sb, se, m_name, value, pe);
                         if (!first)
                         {
                             if (!found)
                                 return true;
                             // The nearest strip lies wholly in front of the piece, outside the
                             // bounds.
                             if (se <= pb)
                                 return false;
                             run.End = m_document.CreatePosition(p, se);
                         }
                         else if (!found || se != p->GetLength())
                             return false;
                         // An earlier paragraph joins only if its strip covers the mark, that is,
                         // ends at the paragraph's length; otherwise the run really starts in the
                         // paragraph after it.
                         first = p;
                         // A strip from 0 to 3 gives start 0, equal to pb, so the paragraph before
                         // is tried. With length 9 and the value from 4 to 9 there, start becomes
                         // 4 and the walk ends.
                         start = std::max(sb, pb);
                         return start == pb;
                     });
        if (!first)
            return false;
        run.Start = At(first, start);
        return true;
    }

    // Where the run of the value that reaches p starts, not before a.
    CPosition ExtendRunStartBackward(Arg value, ITextPosition* a, ITextPosition* p) const
    {
        // Returned unchanged when the character in front of p does not carry the value.
        CPosition start(p);
        ForEachPiece(a, p, true,
                     [&](CParagraph* paragraph, int pb, int pe)
                     {
                         int sb = 0, se = 0;
                         // The strip must touch the place already reached; a gap ends the run.
                         if (!Kind::Around(paragraph, sb, se, m_name, value, pe, true) || se != pe)
                             return false;
                         sb = std::max(sb, pb);
                         start = At(paragraph, sb);
                         // Compared with 0 and not with pb: in a piece cut at 2 by a, sb becomes 2
                         // and the walk is over, while a strip from the paragraph's start may
                         // continue from the mark before it.
                         return sb == 0;
                     });
        return start;
    }

    // Where the run of the value that starts at p ends, not after b, normalized forward.
    CPosition ExtendRunEndForward(Arg value, ITextPosition* p, ITextPosition* b) const
    {
        // Stays at p when the value does not go on there, so a run that really ends at the bound
        // keeps its end.
        CPosition end(p);
        ForEachPiece(p, b, false,
                     [&](CParagraph* paragraph, int pb, int pe)
                     {
                         int sb = 0, se = 0;
                         if (!Kind::Around(paragraph, sb, se, m_name, value, pb, false) || sb != pb)
                             return false;
                         se = std::min(se, pe);
                         end = At(paragraph, se);
                         // Only a run that covers the mark can go on in the next paragraph. In a
                         // paragraph of length 7, a strip ending at 7 goes on and one ending at 5
                         // stops the walk.
                         return se == paragraph->GetLength();
                     });
        // A run ending behind a mark would otherwise name the old paragraph's end, not the form
        // CRun.End keeps.
        return NormalizedPiecePosition(end.Get(), false);
    }

    // The first character of [a, b) that carries any value of the name.
    CPosition FindFirstCharWithAnyValue(ITextPosition* a, ITextPosition* b) const
    {
        // Null is the answer when no character of the range has a value.
        CPosition found;
        ForEachPiece(a, b, false,
                     [&](CParagraph* p, int pb, int pe)
                     {
                         int sb = 0, se = 0;
                         if (!Kind::AnyForward(p, sb, se, m_name, pb))
                             return true;
                         // A strip that begins at pe or later is outside the range. The walk stops
                         // either way, since nothing in the range can follow.
                         if (sb < pe)
                             found = At(p, sb);
                         return false;
                     });
        return found;
    }

    // The place after the last character of [a, b) that carries any value of the name; not
    // normalized, so the character before it is in its paragraph.
    CPosition FindLastRunEndWithAnyValue(ITextPosition* a, ITextPosition* b) const
    {
        CPosition found;
        ForEachPiece(a, b, true,
                     [&](CParagraph* p, int pb, int pe)
                     {
                         int sb = 0, se = 0;
                         if (!Kind::AnyBackward(p, sb, se, m_name, pe))
                             return true;
                         // A strip ending at pb or before has no character in the piece, so found
                         // stays null.
                         if (se > pb)
                             found = At(p, se);
                         return false;
                     });
        return found;
    }

    // A run that meets the range is returned whole.
    Korv::CPtr<ITextRange> InRange(Arg value, ITextRange* range, bool last) const
    {
        // An empty range is a caller's error here, not a search without result.
        KORV_ASSERT(range && !range->IsEmpty());
        ITextPosition* a = range->GetStart();
        ITextPosition* b = range->GetEnd();
        CRun run;
        if (!(last ? FindLastRunWithValue(value, a, b, run) : FindFirstRunWithValue(value, a, b, run)))
            return nullptr;
        // The finder cut the run at the range, so its start may be a false one. With the range
        // from 4 to 10 and the value from 2 to 12, the finder gives 4 to 10 and the two steps
        // widen it to 2 and 12. A run lying inside touches neither bound and stays as found.
        if (SamePlace(run.Start.Get(), a))
            run.Start = ExtendRunStartBackward(value, m_document.GetStart().Get(), run.Start.Get());
        // Tested apart from the start, as one run may touch both bounds.
        if (SamePlace(run.End.Get(), b))
            run.End = ExtendRunEndForward(value, b, m_document.GetEnd().Get());
        return Result(run);
    }

    // From inside a run, forward: the whole run.
    Korv::CPtr<ITextRange> FromForward(Arg value, ITextPosition* from, int flags) const
    {
        CPosition start = m_document.GetSearchStart(from, flags, false);
        if (!start)
            return nullptr;
        // Both the search and the widening stay within this scope, so with the body flag a run is
        // not followed out of its body.
        Korv::CPtr<ITextRange> scope = m_document.GetSearchScope(start.Get(), flags, false);
        CRun run;
        if (!FindFirstRunWithValue(value, start.Get(), scope->GetEnd(), run))
            return nullptr;
        // Without a given position the search began at the document's start and there is nothing
        // earlier to add. The end needs no such step, because the finder already read up to the
        // scope's end.
        if (from && SamePlace(run.Start.Get(), from))
            run.Start = ExtendRunStartBackward(value, scope->GetStart(), run.Start.Get());
        return Result(run);
    }

    // From inside a run, backward: the whole run, its end looked for behind the given position.
    Korv::CPtr<ITextRange> FromBackward(Arg value, ITextPosition* from, int flags) const
    {
        // Null for a body without a range, in which case nothing is found.
        CPosition start = m_document.GetSearchStart(from, flags, true);
        if (!start)
            return nullptr;
        Korv::CPtr<ITextRange> scope = m_document.GetSearchScope(start.Get(), flags, true);
        CRun run;
        if (!FindLastRunWithValue(value, scope->GetStart(), start.Get(), run))
            return nullptr;
        // The finder stopped at the given position, so a run touching it may go on to the right.
        if (from && SamePlace(run.End.Get(), from))
            run.End = ExtendRunEndForward(value, from, scope->GetEnd());
        return Result(run);
    }

    // Two passes: the first finds where a value stands nearest the chosen end of the range, the
    // second searches the same range for that value. Null when the range has none.
    Korv::CPtr<ITextRange> AnyInRange(ITextRange* range, bool last) const
    {
        KORV_ASSERT(range && !range->IsEmpty());
        if (!last)
        {
            CPosition p = FindFirstCharWithAnyValue(range->GetStart(), range->GetEnd());
            // The value read lives until InRange returns, which a string passed by reference
            // needs.
            return p ? InRange(ReadAt(p.Get(), 0), range, false) : nullptr;
        }
        CPosition e = FindLastRunEndWithAnyValue(range->GetStart(), range->GetEnd());
        // The place is behind the character, hence the shift of -1. It stays within the paragraph
        // because the end found is greater than the piece's begin.
        return e ? InRange(ReadAt(e.Get(), -1), range, true) : nullptr;
    }

    Korv::CPtr<ITextRange> AnyFrom(ITextPosition* from, int flags, bool last) const
    {
        CPosition start = m_document.GetSearchStart(from, flags, last);
        if (!start)
            return nullptr;
        Korv::CPtr<ITextRange> scope = m_document.GetSearchScope(start.Get(), flags, last);
        if (!last)
        {
            CPosition p = FindFirstCharWithAnyValue(start.Get(), scope->GetEnd());
            // The place found, not the caller's position, is the new start. As it is never null
            // here, FromForward also widens the run to the left, so a caller standing inside a run
            // still gets all of it.
            return p ? FromForward(ReadAt(p.Get(), 0), p.Get(), flags) : nullptr;
        }
        CPosition e = FindLastRunEndWithAnyValue(scope->GetStart(), start.Get());
        // The place may be the end of a body; the backward scope then still names the body in
        // front of it.
        return e ? FromBackward(ReadAt(e.Get(), -1), e.Get(), flags) : nullptr;
    }

private:
    // The value of the character at the place moved by shift within its paragraph; the one that
    // answers there is the strip that begins last.
    T ReadAt(ITextPosition* position, int shift) const
    {
        const CTextPosition& engine = CTextPosition::FromInterface(position);
        // With strips lying over each other, the value read decides which run the second pass
        // looks for.
        return Kind::Read(engine.GetParagraphObject(), m_name, engine.GetOffset() + shift);
    }

    Korv::CPtr<ITextRange> Result(const CRun& run) const
    {
        return Korv::CPtr<ITextRange>(new CTextRange(run.Start.Get(), run.End.Get()));
    }

    // Both members are references: an object serves one call, made and used in the same statement
    // by the methods below, while the caller's name is still there.
    CTextDocument& m_document;
    const CName& m_name;
};

using CDataRuns = CRunSearch<int>;
using CStringRuns = CRunSearch<Korv::CUnicodeString>;
using CObjectRuns = CRunSearch<Korv::IObject*>;
} // namespace

// Like the other searches in a range, this may return a run that reaches outside the range.
Korv::CPtr<ITextRange> CTextDocument::FindDataRunInRange(const CName& name, int value, ITextRange* range)
{
    return CDataRuns(*this, name).InRange(value, range, false);
}

// A null from starts at the document's start.
Korv::CPtr<ITextRange> CTextDocument::FindDataRun(const CName& name, int value, ITextPosition* from,
                                                  int flags)
{
    return CDataRuns(*this, name).FromForward(value, from, flags);
}

Korv::CPtr<ITextRange> CTextDocument::FindObjectRunInRange(const CName& name, Korv::IObject* value,
                                                           ITextRange* range)
{
    return CObjectRuns(*this, name).InRange(value, range, false);
}

Korv::CPtr<ITextRange> CTextDocument::FindObjectRun(const CName& name, Korv::IObject* value,
                                                    ITextPosition* from, int flags)
{
    return CObjectRuns(*this, name).FromForward(value, from, flags);
}

Korv::CPtr<ITextRange>
CTextDocument::FindStringRunInRange(const CName& name, const Korv::CUnicodeString& value, ITextRange* range)
{
    return CStringRuns(*this, name).InRange(value, range, false);
}

Korv::CPtr<ITextRange> CTextDocument::FindStringRun(const CName& name, const Korv::CUnicodeString& value,
                                                    ITextPosition* from, int flags)
{
    return CStringRuns(*this, name).FromForward(value, from, flags);
}

Korv::CPtr<ITextRange> CTextDocument::FindLastDataRunInRange(const CName& name, int value, ITextRange* range)
{
    return CDataRuns(*this, name).InRange(value, range, true);
}

// A null from starts at the end of the document, or of the main body when the flags confine the
// search.
Korv::CPtr<ITextRange> CTextDocument::FindLastDataRun(const CName& name, int value, ITextPosition* from,
                                                      int flags)
{
    return CDataRuns(*this, name).FromBackward(value, from, flags);
}

Korv::CPtr<ITextRange> CTextDocument::FindLastObjectRunInRange(const CName& name, Korv::IObject* value,
                                                               ITextRange* range)
{
    return CObjectRuns(*this, name).InRange(value, range, true);
}

Korv::CPtr<ITextRange> CTextDocument::FindLastObjectRun(const CName& name, Korv::IObject* value,
                                                        ITextPosition* from, int flags)
{
    return CObjectRuns(*this, name).FromBackward(value, from, flags);
}

Korv::CPtr<ITextRange> CTextDocument::FindLastStringRunInRange(const CName& name,
                                                               const Korv::CUnicodeString& value,
                                                               ITextRange* range)
{
    return CStringRuns(*this, name).InRange(value, range, true);
}

Korv::CPtr<ITextRange> CTextDocument::FindLastStringRun(const CName& name, const Korv::CUnicodeString& value,
                                                        ITextPosition* from, int flags)
{
    return CStringRuns(*this, name).FromBackward(value, from, flags);
}

// Gives one run of a single value: a neighbouring stretch with another value of the same name is
// not joined to it.
Korv::CPtr<ITextRange> CTextDocument::FindAnyDataRunInRange(const CName& name, ITextRange* range)
{
    return CDataRuns(*this, name).AnyInRange(range, false);
}

Korv::CPtr<ITextRange> CTextDocument::FindAnyDataRun(const CName& name, ITextPosition* from, int flags)
{
    return CDataRuns(*this, name).AnyFrom(from, flags, false);
}

Korv::CPtr<ITextRange> CTextDocument::FindAnyObjectRunInRange(const CName& name, ITextRange* range)
{
    return CObjectRuns(*this, name).AnyInRange(range, false);
}

Korv::CPtr<ITextRange> CTextDocument::FindAnyObjectRun(const CName& name, ITextPosition* from, int flags)
{
    return CObjectRuns(*this, name).AnyFrom(from, flags, false);
}

Korv::CPtr<ITextRange> CTextDocument::FindAnyStringRunInRange(const CName& name, ITextRange* range)
{
    return CStringRuns(*this, name).AnyInRange(range, false);
}

Korv::CPtr<ITextRange> CTextDocument::FindAnyStringRun(const CName& name, ITextPosition* from, int flags)
{
    return CStringRuns(*this, name).AnyFrom(from, flags, false);
}

Korv::CPtr<ITextRange> CTextDocument::FindLastAnyDataRunInRange(const CName& name, ITextRange* range)
{
    return CDataRuns(*this, name).AnyInRange(range, true);
}

// The value is that of the last character before the start that has one, and the run may extend
// past the given position.
Korv::CPtr<ITextRange> CTextDocument::FindLastAnyDataRun(const CName& name, ITextPosition* from, int flags)
{
    return CDataRuns(*this, name).AnyFrom(from, flags, true);
}

Korv::CPtr<ITextRange> CTextDocument::FindLastAnyObjectRunInRange(const CName& name, ITextRange* range)
{
    return CObjectRuns(*this, name).AnyInRange(range, true);
}

Korv::CPtr<ITextRange> CTextDocument::FindLastAnyObjectRun(const CName& name, ITextPosition* from, int flags)
{
    return CObjectRuns(*this, name).AnyFrom(from, flags, true);
}

Korv::CPtr<ITextRange> CTextDocument::FindLastAnyStringRunInRange(const CName& name, ITextRange* range)
{
    return CStringRuns(*this, name).AnyInRange(range, true);
}

// Null both when no string of the name lies before the start and when there is no start to search
// from.
Korv::CPtr<ITextRange> CTextDocument::FindLastAnyStringRun(const CName& name, ITextPosition* from, int flags)
{
    return CStringRuns(*this, name).AnyFrom(from, flags, true);
}
} // namespace Text
