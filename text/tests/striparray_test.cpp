/*
 * Checks an array of valued strips over a text length against a per-character model, against plain
 * scans of its own strip list, and against fixed strips and bytes. The random test sends each edit
 * to array and model alike, then compares strips, searches and range walks before the next edit.
 * The table tests settle what random edits show poorly: order numbers, errors at the edges, the
 * archive form and damaged archives. The last tests bound the cost of the range walks through a
 * shared node counter and follow the length as strips come and go.
 */
#include "tools/striparray.h"

#include "containertesthelpers.h"
#include "engine/repeatobjectcollection.h"
#include "stripmodel.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>

using namespace Text;
using namespace ContainerTests;
using Korv::CUnicodeString;

namespace
{
using CIntStrips = CStripArray<std::int32_t>;

// Edits are checked against the length, so it has to be opened before a value can be added. The
// result has characters but no strips.
CIntStrips WithLength(int length)
{
    CIntStrips a;
    a.Insert(0, length);
    return a;
}

// Value 1 over characters 0 to 2 with number 0, then value 2 over 3 and 4 with number 1, reads
// "1[0,3)#0 2[3,5)#1". An array without strips gives an empty text, and the length does not
// appear.
std::string Describe(const CIntStrips& a)
{
    std::string out;
    for (int i = 0; i < a.GetStripCount(); ++i)
    {
        const auto& s = a.GetStripRecord(i);
        out += (out.empty() ? "" : " ") + std::to_string(s.Value) + "[" + std::to_string(s.Begin) + "," +
               std::to_string(s.End) + ")#" + std::to_string(s.Order);
    }
    return out;
}

// One random edit, applied to the array and to the model alike. Past `settle` characters the
// edits only delete, clear and set, so the length hovers there.
std::string RandomEdit(std::mt19937& rng, CIntStrips& array, CStripModel& model, int settle = 40)
{
    // A bound of 0 or less gives 0 without drawing from the generator, so the modulo never divides
    // by zero.
    auto pick = [&](int bound)
    { return bound <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(bound)); };
    const int length = array.GetLength();
    // One draw in eight gives 0, which clears instead of setting; the rest give 1 to 3, the values
    // the test later searches for.
    const int value = pick(8) == 0 ? 0 : 1 + pick(3);
    const int begin = pick(length + 1);
    // The count is at most 8 and stays inside the text: with length 10 and begin 7 it is 0 to 3.
    // When begin equals the length, only 0 is left.
    const int count = pick(std::min(length - begin, 8) + 1);
    // A bound of 3 leaves cases 0 to 2, none of which lengthens the text. With 8, each case label
    // has the same chance and 7 falls to the default.
    switch (pick(length > settle ? 3 : 8))
    {
    case 0:
        array.Delete(begin, count);
        model.Delete(begin, count);
        return "Delete";
    case 1:
        // ClearRange raises an error on an empty range, so such a draw leaves both sides alone.
        if (count > 0)
        {
            array.ClearRange(begin, begin + count);
            model.ClearRange(begin, begin + count);
        }
        return "ClearRange";
    case 2:
    case 3:
        // A value of 0 over an empty range would ask to clear nothing, which is an error for
        // AddValue, so neither case 2 to 5 passes it on. A real value over an empty range still
        // goes to both sides, which must treat it alike.
        if (count > 0 || value != 0)
        {
            array.SetValue(value, begin, count);
            model.SetValue(value, begin, count);
        }
        return "SetValue";
    case 4:
    case 5:
        if (count > 0 || value != 0)
        {
            array.AddValue(value, begin, count);
            model.AddValue(value, begin, count);
        }
        return "AddValue";
    case 6:
    {
        // Up to three characters are opened exactly where the others were removed, so strips that
        // met the cut are edited twice at one position.
        int opened = pick(4);
        array.Delete(begin, count);
        array.Insert(begin, opened);
        model.Delete(begin, count);
        model.Insert(begin, opened);
        return "Replace";
    }
    default:
    {
        // The pasted array gets up to three random edits of its own, mirrored in its own model.
        // These may paste in turn, but the recursion dies out: there are 1.5 edits on average, and
        // one in eight nests again.
        CIntStrips other = WithLength(1 + pick(6));
        CStripModel otherModel(other.GetLength());
        for (int n = pick(4); n > 0; --n)
            RandomEdit(rng, other, otherModel);
        array.InsertArray(other, begin);
        model.InsertArray(other, begin);
        return "InsertArray";
    }
    }
}
// FindAnyValue and FindAnyValueBackward answer what a plain scan of the strip list finds: the
// first strip that ends after the position (then the shortest of those beginning with it), and
// the last that begins before it (then the earliest of those ending with it).
void ExpectFindAnyAsListScan(const CIntStrips& array, int at)
{
    // The scan relies on list order: strips ascend by begin, and of those with one begin the
    // longer comes first.
    std::vector<CStrip<std::int32_t>> list;
    for (int i = 0; i < array.GetStripCount(); ++i)
        list.push_back(array.GetStripRecord(i));
    const int n = static_cast<int>(list.size());
    int b = -1, e = -1;
    int i = 0;
    while (i < n && list[static_cast<size_t>(i)].End <= at)
        ++i;
    const bool forward = at < array.GetLength() && i < n;
    ASSERT_EQ(array.FindAnyValue(at, b, e), forward) << "FindAnyValue " << at;
    if (forward)
    {
        // With strips [1,8) and [1,4), position 2 moves on to the shorter one and gives [2,4).
        // From position 4 the shorter one is already over, so the longer answers with [4,8).
        int j = i;
        while (j + 1 < n && list[static_cast<size_t>(j + 1)].Begin == list[static_cast<size_t>(i)].Begin &&
               list[static_cast<size_t>(j + 1)].End > at)
            ++j;
        ASSERT_EQ(std::make_pair(b, e), std::make_pair(std::max(list[static_cast<size_t>(j)].Begin, at),
                                                       list[static_cast<size_t>(j)].End))
            << "FindAnyValue " << at;
    }
    // Searching backward from 0 raises an error instead of answering false, so there is nothing to
    // compare.
    if (at == 0)
        return;
    int k = n - 1;
    while (k >= 0 && list[static_cast<size_t>(k)].Begin >= at)
        --k;
    ASSERT_EQ(array.FindAnyValueBackward(at, b, e), k >= 0) << "FindAnyValueBackward " << at;
    if (k >= 0)
    {
        // With strips [0,6) and [3,6) and position 5, the scan from the end stops at the second,
        // steps back to the first because both end at 6, and gives [0,5).
        int j = k;
        while (j > 0 && list[static_cast<size_t>(j - 1)].End == list[static_cast<size_t>(k)].End &&
               list[static_cast<size_t>(j - 1)].Begin < at)
            --j;
        ASSERT_EQ(std::make_pair(b, e),
                  std::make_pair(list[static_cast<size_t>(j)].Begin, std::min(at, list[static_cast<size_t>(j)].End)))
            << "FindAnyValueBackward " << at;
    }
}
} // namespace

