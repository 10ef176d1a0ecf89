// The document's find: patterns across paragraph marks, the search scope and the start, and a
// random check against a std::search-style scan of all paragraphs laid end to end.
#include "document_helpers.h"

#include "engine/textsearch.h"

#include <gtest/gtest.h>

#include <random>

namespace TextTests
{
namespace
{
using Text::findBackward, Text::findInBody, Text::findMatchCase, Text::findParagraphBreaks,
    Text::findWholeWords, Text::findWordForms;

constexpr unsigned short english = 0x0409;
constexpr char16_t mark = u'\u2029';

// A document of paragraphs made from strings: main-body ones, then those of one aux body.
struct CFindDocument : CParagraphDocument
{
    Korv::CPtr<CTestAuxBody> aux{new CTestAuxBody()};
    std::vector<Text::CParagraph*> order;
    std::u16string all; // every paragraph with its mark, in reading order

    CFindDocument(const std::vector<std::u16string>& main, const std::vector<std::u16string>& notes)
    {
        for (const std::u16string& text : main)
            order.push_back(Add(text));
        aux->AttachTo(*document);
        for (const std::u16string& text : notes)
            order.push_back(Add(text, aux.Get()));
        for (Text::CParagraph* p : order)
            all += p->GetTextRef().Std();
    }
    ~CFindDocument() { aux->DetachFrom(*document); }

