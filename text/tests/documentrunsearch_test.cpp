// Runs of named values found through the document: against a scan of every character's values in
// reading order, and the cases where bodies, paragraph marks and overlapping values matter.
#include "document_helpers.h"

#include <algorithm>
#include <random>
#include <set>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
// Checks the document's run searches against a plain model built from single characters. Scan
// copies the values found in each paragraph into arrays indexed by global position, and the small
// helpers then answer the same questions by walking those arrays. The random test compares the two
// for data values, while the later tests fix chosen cases for paragraph marks, separate bodies,
// objects and strings. The model is a snapshot, so Scan has to run after the last edit and before
// a helper is asked.
const Korv::CUnicodeString name = U(u"N");
using CSpan = std::pair<int, int>;
// Stands for "no run found". Positions start at 0, so it cannot be mistaken for a real span.
constexpr CSpan none{-1, -1};

struct RunSearch : CRangeDocument
{
    // Every value each character carries under the name, and the one it answers.
    std::vector<std::set<int>> carried;
    std::vector<int> answered;

    // Strips are given in paragraph offsets, so base, the summed length of the paragraphs before,
    // turns them into global positions. Reading strips directly keeps every overlapping value,
    // while GetDataAt gives just the one the character answers with.
    void Scan()
    {
        carried.assign(static_cast<size_t>(Length()), {});
        answered.clear();
        int base = 0;
        for (CParagraph* p : order)
        {
            if (const auto* strips = p->GetContent().Data.FindStrips(name))
                for (int k = 0; k < strips->GetStripCount(); ++k)
                {
                    int b, e;
                    const int v = strips->GetStrip(k, b, e);
                    for (int i = b; i < e; ++i)
                        carried[static_cast<size_t>(base + i)].insert(v);
                }
            for (int i = 0; i < p->GetLength(); ++i)
                answered.push_back(p->GetDataAt(name, i));
            base += p->GetLength();
        }
    }
    bool Carries(int i, int v) const { return carried[static_cast<size_t>(i)].count(v) > 0; }
    // Looks at the character before i, not at i itself, so the result is an inclusive start and
    // stays at i when the neighbour lacks the value. Forth mirrors this with an exclusive end.
    int Back(int v, int i, int low) const
    {
        while (i > low && Carries(i - 1, v))
            --i;
        return i;
    }
    int Forth(int v, int j, int high) const
    {
        while (j < high && Carries(j, v))
            ++j;
        return j;
    }
    // The span is cut to [a, b). A run that began before a is reported from a, and it is left to
    // the callers to widen it.
    CSpan First(int v, int a, int b) const
    {
        for (int i = a; i < b; ++i)
            if (Carries(i, v))
                return {i, Forth(v, i, b)};
        return none;
    }
    // The walk runs over characters, so j + 1 turns the last match into an exclusive end. With the
    // value on [3, 7) and the bounds 0 and 6, j stops at 5 and the result is [3, 6).
    CSpan Last(int v, int a, int b) const
    {
        for (int j = b - 1; j >= a; --j)
            if (Carries(j, v))
                return {Back(v, j + 1, a), j + 1};
        return none;
    }
    // The range decides which run is found, not how much of it is returned: a span touching an
    // edge is widened beyond it. With the value on [3, 7) and the range [5, 6), First gives [5, 6)
    // and the widening gives [3, 7).
    CSpan InRange(int v, int a, int b, bool last) const
    {
        CSpan r = last ? Last(v, a, b) : First(v, a, b);
        if (r == none)
            return r;
        if (r.first == a)
            r.first = Back(v, a, 0);
        if (r.second == b)
            r.second = Forth(v, b, Length());
        return r;
    }
    // A negative start stands for a null position and searches from the beginning. If the start
    // falls inside a run, the run is given from its real beginning: for [3, 7), starting at 5
    // gives 3 and not 5.
    CSpan FromForward(int v, int from) const
    {
        CSpan r = First(v, std::max(from, 0), Length());
        if (from >= 0 && r.first == from)
            r.first = Back(v, from, 0);
        return r;
    }
    // Only characters before the start are searched, so a start of 0 finds nothing and a negative
    // one searches the whole document. A run that crosses the start is still returned whole: for
    // [1, 6), starting at 4 first gives [1, 4) and then [1, 6).
    CSpan FromBackward(int v, int from) const
    {
        const int start = from < 0 ? Length() : from;
        CSpan r = Last(v, 0, start);
        if (from >= 0 && r.second == from)
            r.second = Forth(v, from, Length());
        return r;
    }
    int FirstAny(int a, int b) const
    {
        for (int i = a; i < b; ++i)
            if (!carried[static_cast<size_t>(i)].empty())
                return i;
        return -1;
    }
    int LastAny(int a, int b) const
    {
        for (int j = b - 1; j >= a; --j)
            if (!carried[static_cast<size_t>(j)].empty())
                return j;
        return -1;
    }
    CPtr<ITextPosition> Maybe(int g) { return g < 0 ? nullptr : Pos(g); }
};