// The range walks meet exactly the strips a scan of the whole list meets, in list order.
void ExpectVisitsAsListScan(const CIntStrips& array, int begin, int end)
{
    // Pairs a walk with the condition a strip must meet to be visited. The entries below capture
    // the arguments by reference, so the table is good only during this call.
    struct Walk
    {
        const char* name;
        std::function<void(const std::function<bool(const CStrip<std::int32_t>&)>&)> visit;
        std::function<bool(const CStrip<std::int32_t>&)> meets;
    };
    // The conditions differ at the edges. For the range [3,5), a strip [1,3) touches but does not
    // overlap. For the empty range at 3, that strip is still met by the spanning walk, but
    // overlapping needs a strip that begins before 3 and ends after it.
    const Walk walks[] = {
        {"covering", [&](const auto& f) { array.VisitCovering(begin, f); },
         [&](const auto& s) { return s.Begin <= begin && begin < s.End; }},
        {"overlapping", [&](const auto& f) { array.VisitOverlapping(begin, end, f); },
         [&](const auto& s) { return s.Begin < end && begin < s.End; }},
        {"spanning", [&](const auto& f) { array.VisitSpanning(begin, end, f); },
         [&](const auto& s) { return s.Begin <= begin && end <= s.End; }},
        {"touching", [&](const auto& f) { array.VisitTouching(begin, end, f); },
         [&](const auto& s) { return s.Begin <= end && begin <= s.End; }},
    };
    for (const Walk& walk : walks)
    {
        // Order numbers stand for the strips, and comparing them as sequences catches a strip that
        // is missing, extra, repeated or out of place.
        std::vector<int> expected, met;
        for (int i = 0; i < array.GetStripCount(); ++i)
            if (walk.meets(array.GetStripRecord(i)))
                expected.push_back(array.GetStripRecord(i).Order);
        walk.visit([&](const CStrip<std::int32_t>& s) {
            met.push_back(s.Order);
            return false;
        });
        ASSERT_EQ(met, expected) << walk.name << " [" << begin << "," << end << ")";
        // A walk stops where its visitor says so.
        if (!expected.empty())
        {
            met.clear();
            walk.visit([&](const CStrip<std::int32_t>& s) {
                met.push_back(s.Order);
                return true;
            });
            ASSERT_EQ(met, std::vector<int>{expected.front()}) << walk.name << " stopping";
        }
    }
}