    Korv::CPtr<Text::ITextPosition> Pos(int global) { return PlaceOfIndex(order, global); }
    int Global(Text::ITextPosition* position) const { return IndexOfPlace(order, position); }
    std::pair<int, int> Find(const std::u16string& pattern, int from, unsigned flags)
    {
        Korv::CPtr<Text::ITextRange> hit = document->Find(U(pattern), from < 0 ? nullptr : Pos(from).Get(),
                                                          static_cast<int>(flags), english);
        return hit ? std::pair{Global(hit->GetStart()), Global(hit->GetEnd())} : std::pair{-1, -1};
    }
};

TEST(DocumentFind, PatternsAcrossParagraphMarks)
{
    CFindDocument d({u"one two", u"xy end", u"mid", u"cd rest", u" cd"}, {});
    const unsigned breaks = findParagraphBreaks;
    // Three letters and a break: the end of a paragraph with its mark, up to the next one's start.
    EXPECT_EQ(d.Find(u"two^p", -1, breaks), std::pair(4, 8));
    // Without the flag the marker is plain text.
    EXPECT_EQ(d.Find(u"two^p", -1, 0), std::pair(-1, -1));
    // Across one mark; not where the next paragraph starts with a space.
    EXPECT_EQ(d.Find(u"nd^pmid^pcd", -1, breaks), std::pair(12, 21));
    EXPECT_EQ(d.Find(u"st^pcd", -1, breaks), std::pair(-1, -1));
    // The middle paragraph must be equal exactly, even without the case flag, in both directions.
    EXPECT_EQ(d.Find(u"ND^pmid^pCD", -1, breaks), std::pair(12, 21));
    EXPECT_EQ(d.Find(u"nd^pMID^pcd", -1, breaks), std::pair(-1, -1));
    EXPECT_EQ(d.Find(u"nd^pMID^pcd", -1, breaks | findBackward), std::pair(-1, -1));
    EXPECT_EQ(d.Find(u"ND^pmid^pCD", -1, breaks | findBackward), std::pair(12, 21));
    EXPECT_EQ(d.Find(u"", -1, breaks), std::pair(-1, -1));
    // Wildcards match inside one paragraph, a break piece taking the mark in.
    EXPECT_EQ(d.Find(u"O*W", -1, Text::findWildcards), std::pair(0, 6));
    EXPECT_EQ(d.Find(u"e?d", -1, Text::findWildcards | findBackward), std::pair(11, 14));
    EXPECT_EQ(d.Find(u"e*d^pm", -1, Text::findWildcards | breaks), std::pair(11, 16));
}

TEST(DocumentFind, BackwardFindsTheLastThenTheOneBefore)
{
    CFindDocument d({u"ab x ab", u"ab"}, {});
    auto last = d.Find(u"ab", -1, findBackward);
    EXPECT_EQ(last, std::pair(8, 10));
    auto before = d.Find(u"ab", last.first, findBackward);
    EXPECT_EQ(before, std::pair(5, 7));
    EXPECT_EQ(d.Find(u"ab", before.first, findBackward), std::pair(0, 2));
    EXPECT_EQ(d.Find(u"ab", 0, findBackward), std::pair(-1, -1)); // from the scope's start
    // A last piece that occurs further in is passed over for the one at the paragraph's start.
    CFindDocument e({u"x", u"aaa"}, {});
    EXPECT_EQ(e.Find(u"x^paa", -1, findParagraphBreaks | findBackward), std::pair(0, 4));
}

TEST(DocumentFind, WholeWordsAndTheSearchScope)
{
    CFindDocument d({u"cat catalog, cat."}, {u"cat here"});
    EXPECT_EQ(d.Find(u"cat", 1, findWholeWords), std::pair(13, 16));
    EXPECT_EQ(d.Find(u"cat", 0, findWholeWords), std::pair(0, 3));
    // Staying in the body of the start: a note's search finds nothing of the main body.
    EXPECT_EQ(d.Find(u"cat", 19, findInBody), std::pair(-1, -1));
    EXPECT_EQ(d.Find(u"cat", 18, findInBody), std::pair(18, 21));
    EXPECT_EQ(d.Find(u"cat", 17, findInBody), std::pair(-1, -1)); // at the end of the main body
    EXPECT_EQ(d.Find(u"cat", 17, 0), std::pair(18, 21));
    // Backward from no position in the main body starts at its end.
    EXPECT_EQ(d.Find(u"cat", -1, findInBody | findBackward), std::pair(13, 16));
    EXPECT_EQ(d.Find(u"cat", -1, findBackward), std::pair(18, 21));
    // From the end of the scope forward there is nothing.
    EXPECT_EQ(d.Find(u"cat", static_cast<int>(d.all.size()), 0), std::pair(-1, -1));
}

TEST(DocumentFind, WordFormsAndWrongOptions)
{
    CFindDocument d({u"words"}, {});
    auto find = [&](const char16_t* pattern, int flags, unsigned short language)
    { return d.document->Find(U(pattern), nullptr, flags, language); };
    try
    {
        find(u"word1", findWordForms, english);
        ADD_FAILURE() << "no error";
    }
    catch (const Korv::CCheckException& e)
    {
        EXPECT_EQ(e.ErrorId(), U(u"ERR_TEXT_FRD_NOT_WHOLE_WORD"));
    }
    // Without the morphology component there is nobody to ask for the forms.
    EXPECT_THROW(find(u"word", findWordForms, english), Korv::CInternalError);
    EXPECT_THROW(find(u"word", findWordForms | findMatchCase, english), Korv::CInternalError);
    EXPECT_THROW(find(u"word", findWholeWords, 0), Korv::CInternalError);
    EXPECT_THROW(find(u"", findWholeWords, 0), Korv::CInternalError);
    EXPECT_EQ(find(u"", 0, english), nullptr);
}

// All paragraphs laid end to end: the pattern (its markers as marks) matches at b when every unit
// is equal, exactly inside the middle pieces and by the case option elsewhere, and whole words
// are bounded by separators, the document's ends or a mark.
bool Separator(char16_t c)
{
    return c == u' ' || c == u',' || c == mark;
}
char16_t Fold(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? c + 32 : c;
}

std::pair<int, int> Oracle(const std::u16string& all, const std::u16string& pattern, int from, unsigned flags)
{
    const int m = static_cast<int>(pattern.size()), n = static_cast<int>(all.size());
    std::vector<bool> exact(static_cast<size_t>(m), false);
    {
        std::vector<int> marks;
        for (int i = 0; i < m; ++i)
            if (pattern[static_cast<size_t>(i)] == mark)
                marks.push_back(i);
        // The pieces between the first and the last one.
        const int pieces = static_cast<int>(marks.size()) + (pattern.back() == mark ? 0 : 1);
        for (int k = 1; k + 1 < pieces; ++k)
            for (int i = marks[static_cast<size_t>(k - 1)] + 1; i <= marks[static_cast<size_t>(k)]; ++i)
                exact[static_cast<size_t>(i)] = true;
    }
    auto matchesAt = [&](int b)
    {
        for (int i = 0; i < m; ++i)
        {
            const char16_t t = all[static_cast<size_t>(b + i)], p = pattern[static_cast<size_t>(i)];
            if (exact[static_cast<size_t>(i)] || flags & findMatchCase ? t != p : Fold(t) != Fold(p))
                return false;
        }
        if (!(flags & findWholeWords))
            return true;
        const int e = b + m;
        return (b == 0 || Separator(all[static_cast<size_t>(b - 1)])) &&
               (e == n || all[static_cast<size_t>(e - 1)] == mark || Separator(all[static_cast<size_t>(e)]));
    };
    if (flags & findBackward)
    {
        for (int b = from - m; b >= 0; --b)
            if (matchesAt(b))
                return {b, b + m};
        return {-1, -1};
    }
    for (int b = from; b + m <= n; ++b)
        if (matchesAt(b))
            return {b, b + m};
    return {-1, -1};
}

std::u16string Marked(const std::u16string& pattern)
{
    std::u16string out;
    for (char16_t c : pattern)
        out += c == mark ? std::u16string(u"^p") : std::u16string(1, c);
    return out;
}

TEST(DocumentFind, AgreesWithAScanOfAllParagraphs)
{
    std::mt19937 rng(7);
    auto text = [&](int maxLength)
    {
        std::u16string s;
        for (int n = static_cast<int>(rng() % (maxLength + 1)); n > 0; --n)
            s += u"abAB ,"[rng() % 6];
        return s;
    };
    const unsigned options[] = {0, findMatchCase, findWholeWords, findWholeWords | findMatchCase};
    for (int round = 0; round < 150; ++round)
    {
        std::vector<std::u16string> main, notes;
        for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k)
            main.push_back(text(6));
        for (int k = static_cast<int>(rng() % 3); k > 0; --k)
            notes.push_back(text(4));
        CFindDocument d(main, notes);
        const int n = static_cast<int>(d.all.size());
        for (int query = 0; query < 8; ++query)
        {
            // Mostly a piece of the text itself, with marks, its letters' case sometimes flipped.
            std::u16string pattern;
            if (rng() % 4)
            {
                const int b = static_cast<int>(rng() % n);
                pattern = d.all.substr(static_cast<size_t>(b), 1 + rng() % 8);
                for (char16_t& c : pattern)
                    if (rng() % 5 == 0 && Fold(c) != c)
                        c = Fold(c);
            }
            else
                pattern = text(3) + (rng() % 2 ? std::u16string(1, mark) : u"") + text(2);
            if (pattern.empty())
                continue;
            const unsigned flags = findParagraphBreaks | options[rng() % 4] | (rng() % 2 ? findBackward : 0u);
            const int from = static_cast<int>(rng() % (n + 1));
            EXPECT_EQ(d.Find(Marked(pattern), from, flags), Oracle(d.all, pattern, from, flags))
                << "round " << round << " query " << query << " flags " << std::hex << flags << std::dec
                << " from " << from;
        }
    }
}
} // namespace
} // namespace TextTests