TEST_F(RunSearch, DataRunsAgreeWithAScanOfTheCharacters)
{
    // The fixed seed repeats the same sequence on each run, so a failing round and probe can be
    // reproduced from the message.
    std::mt19937 random(112);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 60; ++round)
    {
        // Overwrites what the round before left. The values laid down next are 1 to 3, so 0 is
        // never one of those searched for.
        doc->SetDataAttribute(name, 0, Pos(0).Get(), Pos(Length()).Get());
        // Half the rounds add values over each other, so characters carry several.
        const bool overlapping = round % 2;
        for (int k = 0; k < 5; ++k)
        {
            // Ends are drawn from 0 to Length() inclusive, so some edits cover nothing and some
            // reach the last mark.
            int a = pick(Length() + 1), b = pick(Length() + 1);
            if (a > b)
                std::swap(a, b);
            if (overlapping)
                doc->AddDataAttribute(name, 1 + pick(3), Pos(a).Get(), Pos(b).Get());
            else
                doc->SetDataAttribute(name, 1 + pick(3), Pos(a).Get(), Pos(b).Get());
        }
        // Has to follow the five edits, or the expectations would describe the previous round.
        Scan();
        for (int probe = 0; probe < 30; ++probe)
        {
            int a = pick(Length()), b = pick(Length());
            if (a > b)
                std::swap(a, b);
            // Turns b into an exclusive end and guarantees at least one character, since searching
            // an empty range throws.
            ++b;
            const int v = 1 + pick(3);
            // About one probe in four gets -1, which Maybe turns into a null position. The others
            // may fall on Length(), where a forward search has nothing left.
            const int from = pick(4) ? pick(Length() + 1) : -1;
            CPtr<ITextRange> range = Range(a, b);
            const std::string at = "round " + std::to_string(round) + " [" + std::to_string(a) + ", " +
                                   std::to_string(b) + ") value " + std::to_string(v) + " from " +
                                   std::to_string(from);
            EXPECT_EQ(Span(doc->FindDataRunInRange(name, v, range.Get()).Get()), InRange(v, a, b, false))
                << at;
            EXPECT_EQ(Span(doc->FindLastDataRunInRange(name, v, range.Get()).Get()), InRange(v, a, b, true))
                << at;
            EXPECT_EQ(Span(doc->FindDataRun(name, v, Maybe(from).Get(), 0).Get()), FromForward(v, from))
                << at;
            EXPECT_EQ(Span(doc->FindLastDataRun(name, v, Maybe(from).Get(), 0).Get()), FromBackward(v, from))
                << at;
            // Where values overlap, the paragraph's nearest stretch backward is the strip that
            // begins last, which a scan of characters does not model; those rounds leave the
            // any-value searches out.
            if (overlapping)
                continue;
            const int first = FirstAny(a, b);
            // The expectation takes two steps: find the first character with any value, then
            // follow the value that character answers with as an ordinary search for it.
            EXPECT_EQ(Span(doc->FindAnyDataRunInRange(name, range.Get()).Get()),
                      first < 0 ? none : InRange(answered[size_t(first)], a, b, false))
                << at;
            const int last = LastAny(a, b);
            EXPECT_EQ(Span(doc->FindLastAnyDataRunInRange(name, range.Get()).Get()),
                      last < 0 ? none : InRange(answered[size_t(last)], a, b, true))
                << at;
            const int next = FirstAny(std::max(from, 0), Length());
            EXPECT_EQ(Span(doc->FindAnyDataRun(name, Maybe(from).Get(), 0).Get()),
                      next < 0 ? none : FromForward(answered[size_t(next)], next))
                << at;
            const int previous = LastAny(0, from < 0 ? Length() : from);
            // Backward searches look before their start, so previous + 1 is passed to make the
            // character at previous the first one examined.
            EXPECT_EQ(Span(doc->FindLastAnyDataRun(name, Maybe(from).Get(), 0).Get()),
                      previous < 0 ? none : FromBackward(answered[size_t(previous)], previous + 1))
                << at;
        }
    }
}