TEST(StripArray, AgreesWithPerCharacterModel)
{
    // Short texts meet every edge often; the long one grows a tree of a hundred strips and more,
    // so that edits split, join and move deep subtrees.
    struct Run
    {
        unsigned seed;
        int settle, steps;
    };
    for (Run run : {Run{11u, 40, 2000}, Run{12u, 40, 2000}, Run{13u, 40, 2000}, Run{14u, 600, 400}})
    {
        const unsigned seed = run.seed;
        std::mt19937 rng(seed);
        CIntStrips array;
        CStripModel model;
        // The long text starts with 600 characters and 200 AddValue calls, so the first random
        // edit already meets a large tree. Begin is at most 591 and count at most 8, which keeps
        // the range inside the text.
        if (run.settle > 40)
        {
            array.Insert(0, run.settle);
            model.Insert(0, run.settle);
            for (int k = 0; k < run.settle / 3; ++k)
            {
                const int value = 1 + static_cast<int>(rng() % 3);
                const int begin = static_cast<int>(rng() % static_cast<unsigned>(run.settle - 8));
                const int count = 1 + static_cast<int>(rng() % 8);
                array.AddValue(value, begin, count);
                model.AddValue(value, begin, count);
            }
        }
        for (int step = 0; step < run.steps; ++step)
        {
            // The edit comes before the trace because its name is part of the message; the checks
            // of this step then report seed, step and edit.
            std::string op = RandomEdit(rng, array, model, run.settle);
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + op);
            ASSERT_NO_FATAL_FAILURE(ExpectSameStrips(array, model));

            const int length = array.GetLength();
            // The position may equal the length, one past the last character, where forward
            // searches must find nothing.
            const int at = length > 0 ? static_cast<int>(rng() % static_cast<unsigned>(length + 1)) : 0;
            ASSERT_EQ(array.GetNextChange(at), NextChange(model, at)) << "GetNextChange " << at;
            ASSERT_NO_FATAL_FAILURE(ExpectFindAnyAsListScan(array, at));
            // The range may be empty, and it may reach up to five characters past the end of the
            // text, which the walks have to accept.
            const int to = at + static_cast<int>(rng() % 6u);
            ASSERT_NO_FATAL_FAILURE(ExpectVisitsAsListScan(array, at, to));
            const std::vector<CStripModel::CRunOf> runs = model.Runs();
            for (int value = 1; value <= 3; ++value)
            {
                int b = -1, e = -1;
                bool expectForward = false, expectBackward = false;
                int fb = 0, fe = 0, bb = 0, be = 0;
                // The first run ending after the position answers the forward search, while each
                // later run beginning before it overwrites the backward answer, so the runs must
                // come in ascending order. For runs [0,3) and [5,8) of one value and position 6,
                // forward gives [6,8) and backward [5,6).
                for (const auto& r : runs)
                {
                    if (r.Value != value)
                        continue;
                    if (!expectForward && r.End > at && at < length)
                    {
                        expectForward = true;
                        fb = std::max(r.Begin, at);
                        fe = r.End;
                    }
                    if (r.Begin < at)
                    {
                        expectBackward = true;
                        bb = r.Begin;
                        be = std::min(at, r.End);
                    }
                }
                ASSERT_EQ(array.FindValue(value, at, b, e), expectForward)
                    << "FindValue " << value << " at " << at;
                if (expectForward)
                {
                    ASSERT_EQ(std::make_pair(b, e), std::make_pair(fb, fe))
                        << "FindValue " << value << " at " << at;
                }
                if (at > 0)
                {
                    ASSERT_EQ(array.FindValueBackward(value, at, b, e), expectBackward)
                        << "FindValueBackward";
                    if (expectBackward)
                    {
                        ASSERT_EQ(std::make_pair(b, e), std::make_pair(bb, be)) << "FindValueBackward";
                    }
                }
            }
        }
    }
}

