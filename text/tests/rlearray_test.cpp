/*
 * Checks a run-length array, and the character-format array that keeps its fields in such runs, by
 * comparing them with something simpler: a vector with one element per position, a short text of
 * runs such as "2a 1b", the bytes of an archive, or a second array already holding its run arrays.
 * The helpers at the top turn runs into the first two forms, and the random tests apply each edit
 * to both sides before comparing. Tests that store or load styles also need a
 * CRepeatObjectCollection alive while Serialize runs.
 */
#include "tools/rlearrayex.h"

#include "containertesthelpers.h"
#include "engine/repeatobjectcollection.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Text;
using Korv::CUnicodeString;
using namespace ContainerTests;

namespace
{
using CIntRuns = CRleArrayEx<std::int32_t>;

// Goes through run indexes and calls neither FindRun nor GetValueAt, so a fault in position lookup
// cannot shape the result. Runs 2a 1b become a, a, b.
template <class T> std::vector<T> Expand(const CRleArrayEx<T>& a)
{
    std::vector<T> out;
    for (int i = 0; i < a.GetRunCount(); ++i)
        out.insert(out.end(), static_cast<size_t>(a.GetRunLength(i)), a.GetRunValue(i));
    return out;
}

// Runs never empty, never equal to a neighbour, and adding up to the length.
template <class T> void ExpectMaximalRuns(const CRleArrayEx<T>& a)
{
    // The sum is 64-bit, so run lengths that together pass the int32 range show as a mismatch with
    // GetLength instead of wrapping round. ASSERT macros return from this helper alone, which is
    // why callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    long long sum = 0;
    for (int i = 0; i < a.GetRunCount(); ++i)
    {
        ASSERT_GE(a.GetRunLength(i), 1) << "run " << i;
        if (i > 0)
        {
            ASSERT_FALSE(a.GetRunValue(i) == a.GetRunValue(i - 1))
                << "runs " << i - 1 << " and " << i << " are equal";
        }
        sum += a.GetRunLength(i);
    }
    ASSERT_EQ(sum, a.GetLength());
}

// One letter per position, so that a case reads like the text it stands for.
CIntRuns FromLetters(const std::string& letters)
{
    // Leaves the joining to Append: "aab" is appended as a, a, b and has to end as runs 2a 1b.
    // Expected results below rest on that.
    CIntRuns a;
    for (char c : letters)
        a.Append(c, 1);
    return a;
}

// Gives each run as length and letter, parted by blanks; an empty array gives an empty text. Equal
// neighbours left apart would read "1a 1a" instead of "2a", so comparing this text checks the
// joining too.
std::string Describe(const CIntRuns& a)
{
    std::string out;
    for (int i = 0; i < a.GetRunCount(); ++i)
        out += (out.empty() ? "" : " ") + std::to_string(a.GetRunLength(i)) +
               static_cast<char>(a.GetRunValue(i));
    return out;
}

// Three possible values are few enough that a random edit often lands beside an equal one, which
// is where runs must join. Using RunDifferential with another type takes another specialisation,
// as this template has no body.
template <class T> T MakeValue(std::mt19937& rng);
template <> std::int32_t MakeValue<std::int32_t>(std::mt19937& rng)
{
    return static_cast<std::int32_t>(rng() % 3);
}
template <> CUnicodeString MakeValue<CUnicodeString>(std::mt19937& rng)
{
    static const char16_t* names[] = {u"Arial", u"Times", u""};
    return names[rng() % 3];
}

// Random edits applied to the array and to a plain per-position vector; after every step the
// two agree and the runs are maximal. Lookups at random positions check the cursor both ways.
template <class T> void RunDifferential(unsigned seed, int steps, int settle = 40, int initial = 0)
{
    // The seed fixes the whole sequence of edits, so a failure reported with its seed and step can
    // be repeated. Adding or removing a draw from rng changes the steps after it.
    std::mt19937 rng(seed);
    CRleArrayEx<T> array;
    std::vector<T> model;
    // Gives 0 to bound - 1, and 0 without a draw when bound is zero or negative. This keeps the
    // modulo from dividing by zero while the array is empty.
    auto pick = [&](int bound)
    { return bound <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(bound)); };
    // Builds up to three runs of one to three positions, nine at most, and adds the same positions
    // to values. Equal draws in a row join in other but still get one element per position in
    // values.
    auto randomArray = [&](std::vector<T>& values)
    {
        CRleArrayEx<T> other;
        for (int n = pick(4); n > 0; --n)
        {
            T v = MakeValue<T>(rng);
            int count = 1 + pick(3);
            other.Append(v, count);
            values.insert(values.end(), static_cast<size_t>(count), v);
        }
        return other;
    };
    // Filling position by position gives many runs: with three values, about two positions in
    // three differ from the one before, so 3000 positions start as some 2000 runs.
    for (int i = 0; i < initial; ++i)
    {
        const T v = MakeValue<T>(rng);
        array.Append(v, 1);
        model.push_back(v);
    }
    for (int step = 0; step < steps; ++step)
    {
        const int length = static_cast<int>(model.size());
        const T v = MakeValue<T>(rng);
        std::string op;
        // Up to settle positions all nine cases are open; above it just 0 to 3, none of which
        // lengthens the array. With settle 40 and no initial fill, a step that grows starts from
        // at most 40 and adds at most nine, so the length stays within 49.
        switch (pick(length > settle ? 4 : 9))
        {
        case 0:
        {
            // The count stays inside the array: with length 10 and at 8, min(2, 6) is 2, so one or
            // two positions go. On an empty array this becomes Delete(0, 0), which must be
            // accepted and change nothing.
            int at = pick(length), count = length > 0 ? 1 + pick(std::min(length - at, 6)) : 0;
            op = "Delete";
            array.Delete(at, count);
            model.erase(model.begin() + at, model.begin() + at + count);
            break;
        }
        case 1:
            if (length > 0)
            {
                // The count starts at 1 and an empty array is skipped, because SetValue refuses a
                // count of zero.
                int at = pick(length), count = 1 + pick(std::min(length - at, 8));
                op = "SetValue";
                array.SetValue(v, at, count);
                std::fill(model.begin() + at, model.begin() + at + count, v);
            }
            break;
        case 2:
            if (length > 0)
            {
                // The range is half-open and may be empty: begin can equal length, and then end
                // does too. Without an initial fill the copy replaces the array, so later edits
                // work on what CopyRange produced, and the length can drop sharply here.
                int begin = pick(length + 1), end = begin + pick(length - begin + 1);
                op = "CopyRange";
                CRleArrayEx<T> copy;
                copy.CopyRange(array, begin, end);
                std::vector<T> slice(model.begin() + begin, model.begin() + end);
                if (initial > 0)
                {
                    // A long array keeps its length: the copy is only compared.
                    ASSERT_TRUE(Expand(copy) == slice) << "CopyRange " << begin << " " << end;
                    ASSERT_NO_FATAL_FAILURE(ExpectMaximalRuns(copy));
                    break;
                }
                array = copy;
                model = slice;
            }
            break;
        case 3:
            // SetAll leaves a single run, so it is carried out in about one of ten visits to this
            // case; done each time, it would leave later edits few runs to cross.
            if (pick(10) == 0)
            {
                op = "SetAll";
                array.SetAll(v);
                std::fill(model.begin(), model.end(), v);
            }
            break;
        case 4:
        case 5:
        {
            // A position equal to length inserts at the end, and a count of zero has to leave the
            // array as it was.
            int at = pick(length + 1), count = pick(4);
            op = "InsertValue";
            array.InsertValue(v, at, count);
            model.insert(model.begin() + at, static_cast<size_t>(count), v);
            break;
        }
        case 6:
        {
            int count = pick(3);
            op = "Append";
            array.Append(v, count);
            model.insert(model.end(), static_cast<size_t>(count), v);
            break;
        }
        case 7:
        {
            std::vector<T> values;
            CRleArrayEx<T> other = randomArray(values);
            int at = pick(length + 1);
            op = "InsertArray";
            array.InsertArray(other, at);
            model.insert(model.begin() + at, values.begin(), values.end());
            break;
        }
        case 8:
        {
            std::vector<T> values;
            CRleArrayEx<T> other = randomArray(values);
            op = "AppendArray";
            array.AppendArray(other);
            model.insert(model.end(), values.begin(), values.end());
            break;
        }
        }
        // The trace covers the checks from here on. The CopyRange comparison inside the switch
        // comes before it and therefore prints its own range.
        SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + op);
        ASSERT_EQ(array.GetLength(), static_cast<int>(model.size()));
        ASSERT_TRUE(Expand(array) == model);
        ASSERT_NO_FATAL_FAILURE(ExpectMaximalRuns(array));
        for (int probe = 0; probe < 3 && !model.empty(); ++probe)
        {
            int at = pick(static_cast<int>(model.size()));
            int run, start;
            array.FindRun(at, run, start);
            // The start is worked out again from the run lengths alone. With runs 2a 3b and at 3,
            // FindRun has to give run 1 and start 2, and 3 lies within 2 to 4. The first probe
            // follows an edit directly, so a cursor left outdated by that edit would show here.
            int expectedStart = 0;
            for (int i = 0; i < run; ++i)
                expectedStart += array.GetRunLength(i);
            ASSERT_EQ(start, expectedStart);
            ASSERT_TRUE(start <= at && at < start + array.GetRunLength(run));
            ASSERT_TRUE(array.GetValueAt(at) == model[static_cast<size_t>(at)]);
        }
    }
}
} // namespace