TEST_F(RunSearch, RunsMeetRangesMarksAndBodies)
{
    // P0 "abcd" [0, 5), P1 "efg" [5, 9), P2 "hijkl" [9, 15), A0 "mn" [15, 18).
    doc->SetDataAttribute(name, 4, Pos(1).Get(), Pos(3).Get());
    doc->SetDataAttribute(name, 2, Pos(3).Get(), Pos(7).Get());   // over P0's mark into P1
    doc->SetDataAttribute(name, 6, Pos(12).Get(), Pos(15).Get()); // to P2's mark inclusive
    doc->SetDataAttribute(name, 3, Pos(16).Get(), Pos(17).Get()); // in the aux body
    // The range covers only "e", yet the run comes back whole, from "d" across P0's mark to "f".
    EXPECT_EQ(Span(doc->FindDataRunInRange(name, 2, Range(5, 6).Get()).Get()), CSpan(3, 7));
    EXPECT_EQ(Span(doc->FindDataRun(name, 2, Pos(5).Get(), 0).Get()), CSpan(3, 7));
    EXPECT_EQ(Span(doc->FindDataRun(name, 2, nullptr, 0).Get()), CSpan(3, 7));
    // Ending with P2's mark: the end is the aux body's first position.
    EXPECT_EQ(Span(doc->FindDataRun(name, 6, nullptr, 0).Get()), CSpan(12, 15));
    // A run that starts after the range's end, even in its last paragraph, is not found.
    EXPECT_EQ(doc->FindDataRunInRange(name, 6, Range(9, 11).Get()), nullptr);
    // The body scope: forward from the main body never reaches the aux body; backward from the
    // aux body's first position searches the body before it.
    EXPECT_EQ(doc->FindDataRun(name, 3, Pos(2).Get(), 0x10000000), nullptr);
    EXPECT_EQ(Span(doc->FindDataRun(name, 3, Pos(2).Get(), 0).Get()), CSpan(16, 17));
    EXPECT_EQ(Span(doc->FindLastAnyDataRun(name, Pos(15).Get(), 0x10000000).Get()), CSpan(12, 15));
    EXPECT_EQ(doc->FindLastDataRun(name, 3, Pos(15).Get(), 0x10000000), nullptr);
    // A null start with this flag searches the main body from its end and passes over the run in
    // the aux body. The same call with 0 begins at the end of the document and finds [16, 17).
    EXPECT_EQ(Span(doc->FindLastAnyDataRun(name, nullptr, 0x10000000).Get()), CSpan(12, 15));
    EXPECT_EQ(Span(doc->FindLastAnyDataRun(name, nullptr, 0).Get()), CSpan(16, 17));

    // Position 4 does carry the value 2, so the refusal is due to the range being empty and not to
    // a missing value.
    EXPECT_THROW(doc->FindDataRunInRange(name, 2, Range(4, 4).Get()), Korv::CInternalError);
    EXPECT_THROW(doc->FindAnyDataRunInRange(name, nullptr), Korv::CInternalError);
}