// Strip ages decide between strips of one extent, and splitting makes new ones.
TEST(StripArray, OrderNumbersFollowAge)
{
    struct Case
    {
        const char* name;
        std::function<void(CIntStrips&)> edits;
        const char* strips;
    } cases[] = {
        {"a value already covered changes nothing, not even the counter",
         [](CIntStrips& a)
         {
             a.AddValue(1, 0, 6);
             // The added range [2,4) already lies inside [0,6), so no number is used up and value
             // 2 gets number 1, not 2.
             a.AddValue(1, 2, 2);
             a.AddValue(2, 0, 1);
         },
         "1[0,6)#0 2[0,1)#1"},
        {"setting inside another value: left part keeps its number, right part comes after the new strip",
         [](CIntStrips& a)
         {
             a.AddValue(1, 0, 8);
             // The new strip takes number 1 before the cut-off part [5,8) takes 2. Code that
             // numbered the remainder first would swap them.
             a.SetValue(2, 3, 2);
         },
         "1[0,3)#0 2[3,5)#1 1[5,8)#2"},
        {"setting a value that already covers the range leaves other values there",
         [](CIntStrips& a)
         {
             a.AddValue(1, 0, 8);
             a.AddValue(2, 2, 3);
             // Value 1 already covers [2,5), so value 2 stays, although a set otherwise removes
             // other values from its range, as in the case before.
             a.SetValue(1, 2, 3);
         },
         "1[0,8)#0 2[2,5)#1"},
        {"setting between two strips of the value joins them",
         [](CIntStrips& a)
         {
             a.AddValue(1, 0, 2);
             a.AddValue(1, 5, 2);
             // The pieces [0,2), [2,5) and [5,7) become one strip. It takes the next number, 2,
             // and gives up 0 and 1.
             a.SetValue(1, 2, 3);
         },
         "1[0,7)#2"},
        {"adding next to a strip of the value joins them; over another value both stay",
         [](CIntStrips& a)
         {
             a.AddValue(1, 0, 3);
             a.AddValue(2, 2, 4);
             // Value 1 over [3,5) meets [0,3) and the two become [0,5) under a new number. The
             // list goes by begin and not by age, so number 2 stands before number 1.
             a.AddValue(1, 3, 2);
         },
         "1[0,5)#2 2[2,6)#1"},
        {"clearing up to a strip's end keeps its head",
         [](CIntStrips& a)
         {
             a.AddValue(1, 1, 4);
             // The strip [1,5) loses its last two characters. Nothing remains to the right, so no
             // new number is taken.
             a.ClearRange(3, 5);
         },
         "1[1,3)#0"},
        {"clearing inside a strip splits it, the right part numbered anew",
         [](CIntStrips& a)
         {
             a.AddValue(1, 0, 8);
             a.ClearRange(3, 5);
         },
         "1[0,3)#0 1[5,8)#1"},
        {"pasting overlapping strips gives one value per character",
         [](CIntStrips& a)
         {
             // Pasted at 2, value 1 would cover [2,6) and value 2 [3,5). Only the value in force
             // at each character is taken over, here 1, 2, 2, 1, which makes three strips without
             // overlap.
             CIntStrips other = WithLength(4);
             other.AddValue(1, 0, 4);
             other.AddValue(2, 1, 2);
             a.InsertArray(other, 2);
         },
         "1[2,3)#0 2[3,5)#1 1[5,6)#2"},
    };
    for (const Case& c : cases)
    {
        // Each case starts from eight characters and no strips, so its numbers count from 0.
        CIntStrips a = WithLength(8);
        c.edits(a);
        EXPECT_EQ(Describe(a), c.strips) << c.name;
    }
}