TEST(RleArray, AgreesWithPerPositionVector)
{
    // A fatal failure ends just the RunDifferential call it occurs in, so the remaining seeds
    // still run.
    for (unsigned seed : {1u, 2u, 3u})
        RunDifferential<std::int32_t>(seed, 3000);
    RunDifferential<CUnicodeString>(7, 1500);
    // A long array, so that edits and copies cross deep subtrees of runs.
    RunDifferential<std::int32_t>(4, 600, 3000, 3000);
}

// Runs grow past the point where they move from the plain array into a tree and shrink below the
// point where they move back, several times, with every edit and lookup checked on the way.
TEST(RleArray, RunsMoveBetweenPlainArrayAndTree)
{
    std::mt19937 rng(9);
    CIntRuns array;
    std::vector<std::int32_t> model;
    auto check = [&](const char* phase, int cycle)
    {
        SCOPED_TRACE(std::string(phase) + " cycle " + std::to_string(cycle));
        ASSERT_TRUE(Expand(array) == model);
        ASSERT_NO_FATAL_FAILURE(ExpectMaximalRuns(array));
        // The modulo needs a model that is not empty. Growing checks after an insert; shrinking
        // begins each step with at least six runs and removes at most three positions, so at least
        // three are left.
        const int at = static_cast<int>(rng() % static_cast<unsigned>(model.size()));
        ASSERT_EQ(array.GetValueAt(at), model[static_cast<size_t>(at)]);
    };
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        while (array.GetRunCount() < 150)
        {
            // Inserting one position moves the run count in small steps: inside a run of another
            // value it adds two runs, between two other values one, and beside an equal value
            // none.
            const int at = static_cast<int>(rng() % (model.size() + 1));
            const std::int32_t value = static_cast<std::int32_t>(rng() % 3);
            array.InsertValue(value, at, 1);
            model.insert(model.begin() + at, value);
            ASSERT_NO_FATAL_FAILURE(check("growing", cycle));
        }
        while (array.GetRunCount() > 5)
        {
            const int at = static_cast<int>(rng() % model.size());
            const int count = std::min(1 + static_cast<int>(rng() % 3), static_cast<int>(model.size()) - at);
            array.Delete(at, count);
            model.erase(model.begin() + at, model.begin() + at + count);
            ASSERT_NO_FATAL_FAILURE(check("shrinking", cycle));
        }
    }
}

