// The paragraph's own text search, forward and backward: plain (a skip-table scan, with case and
// whole-word options), word forms, and wildcard patterns. The document's find walks paragraphs
// and hands each one its pieces, skip tables and word forms.
#include "engine/paragraphimpl.h"

#include <glyphery/languages.h>

#include <korv/exception.h>

#include <algorithm>

namespace Text
{
namespace
{
// The separators of one search and the case forms of its pattern, made once per call.
class CSearchContext
{
public:
    CSearchContext(const Korv::CUnicodeString& pattern, unsigned flags, unsigned short language)
        : m_pattern(pattern), m_matchCase(flags & findMatchCase)
    {
        if (flags & (findWholeWords | findWordForms))
        {
            KORV_ASSERT(language != 0);
            m_separators = Languages::GetInterwordPunctuators(language);
        }
        if (!m_matchCase)
            MakeCaseForms(pattern, m_upper, m_lower);
    }

    static void MakeCaseForms(const Korv::CUnicodeString& pattern, Korv::CUnicodeString& upper,
                              Korv::CUnicodeString& lower)
    {
        upper = pattern;
        upper.MakeUpper();
        lower = pattern;
        lower.MakeLower();
        // The case mapping is one unit for one unit.
        KORV_ASSERT(upper.Length() == pattern.Length() && lower.Length() == pattern.Length());
    }