TEST(StripArray, ValueInForceIsTheLaterBeginningThenTheNewer)
{
    CIntStrips a = WithLength(10);
    a.AddValue(1, 0, 10);
    a.AddValue(2, 4, 6);
    // Character 3 has only value 1. At 4 both strips apply, and value 2 wins because its strip
    // begins later.
    EXPECT_EQ(a.GetValueAt(3), 1);
    EXPECT_EQ(a.GetValueAt(4), 2);
    a.AddValue(3, 4, 6); // the same extent as 2, newer
    EXPECT_EQ(a.GetValueAt(9), 3);
    // Strips of one extent are kept side by side, so when the newer goes, the older comes into
    // force again.
    a.RemoveValue(3);
    EXPECT_EQ(a.GetValueAt(9), 2);
}

TEST(StripArray, FindAnyValue)
{
    // 1 over [1,8), 2 over [1,4), 3 over [6,9): of strips beginning together, the shortest that
    // still reaches past the position; backward, the earliest of those ending together.
    CIntStrips a = WithLength(10);
    // The last argument is a count and not an end: seven characters from 1 make [1,8).
    a.AddValue(1, 1, 7);
    a.AddValue(2, 1, 3);
    a.AddValue(3, 6, 3);
    // Forward from 8 only [6,9) still reaches on, and its begin is cut to the position, giving
    // [8,9). Backward from 7 the same strip is the last to begin earlier, and its end is cut,
    // giving [6,7).
    struct Case
    {
        bool forward;
        int position;
        bool found;
        int begin, end;
    } cases[] = {
        {true, 0, true, 1, 4},  {true, 2, true, 2, 4},   {true, 4, true, 4, 8},   {true, 8, true, 8, 9},
        {true, 9, false, 0, 0}, {true, 10, false, 0, 0}, {false, 1, false, 0, 0}, {false, 3, true, 1, 3},
        {false, 7, true, 6, 7}, {false, 10, true, 6, 9},
    };
    for (const Case& c : cases)
    {
        int b = -1, e = -1;
        bool found = c.forward ? a.FindAnyValue(c.position, b, e) : a.FindAnyValueBackward(c.position, b, e);
        EXPECT_EQ(found, c.found) << (c.forward ? "forward " : "backward ") << c.position;
        // Bounds are compared only for hits; the zeros in the rows without a hit are never looked
        // at.
        if (found && c.found)
        {
            EXPECT_EQ(std::make_pair(b, e), std::make_pair(c.begin, c.end))
                << (c.forward ? "forward " : "backward ") << c.position;
        }
    }
}

TEST(StripArray, RangeChecksRaiseInternalErrorAndChangeNothing)
{
    CIntStrips a = WithLength(5);
    a.AddValue(1, 1, 2);
    int b, e;
    // The two directions differ at their limits: forward from the end of the text is a plain miss,
    // while backward from 0 is an error.
    EXPECT_FALSE(a.FindValue(1, 5, b, e));
    EXPECT_THROW(a.FindValueBackward(1, 0, b, e), Korv::CInternalError);
    EXPECT_THROW(a.FindAnyValueBackward(0, b, e), Korv::CInternalError);
    EXPECT_THROW(a.GetValueAt(5), Korv::CInternalError);
    // Text may be opened at the length itself but not past it, so 6 is the first position refused
    // here.
    EXPECT_THROW(a.Insert(6, 1), Korv::CInternalError);
    // Begin 4 is valid by itself; the range fails because 4 + 2 passes the length of 5.
    EXPECT_THROW(a.Delete(4, 2), Korv::CInternalError);
    EXPECT_THROW(a.AddValue(1, 4, 2), Korv::CInternalError);
    EXPECT_THROW(a.SetValue(1, -1, 2), Korv::CInternalError);
    EXPECT_THROW(a.ClearRange(2, 2), Korv::CInternalError);
    EXPECT_THROW(a.AddValue(0, 2, 0), Korv::CInternalError); // clearing an empty range
    EXPECT_THROW(a.GetStrip(1, b, e), Korv::CInternalError);
    EXPECT_THROW(a.AppendStrip(1, 3, 2), Korv::CInternalError);
    // The strip still has its extent and its number after all the refused calls.
    EXPECT_EQ(Describe(a), "1[1,3)#0");
}