// A copy never reads through the place its source found last: the source may change or go.
// Walking forward run by run (as the writers do) finds every run, and lookups behind the last
// one still answer.
TEST(RleArray, CopiesKeepNoCursorIntoTheirSourceAndWalksFindEveryRun)
{
    for (int runs : {10, 1000})
    {
        SCOPED_TRACE(std::to_string(runs) + " runs");
        auto source = std::make_unique<CIntRuns>();
        // Even runs hold 2 and odd runs 1, three positions each, so position p belongs to run p /
        // 3 and no neighbours join. With 10 runs, position 29 is in run 9 and holds 1.
        for (int i = 0; i < runs; ++i)
            source->Append(i % 2 ? 1 : 2, 3);
        const int last = 3 * runs - 1;
        // More than a check: this lookup leaves the source's cursor on its last run before the
        // copies are made. Without it there would be no such place for a copy to take over
        // wrongly.
        ASSERT_EQ(source->GetValueAt(last), runs % 2 ? 2 : 1);
        CIntRuns copy(*source);
        CIntRuns assigned;
        assigned = *source;
        // Overwrites the very run that was found last, then frees the source. A copy still reading
        // through the source would give 7 or touch freed memory instead of giving the old value.
        source->SetValue(7, last - 2, 3);
        source.reset();
        EXPECT_EQ(copy.GetValueAt(last), runs % 2 ? 2 : 1);
        EXPECT_EQ(assigned.GetValueAt(last), runs % 2 ? 2 : 1);

        int visited = 0;
        for (int at = 0; at < copy.GetLength(); ++visited)
        {
            // Each time round, at is the start of a run, so FindRun has to return that same
            // position and the number of runs visited so far. A skipped run would show as r ahead
            // of visited, and the fatal assertion then ends the walk.
            int r, s;
            copy.FindRun(at, r, s);
            ASSERT_EQ(std::make_pair(r, s), std::make_pair(visited, at));
            at = s + copy.GetRunLength(r);
        }
        EXPECT_EQ(visited, runs);
        // The walk left the cursor at the end, so these lookups jump back, forward and back again.
        // For 10 runs the positions are 29, 1, 17 and 0; 17 / 3 is run 5, an odd one, so it holds
        // 1.
        for (int at : {last, 1, 3 * (runs / 2) + 2, 0})
            EXPECT_EQ(copy.GetValueAt(at), (at / 3) % 2 ? 1 : 2) << at;
    }
}

