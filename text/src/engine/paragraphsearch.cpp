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
    CSearchContext(const Korv::CUnicodeString& pattern, const CFindSkipTable& skips, unsigned flags,
                   unsigned short language)
        : m_pattern(pattern), m_matchCase(flags & findMatchCase)
    {
        // The find made the case forms once with the table; a paragraph takes them from there.
        if (!m_matchCase && skips.HasCaseForms() && skips.GetPiece() == pattern)
        {
            m_upperForm = &skips.GetUpper();
            m_lowerForm = &skips.GetLower();
        }
        if (flags & (findWholeWords | findWordForms))
        {
            KORV_ASSERT(language != 0);
            // The library's constant set, valid while it is loaded: no copy is needed.
            m_separators = &Languages::GetInterwordPunctuators(language);
        }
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

    const Korv::CUnicodeSet& Separators() const { return *m_separators; }
    // The case forms are made at the first comparison, so that a paragraph in which no window
    // gets that far costs no case mapping.
    bool Matches(char16_t ch, int i) const
    {
        if (m_matchCase)
            return ch == m_pattern[i];
        if (!m_upperForm)
        {
            MakeCaseForms(m_pattern, m_upper, m_lower);
            m_upperForm = &m_upper;
            m_lowerForm = &m_lower;
        }
        return ch == (*m_upperForm)[i] || ch == (*m_lowerForm)[i];
    }

private:
    const Korv::CUnicodeString& m_pattern;
    bool m_matchCase;
    mutable const Korv::CUnicodeString* m_upperForm = nullptr;
    mutable const Korv::CUnicodeString* m_lowerForm = nullptr;
    mutable Korv::CUnicodeString m_upper;
    mutable Korv::CUnicodeString m_lower;
    const Korv::CUnicodeSet* m_separators = &NoSeparators();

    static const Korv::CUnicodeSet& NoSeparators()
    {
        static const Korv::CUnicodeSet none;
        return none;
    }
};

bool IsSeparator(char16_t ch, const Korv::CUnicodeSet& separators)
{
    return separators.Has(ch) || Korv::IsSpace(ch);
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
    table.m_length = m;
    table.m_low.fill(m + 1);
    table.m_piece = piece;
    if (!matchCase)
    {
        table.m_upper = upper;
        table.m_lower = lower;
        table.m_caseForms = true;
    }
    auto enter = [&](char16_t ch, int value)
    {
        if (table.Contains(ch))
            return;
        if (ch < CFindSkipTable::lowCount)
            table.m_low[ch] = value + 1;
        else
            table.m_high.SetAt(ch, value);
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

namespace
{
// Word forms: the words from the start (backward: before it) looked up in the list.
bool FindWordForm(const CParagraph& paragraph, int& begin, int& end, const CWordForms& forms,
                  const Korv::CUnicodeSet& separators, int start, unsigned flags)
{
    const Korv::CUnicodeString& text = paragraph.GetTextRef();
    const bool backward = flags & findBackward;
    for (int i = backward ? start - 1 : start; backward ? i >= 0 : i < text.Length();)
    {
        int b = 0, e = 0;
        if (!paragraph.FindWord(b, e, i, separators, flags))
            return false;
        if (IsWordForm(forms, text.Mid(b, e - b)))
        {
            begin = b;
            end = e;
            return true;
        }
        i = backward ? b - 1 : e;
    }
    return false;
}

// Wildcards: the pieces one after another from the start, or backward from the last one, each
// ending at or before the start of the one after it.
bool FindWildcards(const CParagraph& paragraph, int& begin, int& end, const Korv::CUnicodeString& pattern,
                   int start, unsigned flags)
{
    const Korv::CArray<Korv::CUnicodeString> pieces = CParagraph::SplitWildcardPattern(pattern);
    const bool backward = flags & findBackward;
    const int count = pieces.GetSize();
    int pos = start, edge = -1;
    for (int k = 0; k < count; ++k)
    {
        const Korv::CUnicodeString& piece = pieces[backward ? count - 1 - k : k];
        const int at = paragraph.FindPiece(pos, piece, flags & findBackward);
        if (at < 0)
            return false;
        if (edge < 0)
            edge = backward ? at + piece.Length() : at;
        pos = backward ? at : at + piece.Length();
    }
    if (count == 0)
        return false;
    begin = backward ? pos : edge;
    end = backward ? edge : pos;
    return true;
}

// The plain search: a window moved by the skip table over the text, compared from its end
// (backward: from its start) where the table gives 0.
bool FindPlain(const CParagraph& paragraph, int& begin, int& end, const CSearchContext& context, int m,
               const CFindSkipTable& skips, int start, unsigned flags)
{
    const Korv::CUnicodeString& text = paragraph.GetTextRef();
    const int length = text.Length();
    const bool backward = flags & findBackward, wholeWords = flags & findWholeWords;
    if (m == 0)
        return false;
    // n: the window's first position.
    for (int n = backward ? start - m : start; backward ? n >= 0 : n + m <= length;)
    {
        const int skip = skips.SkipOf(text[backward ? n : n + m - 1]);
        if (skip > 0)
        {
            n += backward ? -skip : skip;
            continue;
        }
        int matched = 0;
        while (matched < m)
        {
            const int i = backward ? matched : m - 1 - matched;
            if (!context.Matches(text[n + i], i))
                break;
            ++matched;
        }
        if (matched == m && (!wholeWords || paragraph.IsWholeWordAt(n, n + m, context.Separators())))
        {
            begin = n;
            end = n + m;
            return true;
        }
        n += backward ? -1 : 1;
    }
    return false;
}

bool FindText(const CParagraph& paragraph, int& begin, int& end, const Korv::CUnicodeString& pattern,
              const CFindSkipTable& skips, const CWordForms& wordForms, int start, unsigned flags,
              unsigned short language)
{
    KORV_ASSERT(start >= 0 && start <= paragraph.GetTextRef().Length());
    const CSearchContext context(pattern, skips, flags, language);
    switch (KindOf(flags))
    {
    case TSearchKind::none:
        return false;
    case TSearchKind::wordForms:
        return FindWordForm(paragraph, begin, end, wordForms, context.Separators(), start, flags);
    case TSearchKind::wildcards:
        return FindWildcards(paragraph, begin, end, pattern, start, flags);
    case TSearchKind::plain:
        break;
    }
    return FindPlain(paragraph, begin, end, context, pattern.Length(), skips, start, flags);
}
} // namespace

bool CParagraph::FindTextForward(int& begin, int& end, const Korv::CUnicodeString& pattern,
                                 const CFindSkipTable& skips, const CWordForms& wordForms, int start,
                                 unsigned flags, unsigned short language) const
{
    return FindText(*this, begin, end, pattern, skips, wordForms, start, flags & ~findBackward, language);
}

bool CParagraph::FindTextBackward(int& begin, int& end, const Korv::CUnicodeString& pattern,
                                  const CFindSkipTable& skips, const CWordForms& wordForms, int start,
                                  unsigned flags, unsigned short language) const
{
    return FindText(*this, begin, end, pattern, skips, wordForms, start, flags | findBackward, language);
}
} // namespace Text