TEST(StripArray, ArchiveFormAndRoundTrip)
{
    CIntStrips a = WithLength(6);
    a.AddValue(7, 0, 4);
    a.AddValue(9, 2, 1);
    // Each number takes four bytes, low byte first: 8 bytes for length and count and 12 per strip,
    // 32 in all here.
    std::string bytes = StoreBytes([&](Korv::CArchive& ar) { a.Serialize(ar); });
    // length, count, then begin, end, value per strip; order numbers are not stored.
    EXPECT_EQ(Hex(bytes), "06 00 00 00 02 00 00 00 00 00 00 00 04 00 00 00 07 00 00 00 "
                          "02 00 00 00 03 00 00 00 09 00 00 00");

    CIntStrips back;
    // The second argument is the owner's length, which has to match the stored one; a mismatch is
    // a damaged archive.
    LoadBytes(bytes, [&](Korv::CArchive& ar) { back.Serialize(ar, 6); });
    // Loaded strips are numbered by their place in the list, whatever numbers they had when
    // stored.
    EXPECT_EQ(Describe(back), "7[0,4)#0 9[2,3)#1");
    back.AddValue(5, 5, 1); // numbering goes on after the loaded strips
    EXPECT_EQ(back.GetStripRecord(2).Order, 2);

    // String values go through the same form. The strip covers characters 0 and 1, so character 2
    // has no value.
    CStripArray<CUnicodeString> links;
    links.Insert(0, 3);
    links.SetValue(u"http://a", 0, 2);
    CStripArray<CUnicodeString> linksBack;
    LoadBytes(StoreBytes([&](Korv::CArchive& ar) { links.Serialize(ar); }),
              [&](Korv::CArchive& ar) { linksBack.Serialize(ar); });
    EXPECT_EQ(linksBack.GetValueAt(1), u"http://a");
    EXPECT_EQ(linksBack.GetValueAt(2), u"");
}

TEST(StripArray, ObjectValuesAreStoredOncePerArchive)
{
    Korv::CPtr<Korv::IObject> link = MakeTestObject(42);
    CStripArray<Korv::CPtr<Korv::IObject>> a;
    a.Insert(0, 9);
    // One object is the value of two strips, [0,2) and [5,7), with a different object between
    // them.
    a.AddValue(link, 0, 2);
    a.AddValue(MakeTestObject(7), 3, 1);
    a.AddValue(link, 5, 2);
    std::string bytes = StoreBytes(
        [&](Korv::CArchive& ar)
        {
            // The collection is not passed to Serialize; it only has to be alive around the call.
            // Storing object values without one raises an internal error, as the end of this test
            // shows, and loading here has one as well.
            CRepeatObjectCollection collection;
            a.Serialize(ar);
        });
    CStripArray<Korv::CPtr<Korv::IObject>> back;
    LoadBytes(bytes,
              [&](Korv::CArchive& ar)
              {
                  CRepeatObjectCollection collection;
                  back.Serialize(ar, 9);
              });
    ASSERT_EQ(back.GetStripCount(), 3);
    EXPECT_EQ(TestObjectNumber(back.GetValueAt(0)), 42);
    EXPECT_EQ(TestObjectNumber(back.GetValueAt(3)), 7);
    // The pointers are compared, not the numbers: after loading, both strips must share one object
    // again and not hold two equal copies.
    EXPECT_EQ(back.GetValueAt(0).Get(), back.GetValueAt(6).Get());
    // Character 4 lies between the strips [3,4) and [5,7), so it has the null pointer.
    EXPECT_TRUE(back.GetValueAt(4).IsNull());

    Korv::CMemoryFile file;
    Korv::CArchive ar(&file, Korv::CArchive::store);
    EXPECT_THROW(a.Serialize(ar), Korv::CInternalError); // no repeat-object operation
}