// Edits at run boundaries, where equal neighbours must join and nothing else may.
TEST(RleArray, EditsJoinEqualNeighboursOnly)
{
    // Each row builds its array from before, applies the edit and compares the text from Describe.
    // Setting x on positions 1 to 4 of aabbcc shortens both end runs and removes the b run, which
    // gives 1a 4x 1c. Inserting ab into itself at 1 gives a ab b, so 2a 2b; this needs the source
    // taken as it was before the insert began.
    struct Case
    {
        const char* name;
        const char* before;
        std::function<void(CIntRuns&)> edit;
        const char* runs;
    } cases[] = {
        {"insert into empty", "", [](CIntRuns& a) { a.InsertValue('a', 0, 2); }, "2a"},
        {"insert at 0 with run 0's value", "ab", [](CIntRuns& a) { a.InsertValue('a', 0, 1); }, "2a 1b"},
        {"insert at a run's start, left neighbour equal", "aab",
         [](CIntRuns& a) { a.InsertValue('a', 2, 2); }, "4a 1b"},
        {"insert at a run's start, neither neighbour equal", "ab",
         [](CIntRuns& a) { a.InsertValue('c', 1, 1); }, "1a 1c 1b"},
        {"insert strictly inside a run", "aaaa", [](CIntRuns& a) { a.InsertValue('b', 2, 1); }, "2a 1b 2a"},
        {"delete a run between equal neighbours", "aabaa", [](CIntRuns& a) { a.Delete(2, 1); }, "4a"},
        {"delete across runs, equal ends meet", "abcba", [](CIntRuns& a) { a.Delete(1, 3); }, "2a"},
        {"delete everything", "abc", [](CIntRuns& a) { a.Delete(0, 3); }, ""},
        {"set one whole run, joining both sides", "aabaa", [](CIntRuns& a) { a.SetValue('a', 2, 1); }, "5a"},
        {"set from inside A to inside C across B", "aabbcc", [](CIntRuns& a) { a.SetValue('x', 1, 4); },
         "1a 4x 1c"},
        {"set ending exactly at a run's end", "aabbc", [](CIntRuns& a) { a.SetValue('x', 1, 3); },
         "1a 3x 1c"},
        {"set the surrounding value", "aabxbaa", [](CIntRuns& a) { a.SetValue('a', 2, 3); }, "7a"},
        {"set the whole array", "abc", [](CIntRuns& a) { a.SetValue('d', 0, 3); }, "3d"},
        {"set inside a run, same value", "aaa", [](CIntRuns& a) { a.SetValue('a', 1, 1); }, "3a"},
        {"append array whose first run equals the last", "ab",
         [](CIntRuns& a) { a.AppendArray(FromLetters("bbc")); }, "1a 3b 1c"},
        {"append an empty array", "ab", [](CIntRuns& a) { a.AppendArray(CIntRuns()); }, "1a 1b"},
        {"insert an array into itself", "ab", [](CIntRuns& a) { a.InsertArray(a, 1); }, "2a 2b"},
        {"copy an empty range", "abc", [](CIntRuns& a) { a.CopyRange(FromLetters("abc"), 1, 1); }, ""},
        {"copy the middle", "x", [](CIntRuns& a) { a.CopyRange(FromLetters("aabbcc"), 1, 5); }, "1a 2b 1c"},
        {"set all of an empty array", "", [](CIntRuns& a) { a.SetAll('a'); }, ""},
    };
    for (const Case& c : cases)
    {
        CIntRuns a = FromLetters(c.before);
        c.edit(a);
        EXPECT_EQ(Describe(a), c.runs) << c.name;
    }
}