// The objects are bare instances that differ only in identity. They overlap on [3, 6), where a
// search for a given object follows that object alone, while a search for any object has to choose
// one.
TEST_F(RunSearch, StringAndObjectRunsCompareByValueAndIdentity)
{
    CPtr<Korv::IObject> first(new Korv::IObject()), second(new Korv::IObject());
    doc->AddObjectAttribute(name, first.Get(), Pos(1).Get(), Pos(6).Get());
    doc->AddObjectAttribute(name, second.Get(), Pos(3).Get(), Pos(10).Get());
    // Two overlapping objects: the character first reached answers with the first one.
    EXPECT_EQ(Span(doc->FindAnyObjectRunInRange(name, Range(0, 12).Get()).Get()), CSpan(1, 6));
    // Within the overlap the object that begins later answers.
    EXPECT_EQ(Span(doc->FindAnyObjectRun(name, Pos(4).Get(), 0).Get()), CSpan(3, 10));
    // Character 5 carries both objects. Asking for the first one by identity ignores the overlap
    // and widens to its full [1, 6).
    EXPECT_EQ(Span(doc->FindObjectRunInRange(name, first.Get(), Range(5, 7).Get()).Get()), CSpan(1, 6));
    EXPECT_EQ(Span(doc->FindLastObjectRunInRange(name, second.Get(), Range(0, 18).Get()).Get()),
              CSpan(3, 10));
    // Character 3 is the last one before the start that carries the object. The run is then
    // followed to the right past position 4, up to 6.
    EXPECT_EQ(Span(doc->FindLastObjectRun(name, first.Get(), Pos(4).Get(), 0).Get()), CSpan(1, 6));
    // The last character in the range, 4, carries both objects. The one that begins later answers,
    // and its run extends beyond the range to 10.
    EXPECT_EQ(Span(doc->FindLastAnyObjectRunInRange(name, Range(0, 5).Get()).Get()), CSpan(3, 10));
    CPtr<Korv::IObject> stranger(new Korv::IObject());
    EXPECT_EQ(doc->FindObjectRun(name, stranger.Get(), nullptr, 0), nullptr);

    // Strings go under the same name as the objects, on partly the same characters. The string
    // searches below return only string runs, so the two kinds do not mix.
    doc->SetStringAttribute(name, U(u"x"), Pos(6).Get(), Pos(11).Get());
    doc->SetStringAttribute(name, U(u"y"), Pos(11).Get(), Pos(13).Get());
    EXPECT_EQ(Span(doc->FindStringRun(name, U(u"y"), nullptr, 0).Get()), CSpan(11, 13));
    EXPECT_EQ(Span(doc->FindStringRunInRange(name, U(u"x"), Range(10, 12).Get()).Get()), CSpan(6, 11));
    EXPECT_EQ(Span(doc->FindLastStringRunInRange(name, U(u"x"), Range(0, 18).Get()).Get()), CSpan(6, 11));
    EXPECT_EQ(Span(doc->FindLastStringRun(name, U(u"x"), Pos(8).Get(), 0).Get()), CSpan(6, 11));
    // Position 11 is where "x" ends and "y" begins. The adjoining runs have different values and
    // stay separate, so the result starts at 11.
    EXPECT_EQ(Span(doc->FindAnyStringRun(name, Pos(11).Get(), 0).Get()), CSpan(11, 13));
    EXPECT_EQ(Span(doc->FindAnyStringRunInRange(name, Range(0, 7).Get()).Get()), CSpan(6, 11));
    EXPECT_EQ(Span(doc->FindLastAnyStringRunInRange(name, Range(0, 18).Get()).Get()), CSpan(11, 13));
    EXPECT_EQ(Span(doc->FindLastAnyStringRun(name, Pos(12).Get(), 0).Get()), CSpan(11, 13));
    // Strings are compared with case: "X" does not match the stored "x".
    EXPECT_EQ(doc->FindStringRun(name, U(u"X"), nullptr, 0), nullptr);
}
} // namespace