TEST(StripArray, DamagedArchivesRaiseBadArchive)
{
    // Writes the archive form by hand, so it can hold strips that the array's own edits refuse. A
    // negative count argument means the true size of the list, which is why the row with a
    // negative stored count is given as raw bytes.
    auto strips = [](int length, std::vector<std::array<int, 3>> list, int count = -1)
    {
        std::string bytes = StoreBytes(
            [&](Korv::CArchive& ar)
            {
                ar << std::int32_t(length)
                   << std::int32_t(count >= 0 ? count : static_cast<int>(list.size()));
                for (const auto& s : list)
                    ar << std::int32_t(s[0]) << std::int32_t(s[1]) << std::int32_t(s[2]);
            });
        return bytes;
    };
    struct Case
    {
        const char* name;
        std::string bytes;
        // In one row the owner's length of 5 contradicts the stored 4; the other rows pass -1 and
        // have their damage in the bytes.
        int ownerLength;
    } cases[] = {
        {"negative length", strips(-1, {}), -1},
        {"length other than the owner's", strips(4, {}), 5},
        {"negative count", Bytes({4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), -1},
        {"count beyond the bytes left", strips(4, {{0, 1, 5}}, 1000), -1},
        {"strip before the start", strips(4, {{-1, 2, 5}}), -1},
        {"empty strip", strips(4, {{2, 2, 5}}), -1},
        {"reversed strip", strips(4, {{3, 1, 5}}), -1},
        {"strip past the end", strips(4, {{1, 5, 5}}), -1},
        {"begins out of order", strips(4, {{2, 3, 5}, {1, 3, 6}}), -1},
        {"longer after shorter at one begin", strips(4, {{1, 2, 5}, {1, 3, 6}}), -1},
    };
    for (const Case& c : cases)
    {
        CIntStrips a;
        ExpectBadArchive(
            c.bytes, [&](Korv::CArchive& ar) { a.Serialize(ar, c.ownerLength); }, c.name);
        // A load that fails may leave strips behind, but those must still lie within the array's
        // length, or later reads could run past the text.
        for (int i = 0; i < a.GetStripCount(); ++i)
            EXPECT_LE(a.GetStripRecord(i).End, a.GetLength()) << c.name;
    }

    CStripArray<CUnicodeString> links;
    links.Insert(0, 5);
    // The strips [0,3) and [2,5) overlap and their strings differ in length, so the cuts below
    // fall inside numbers as well as inside strings.
    links.AddValue(u"x", 0, 3);
    links.AddValue(u"yz", 2, 3);
    std::string whole = StoreBytes([&](Korv::CArchive& ar) { links.Serialize(ar); });
    // Starts with no bytes at all and ends one byte short of the whole, so each prefix has to be
    // refused, including one that lacks only the last byte.
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        CStripArray<CUnicodeString> back;
        ExpectBadArchive(
            whole.substr(0, cut), [&](Korv::CArchive& ar) { back.Serialize(ar, 5); },
            "cut at " + std::to_string(cut));
    }
}

namespace
{
// Counts the tree nodes that the range walks enter.
int visitedNodes = 0;
// Given to the array as its second template argument, this keeps what the base offers for the
// value type and supplies the counting.
struct CCountingTraits : CStripValueTraits<std::int32_t>
{
    static void CountVisit() { ++visitedNodes; }
};
} // namespace