TEST(RleArray, LookupsAndEditsOutsideTheArrayRaiseInternalError)
{
    CIntRuns a = FromLetters("aabbc");
    int run, start;
    a.FindRun(4, run, start); // the cursor now sits on the last run
    EXPECT_EQ(run, 2);
    a.FindRun(0, run, start);
    EXPECT_EQ(run, 0);
    EXPECT_EQ(start, 0);
    // Five positions are held, so a lookup takes 0 to 4, while an insert also takes 5, the end.
    // Delete(4, 2) and the set of three positions at 3 would both end at 6. A set of no positions
    // is refused, and so is a range that ends before it begins.
    EXPECT_THROW(a.FindRun(5, run, start), Korv::CInternalError);
    EXPECT_THROW(a.FindRun(-1, run, start), Korv::CInternalError);
    EXPECT_THROW(a.InsertValue('a', 6, 1), Korv::CInternalError);
    EXPECT_THROW(a.Delete(4, 2), Korv::CInternalError);
    EXPECT_THROW(a.SetValue('a', 1, 0), Korv::CInternalError);
    EXPECT_THROW(a.SetValue('a', 3, 3), Korv::CInternalError);
    EXPECT_THROW(a.CopyRange(FromLetters("ab"), 2, 1), Korv::CInternalError);
    // The refused edits must leave the runs untouched, so an edit has to check its range before it
    // changes anything.
    EXPECT_EQ(Describe(a), "2a 2b 1c");
}

TEST(RleArray, ArchiveFormsAndRoundTrips)
{
    CRleArrayEx<CTwoWords> sizes;
    sizes.Append(CTwoWords{3, 12}, 2);
    sizes.Append(CTwoWords{300, -1}, 1);
    // The bytes are spelled out because a change made alike to storing and loading would still
    // pass a round trip. The first word 3 takes a single byte, while 300 (0x12C) is written as FF
    // followed by 2C 01 00 00.
    std::string bytes = StoreBytes([&](Korv::CArchive& ar) { sizes.Serialize(ar); });
    // count; per run: length, the first word compact, the second raw.
    EXPECT_EQ(Hex(bytes), "02 00 00 00 02 00 00 00 03 0C 00 00 00 "
                          "01 00 00 00 FF 2C 01 00 00 FF FF FF FF");
    CRleArrayEx<CTwoWords> sizesBack;
    // The 3 is the length the owner expects, here 2 + 1; runs adding up to less or more are
    // rejected as a bad archive.
    LoadBytes(bytes, [&](Korv::CArchive& ar) { sizesBack.Serialize(ar, 3); });
    EXPECT_TRUE(sizesBack == sizes);

    CRleArrayEx<CUnicodeString> fonts;
    fonts.Append(u"Arial", 3);
    fonts.Append(u"", 2);
    CRleArrayEx<CUnicodeString> fontsBack;
    LoadBytes(StoreBytes([&](Korv::CArchive& ar) { fonts.Serialize(ar); }),
              [&](Korv::CArchive& ar) { fontsBack.Serialize(ar); });
    EXPECT_TRUE(fontsBack == fonts);
    EXPECT_EQ(fontsBack.GetLength(), 5);
}

TEST(RleArray, StoredEqualNeighboursLoadUnjoined)
{
    // Two runs of lengths 1 and 2, both holding 7. Loading keeps them as stored, so the rule that
    // neighbours differ holds after edits but not after a load, and code working on runs must not
    // count on it.
    std::string bytes = Bytes({2, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0});
    CIntRuns a;
    LoadBytes(bytes, [&](Korv::CArchive& ar) { a.Serialize(ar, 3); });
    EXPECT_EQ(a.GetRunCount(), 2);
    EXPECT_EQ(a.GetValueAt(2), 7);
}