    const Korv::CUnicodeSet& Separators() const { return m_separators; }
    bool Matches(char16_t ch, int i) const
    {
        return m_matchCase ? ch == m_pattern[i] : ch == m_upper[i] || ch == m_lower[i];
    }

private:
    const Korv::CUnicodeString& m_pattern;
    bool m_matchCase;
    Korv::CUnicodeString m_upper;
    Korv::CUnicodeString m_lower;
    Korv::CUnicodeSet m_separators;
};

bool IsSeparator(char16_t ch, const Korv::CUnicodeSet& separators)
{
    return separators.Has(ch) || Korv::IsSpace(ch);
}

int SkipOf(const CFindSkipTable& skips, char16_t ch, int patternLength)
{
    const int* skip = skips.FindValue(ch);
    return skip ? *skip : patternLength;
}

// Binary search in the forms' case-blind order.
bool IsWordForm(const CWordForms& forms, const Korv::CUnicodeString& word)
{
    int lo = 0, hi = forms.GetSize();
    while (lo < hi)
    {
        const int mid = lo + (hi - lo) / 2;
        const int order = word.CmpNoCase(forms[mid]);
        if (order == 0)
            return true;
        if (order < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return false;
}

enum class TSearchKind
{
    plain,
    wordForms,
    wildcards,
    none
};

TSearchKind KindOf(unsigned flags)
{
    const bool forms = flags & findWordForms, wildcards = flags & findWildcards;
    if (forms && wildcards)
        return TSearchKind::none;
    return forms ? TSearchKind::wordForms : wildcards ? TSearchKind::wildcards : TSearchKind::plain;
}
} // namespace

CFindSkipTable MakeFindSkipTable(const Korv::CUnicodeString& piece, unsigned flags)
{
    const bool backward = flags & findBackward, matchCase = flags & findMatchCase;
    Korv::CUnicodeString upper, lower;
    if (!matchCase)
        CSearchContext::MakeCaseForms(piece, upper, lower);
    CFindSkipTable table;
    const int m = piece.Length();
    auto enter = [&](char16_t ch, int value)
    {
        if (!table.Contains(ch))
            table.SetAt(ch, value);
    };
    for (int step = 0; step < m; ++step)
    {
        const int i = backward ? step : m - 1 - step;
        const int value = backward ? i : m - 1 - i;
        enter(piece[i], value);
        if (!matchCase)
        {
            enter(upper[i], value);
            enter(lower[i], value);
        }
    }
    return table;
}

bool CParagraph::IsWholeWordAt(int begin, int end, const Korv::CUnicodeSet& separators) const
{
    const Korv::CUnicodeString& text = GetTextRef();
    if (begin > 0 && !IsSeparator(text[begin - 1], separators))
        return false;
    // The mark, and a match that takes the mark in, end a word.
    if (end + 1 < text.Length() && !IsSeparator(text[end], separators))
        return false;
    return true;
}

bool CParagraph::FindWord(int& begin, int& end, int offset, const Korv::CUnicodeSet& separators,
                          unsigned flags) const
{
    const Korv::CUnicodeString& text = GetTextRef();
    const int length = text.Length();
    KORV_ASSERT(offset >= 0 && offset < length);
    auto separator = [&](int i) { return IsSeparator(text[i], separators); };
    int pos = offset;
    if (!(flags & findBackward))
    {
        // A word running across the offset is not taken; one starting at it is.
        if (offset > 0 && !separator(offset - 1))
            while (pos < length && !separator(pos))
                ++pos;
        while (pos < length && separator(pos))
            ++pos;
        begin = pos;
        while (pos < length && !separator(pos))
            ++pos;
        end = pos;
        return begin != end;
    }
    // Backward, a word may end just after the offset but not run past it.
    if (offset + 1 < length && !separator(offset + 1))
        while (pos >= 0 && !separator(pos))
            --pos;
    while (pos >= 0 && separator(pos))
        --pos;
    end = pos + 1;
    while (pos >= 0 && !separator(pos))
        --pos;
    begin = pos + 1;
    return begin != end;
}

int CParagraph::FindPiece(int offset, const Korv::CUnicodeString& piece, unsigned flags) const
{
    const Korv::CUnicodeString& text = GetTextRef();
    const int m = piece.Length(), length = text.Length();
    Korv::CUnicodeString upper, lower;
    CSearchContext::MakeCaseForms(piece, upper, lower);
    auto matchesAt = [&](int p)
    {
        for (int i = 0; i < m; ++i)
            if (piece[i] != u'?' && text[p + i] != upper[i] && text[p + i] != lower[i])
                return false;
        return true;
    };
    if (flags & findBackward)
    {
        for (int p = std::min(offset, length) - m; p >= 0; --p)
            if (matchesAt(p))
                return p;
        return -1;
    }
    for (int p = std::max(offset, 0); p + m <= length; ++p)
        if (matchesAt(p))
            return p;
    return -1;
}

Korv::CArray<Korv::CUnicodeString> CParagraph::SplitWildcardPattern(const Korv::CUnicodeString& pattern)
{
    Korv::CArray<Korv::CUnicodeString> pieces;
    int from = 0;
    while (from <= pattern.Length())
    {
        int star = pattern.Find(u'*', from);
        if (star < 0)
            star = pattern.Length();
        if (star > from)
            pieces.Add(pattern.Mid(from, star - from));
        from = star + 1;
    }
    return pieces;
}

bool CParagraph::FindTextForward(int& begin, int& end, const Korv::CUnicodeString& pattern,
                                 const CFindSkipTable& skips, const CWordForms& wordForms, int start,
                                 unsigned flags, unsigned short language) const
{
    const Korv::CUnicodeString& text = GetTextRef();
    const int length = text.Length(), m = pattern.Length();
    KORV_ASSERT(start >= 0 && start <= length);
    const CSearchContext context(pattern, flags & ~findBackward, language);
    switch (KindOf(flags))
    {
    case TSearchKind::none:
        return false;
    case TSearchKind::wordForms:
        for (int i = start; i < length;)
        {
            int b = 0, e = 0;
            if (!FindWord(b, e, i, context.Separators(), flags & ~findBackward))
                return false;
            if (IsWordForm(wordForms, text.Mid(b, e - b)))
            {
                begin = b;
                end = e;
                return true;
            }
            i = e;
        }
        return false;
    case TSearchKind::wildcards:
    {
        const Korv::CArray<Korv::CUnicodeString> pieces = SplitWildcardPattern(pattern);
        if (pieces.IsEmpty())
            return false;
        int pos = start, first = -1;
        for (const Korv::CUnicodeString& piece : pieces)
        {
            const int at = FindPiece(pos, piece, 0);
            if (at < 0)
                return false;
            if (first < 0)
                first = at;
            pos = at + piece.Length();
        }
        begin = first;
        end = pos;
        return true;
    }
    case TSearchKind::plain:
        break;
    }
    if (m == 0)
        return false;
    const bool wholeWords = flags & findWholeWords;
    for (int d = start + m - 1; d < length;)
    {
        const int skip = SkipOf(skips, text[d], m);
        if (skip > 0)
        {
            d += skip;
            continue;
        }
        int n = m - 1;
        while (n >= 0 && context.Matches(text[d - (m - 1 - n)], n))
            --n;
        if (n < 0 && (!wholeWords || IsWholeWordAt(d - m + 1, d + 1, context.Separators())))
        {
            begin = d - m + 1;
            end = d + 1;
            return true;
        }
        ++d;
    }
    return false;
}

bool CParagraph::FindTextBackward(int& begin, int& end, const Korv::CUnicodeString& pattern,
                                  const CFindSkipTable& skips, const CWordForms& wordForms, int start,
                                  unsigned flags, unsigned short language) const
{
    const Korv::CUnicodeString& text = GetTextRef();
    const int length = text.Length(), m = pattern.Length();
    KORV_ASSERT(start >= 0 && start <= length);
    const CSearchContext context(pattern, flags, language);
    switch (KindOf(flags))
    {
    case TSearchKind::none:
        return false;
    case TSearchKind::wordForms:
        for (int n = start - 1; n >= 0;)
        {
            int b = 0, e = 0;
            if (!FindWord(b, e, n, context.Separators(), flags | findBackward))
                return false;
            if (IsWordForm(wordForms, text.Mid(b, e - b)))
            {
                begin = b;
                end = e;
                return true;
            }
            n = b - 1;
        }
        return false;
    case TSearchKind::wildcards:
    {
        const Korv::CArray<Korv::CUnicodeString> pieces = SplitWildcardPattern(pattern);
        if (pieces.IsEmpty())
            return false;
        int pos = start, last = -1;
        for (int k = pieces.GetSize() - 1; k >= 0; --k)
        {
            const int at = FindPiece(pos, pieces[k], findBackward);
            if (at < 0)
                return false;
            if (last < 0)
                last = at + pieces[k].Length();
            pos = at;
        }
        begin = pos;
        end = last;
        return true;
    }
    case TSearchKind::plain:
        break;
    }
    if (m == 0)
        return false;
    const bool wholeWords = flags & findWholeWords;
    for (int n = start - m; n >= 0;)
    {
        const int skip = SkipOf(skips, text[n], m);
        if (skip > 0)
        {
            n -= skip;
            continue;
        }
        int i = 0;
        while (i < m && context.Matches(text[n + i], i))
            ++i;
        if (i == m && (!wholeWords || IsWholeWordAt(n, n + m, context.Separators())))
        {
            begin = n;
            end = n + m;
            return true;
        }
        --n;
    }
    return false;
}
} // namespace Text