// A paragraph of many runs asks for the strips at one place once per run it writes or reads; each
// such walk must cost the depth of the tree, not a pass over every strip.
TEST(StripArray, RangeWalksVisitALogarithmicShareOfTheStrips)
{
    constexpr int strips = 20000;
    CStripArray<std::int32_t, CCountingTraits> a;
    a.Insert(0, 2 * strips);
    // Neighbouring strips must differ in value: adding a value next to a strip of the same value
    // joins them, and the count checked below would not be reached.
    for (int i = 0; i < strips; ++i)
        a.AddValue(1 + i % 2, 2 * i, 2); // touching strips of alternating values, as runs are
    ASSERT_EQ(a.GetStripCount(), strips);
    constexpr int probes = 200;
    // Reset after the array is built, so that only nodes entered by the walks count.
    visitedNodes = 0;
    int met = 0;
    for (int k = 0; k < probes; ++k)
    {
        // The multiplier scatters the probes over the text: k = 5 gives 39595 and k = 6 wraps to
        // 7516. The largest result is 39997, so at + 2 stays below the length of 40000.
        const int at = (k * 7919) % (2 * strips - 2);
        const auto count = [&](const auto&) {
            ++met;
            // Returning false lets each walk run to its natural end; stopping early would make it
            // look cheaper than it is.
            return false;
        };
        a.VisitCovering(at, count);
        a.VisitOverlapping(at, at + 2, count);
        a.VisitSpanning(at, at + 1, count);
        a.VisitTouching(at, at + 1, count);
    }
    // The strips cover the text without gaps, so each of the 800 walks meets at least one. Without
    // this lower bound, walks that found nothing would pass the cost check.
    EXPECT_GE(met, 4 * probes);
    // A pass over every strip would enter 4 * probes * strips nodes; the walks descend a tree of
    // depth about 2 log2(strips), about 30 here.
    EXPECT_LT(visitedNodes, 4 * probes * 200) << "nodes entered by " << 4 * probes << " walks";
}

// The length lives in the word that later points to the strips, and moves between the two.
TEST(StripArray, LengthOutlivesTheStrips)
{
    static_assert(sizeof(CIntStrips) == sizeof(void*), "an array without strips is one word");
    // The archive form shows length and strip count together, so a row ending in four zero bytes
    // proves that no strip is left.
    auto stored = [](CIntStrips& a) { return Hex(StoreBytes([&](Korv::CArchive& ar) { a.Serialize(ar); })); };
    struct CCase
    {
        const char* name;
        std::function<void(CIntStrips&)> edit;
        int length;
        const char* bytes;
    };
    const std::vector<CCase> cases = {
        {"strips added and cleared",
         [](CIntStrips& a)
         {
             a.AddValue(7, 1, 2);
             a.ClearValues();
         },
         6, "06 00 00 00 00 00 00 00"},
        {"cleared, then text opened",
         [](CIntStrips& a)
         {
             a.AddValue(7, 1, 2);
             a.ClearValues();
             // Position 6 is the end of the text, so this also shows that the length is usable
             // right after the strips are gone.
             a.Insert(6, 2);
         },
         8, "08 00 00 00 00 00 00 00"},
        {"the strip deleted with its text",
         [](CIntStrips& a)
         {
             a.AddValue(7, 1, 2);
             // The deleted characters are exactly the strip's own, [1,3), so the strip goes with
             // them and the length falls from 6 to 4.
             a.Delete(1, 2);
         },
         4, "04 00 00 00 00 00 00 00"},
        {"moved away", [](CIntStrips& a)
         {
             a.AddValue(7, 1, 2);
             // The source is read again after the move: it must keep its length of 6 and have no
             // strips. That is more than the valid but unspecified state the standard library
             // promises for its own types.
             CIntStrips taken(std::move(a));
             EXPECT_EQ(Describe(taken), "7[1,3)#0");
         },
         6, "06 00 00 00 00 00 00 00"},
        {"copied", [](CIntStrips& a)
         {
             a.AddValue(7, 1, 2);
             // The copy has strips of its own, so clearing the source leaves both its strip and
             // its length as they were.
             CIntStrips copy(a);
             a.ClearValues();
             EXPECT_EQ(Describe(copy), "7[1,3)#0");
             EXPECT_EQ(copy.GetLength(), 6);
         },
         6, "06 00 00 00 00 00 00 00"},
    };
    for (const CCase& c : cases)
    {
        CIntStrips a = WithLength(6);
        c.edit(a);
        EXPECT_EQ(a.GetLength(), c.length) << c.name;
        EXPECT_EQ(stored(a), c.bytes) << c.name;
    }

    // Clearing starts the numbering again.
    CIntStrips a = WithLength(6);
    a.AddValue(7, 1, 2);
    a.ClearValues();
    a.AddValue(3, 0, 1);
    // The cleared strip had number 0, so a counter that ran on would give 1 here.
    EXPECT_EQ(a.GetStripRecord(0).Order, 0);
}