// A set that changes no value leaves the runs as any set does: an equal neighbour that a loaded
// array kept apart joins where the edit meets it.
TEST(RleArray, SettingTheHeldValueJoinsStoredEqualNeighbours)
{
    const std::string bytes = Bytes({2, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0});
    // The stored runs cover position 0 and positions 1 to 2. Setting position 1 meets the first
    // run on its left and the rest of the second on its right, so one run of 3 remains. Setting
    // position 2 meets just the head of its own run, so the boundary after position 0 stays.
    struct Case
    {
        const char* name;
        int position;
        int count;
        int runs;
    } cases[] = {
        {"the whole second run", 1, 2, 1},
        {"the head of the second run", 1, 1, 1},
        {"the tail of the second run, which joins only its own head", 2, 1, 2},
        {"the whole first run", 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        CIntRuns a;
        LoadBytes(bytes, [&](Korv::CArchive& ar) { a.Serialize(ar, 3); });
        a.SetValue(7, c.position, c.count);
        EXPECT_EQ(a.GetRunCount(), c.runs) << c.name;
        EXPECT_EQ(a.GetLength(), 3) << c.name;
    }
}

TEST(RleArray, DamagedArchivesRaiseBadArchive)
{
    // Rows with owner length -1 have to fail on the bytes alone. The count 0x7FFFFFFF is followed
    // by eight bytes, enough for one run, and in the int32 row the total 0x7FFFFFFF + 1 no longer
    // fits. The last two rows offer 4 and 2 positions to an owner of 3.
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        int ownerLength;
    } cases[] = {
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {"count beyond the bytes left", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 5, 0, 0, 0}, -1},
        {"zero-length run", {1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}, -1},
        {"negative run length", {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0}, -1},
        {"lengths past the int32 range",
         {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 5, 0, 0, 0, 1, 0, 0, 0, 6, 0, 0, 0},
         -1},
        {"runs past the owner's end", {1, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0}, 3},
        {"runs short of the owner's end", {1, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0}, 3},
    };
    for (const Case& c : cases)
    {
        CIntRuns a;
        ExpectBadArchive(
            Bytes(c.bytes), [&](Korv::CArchive& ar) { a.Serialize(ar, c.ownerLength); }, c.name);
        // Whatever was read before the fault is still a consistent array.
        long long sum = 0;
        for (int i = 0; i < a.GetRunCount(); ++i)
            sum += a.GetRunLength(i);
        EXPECT_EQ(sum, a.GetLength()) << c.name;
    }

    // Cut anywhere, an archive fails as damaged, never as a crash or another error.
    CRleArrayEx<CUnicodeString> fonts;
    fonts.Append(u"Arial", 3);
    fonts.Append(u"Courier New", 2);
    std::string whole = StoreBytes([&](Korv::CArchive& ar) { fonts.Serialize(ar); });
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        // Each cut loads into a fresh array. The owner length 5 matches 3 + 2, so the missing
        // bytes are the cause of the rejection.
        CRleArrayEx<CUnicodeString> back;
        ExpectBadArchive(
            whole.substr(0, cut), [&](Korv::CArchive& ar) { back.Serialize(ar, 5); },
            "cut at " + std::to_string(cut));
    }
}

TEST(CharFormatArray, RecordsSplitIntoFieldRunsAndBack)
{
    CCharFormatArray formats;
    CCharFormat plain;
    CCharFormat bold;
    bold.FontName = u"Arial";
    bold.Size = {3, 12};
    bold.TextColor = 0x0000FF;
    bold.BackgroundColor = automaticColor;
    bold.Flags = cfBold;
    bold.Mask = cfBold | cfFontName | cfSize;
    // The seven field arrays are filled by hand, each with the same six positions, since a record
    // is put together from one position across them. The zero and empty values have to match a
    // default CCharFormat, or the comparison with plain would fail.
    CCharFormatArray::CRuns& runs = formats.Runs();
    runs.FontName.Append(plain.FontName, 6);
    runs.Size.Append({}, 6);
    for (auto* field : {&runs.TextColor, &runs.BackgroundColor, &runs.Flags, &runs.Mask})
        field->Append(0, 6);
    runs.Style.Append(nullptr, 6);

    // Covers positions 2, 3 and 4, so the checks below sit on both sides of each edge. The mask
    // goes from one run to three of lengths 2, 3 and 1, and runs, a reference taken before the
    // edit, has to show this.
    formats.SetCharFormat(bold, 2, 3);
    EXPECT_EQ(formats.GetCharFormat(1), plain);
    EXPECT_EQ(formats.GetCharFormat(2), bold);
    EXPECT_EQ(formats.GetCharFormat(4), bold);
    EXPECT_EQ(formats.GetCharFormat(5), plain);
    EXPECT_EQ(runs.Mask.GetRunCount(), 3);
    EXPECT_EQ(formats.GetLength(), 6);
}

TEST(CharFormatArray, ArchiveKeepsStylesSharedAndRejectsUnequalLengths)
{
    Korv::CPtr<IStyle> heading = MakeTestStyle(u"Heading");
    Korv::CPtr<IStyle> quote = MakeTestStyle(u"Quote");
    CCharFormatArray formats;
    CCharFormatArray::CRuns& runs = formats.Runs();
    runs.FontName.Append(u"Arial", 5);
    runs.Size.Append(CTwoWords{3, 10}, 5);
    for (auto* field : {&runs.TextColor, &runs.BackgroundColor, &runs.Flags, &runs.Mask})
        field->Append(0, 5);
    runs.Style.Append(heading, 2);
    runs.Style.Append(quote, 1);
    runs.Style.Append(heading, 2);

    std::string bytes = StoreBytes(
        [&](Korv::CArchive& ar)
        {
            // Serialize is not handed this collection, but style runs need one alive around it and
            // raise an internal error otherwise, so this local must stay. Storing and loading each
            // make their own.
            CRepeatObjectCollection collection;
            formats.Serialize(ar);
        });
    CCharFormatArray back;
    LoadBytes(bytes,
              [&](Korv::CArchive& ar)
              {
                  CRepeatObjectCollection collection;
                  back.Serialize(ar, 5);
              });
    ASSERT_EQ(back.Runs().Style.GetRunCount(), 3);
    EXPECT_EQ(TestStyleName(back.Runs().Style.GetRunValue(0)), u"Heading");
    EXPECT_EQ(TestStyleName(back.Runs().Style.GetRunValue(1)), u"Quote");
    // One style met on two runs is one object after loading.
    EXPECT_EQ(back.Runs().Style.GetRunValue(0).Get(), back.Runs().Style.GetRunValue(2).Get());
    EXPECT_TRUE(back.Runs().FontName == formats.Runs().FontName);
    EXPECT_EQ(back.GetCharFormat(4), formats.GetCharFormat(4));

    // A text-colour array one position short of the others.
    runs.TextColor.Delete(0, 1);
    // Storing does not compare the lengths of the field arrays, so the mismatch of 4 against 5
    // reaches the archive and loading has to find it. No owner length is passed below, which
    // leaves the arrays to be measured against one another.
    std::string uneven = StoreBytes(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection collection;
            formats.Serialize(ar);
        });
    CCharFormatArray rejected;
    ExpectBadArchive(
        uneven,
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection collection;
            rejected.Serialize(ar);
        },
        "unequal lengths");
}

TEST(CharFormatArray, StyleRunOfAnotherKindLoadsAsNoStyle)
{
    std::string bytes = StoreBytes(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection collection;
            // Writes by hand what a style array would store: one run, four positions long, then
            // its object through the collection. The object can be read but is no style, so
            // loading has to make the value null and still keep the run.
            ar << std::int32_t(1) << std::int32_t(4);
            collection.WriteObject(ar, MakeTestObject(9).Get());
        });
    CRleArrayEx<CStyleRef> styles;
    LoadBytes(bytes,
              [&](Korv::CArchive& ar)
              {
                  CRepeatObjectCollection collection;
                  styles.Serialize(ar, 4);
              });
    ASSERT_EQ(styles.GetRunCount(), 1);
    EXPECT_TRUE(styles.GetRunValue(0).IsNull());
}

TEST(CharFormatArray, StyleRunsOutsideARepeatObjectOperationRaiseInternalError)
{
    // No CRepeatObjectCollection exists here on purpose: storing has to fail rather than write a
    // style without the sharing that lets two runs load as one object.
    CRleArrayEx<CStyleRef> styles;
    styles.Append(MakeTestStyle(u"Heading"), 1);
    Korv::CMemoryFile file;
    Korv::CArchive ar(&file, Korv::CArchive::store);
    EXPECT_THROW(styles.Serialize(ar), Korv::CInternalError);
}

// The array keeps a paragraph of one format without its seven run arrays; whatever the edits,
// it must read, run and store exactly like the arrays would, and make them only when a second
// format or style appears.
TEST(CharFormatArray, OneFormatFormReadsAndStoresLikeTheRunArrays)
{
    Korv::CPtr<IStyle> heading = MakeTestStyle(u"Heading");
    CCharFormat bold;
    bold.Flags = cfBold;
    bold.Mask = cfBold;
    CCharFormat serif;
    serif.FontName = u"Serif";
    serif.Size = {3, 11};
    serif.Mask = cfFontName | cfSize;
    using CEdit = std::function<void(CCharFormatArray&)>;
    struct CCase
    {
        const char* name;
        std::vector<CEdit> edits;
        bool makesRuns;
    };
    // Replaces positions begin to end - 1 with count new ones. These three makers return closures
    // that run after the maker has returned, so they capture by value. In format, f may refer to a
    // temporary, such as CCharFormat() in one row, and [=] copies the record itself.
    auto open = [](int begin, int end, int count)
    { return [=](CCharFormatArray& a) { a.Replace(begin, end, count); }; };
    auto format = [](const CCharFormat& f, int at, int count)
    { return [=](CCharFormatArray& a) { a.SetCharFormat(f, at, count); }; };
    auto style = [&](int at, int count)
    { return [=](CCharFormatArray& a) { a.SetStyle(heading.Get(), at, count); }; };
    // In the first row the length goes 6, 4, 7, all in one format. Text added after bold covers
    // everything does not take over bold, so a second format appears and the run arrays are made.
    // Replacing the whole text, or setting a style and then a format over all of it, still leaves
    // one of each.
    const std::vector<CCase> cases = {
        {"text typed and cut", {open(0, 0, 6), open(2, 4, 0), open(1, 1, 3)}, false},
        {"one format over everything, then more text",
         {open(0, 0, 5), format(bold, 0, 5), open(5, 5, 2)},
         true},
        {"one format over everything, then cut", {open(0, 0, 5), format(bold, 0, 5), open(0, 2, 0)}, false},
        {"one format then the text replaced whole",
         {open(0, 0, 5), format(serif, 0, 5), open(0, 5, 3)},
         false},
        {"all cut, then typed again",
         {open(0, 0, 4), format(bold, 0, 4), open(0, 4, 0), open(0, 0, 2)},
         false},
        {"a style over everything", {open(0, 0, 4), style(0, 4), format(serif, 0, 4)}, false},
        {"the format already there", {open(0, 0, 4), format(CCharFormat(), 1, 2)}, false},
        {"a format over a part", {open(0, 0, 6), format(bold, 2, 3)}, true},
        {"a style over a part", {open(0, 0, 6), style(0, 5)}, true},
    };
    for (const CCase& c : cases)
    {
        CCharFormatArray compact;
        CCharFormatArray runs;
        // Asking for the run arrays makes them even while the array is empty, so this object takes
        // the same edits in the other form.
        runs.Runs();
        for (const CEdit& edit : c.edits)
        {
            edit(compact);
            edit(runs);
        }
        EXPECT_EQ(compact.HasRuns(), c.makesRuns) << c.name;
        ASSERT_EQ(compact.GetLength(), runs.GetLength()) << c.name;
        // Each position is asked, because GetRunEnd has to agree inside a run as well as at its
        // start.
        for (int at = 0; at < runs.GetLength(); ++at)
        {
            EXPECT_EQ(compact.GetCharFormat(at), runs.GetCharFormat(at)) << c.name << " at " << at;
            EXPECT_EQ(compact.GetStyleAt(at), runs.GetStyleAt(at)) << c.name << " at " << at;
            EXPECT_EQ(compact.GetRunEnd(at), runs.GetRunEnd(at)) << c.name << " at " << at;
        }
        auto store = [](CCharFormatArray& a)
        {
            return StoreBytes(
                [&](Korv::CArchive& ar)
                {
                    CRepeatObjectCollection collection;
                    a.Serialize(ar);
                });
        };
        const std::string bytes = store(runs);
        // Equal bytes are required, not just an equal load, so an archive does not reveal which
        // form wrote it.
        EXPECT_EQ(Hex(store(compact)), Hex(bytes)) << c.name;
        // Loading what the arrays stored gives the compact form back where it can.
        CCharFormatArray loaded;
        LoadBytes(bytes,
                  [&](Korv::CArchive& ar)
                  {
                      CRepeatObjectCollection collection;
                      loaded.Serialize(ar, runs.GetLength());
                  });
        // No edit was applied to loaded, so its form follows from the stored content alone: one
        // format and style throughout load without run arrays, even though the bytes came from an
        // array that had them.
        EXPECT_EQ(loaded.HasRuns(), c.makesRuns) << c.name;
        EXPECT_EQ(Hex(store(loaded)), Hex(bytes)) << c.name;
        // A copy stands alone.
        CCharFormatArray copy(compact);
        if (copy.GetLength() > 0)
            copy.SetCharFormat(serif, 0, 1);
        // The edit to position 0 of the copy must not reach compact, whose bytes are stored again
        // and compared with those from before.
        EXPECT_EQ(Hex(store(compact)), Hex(bytes)) << c.name;
    }
}
