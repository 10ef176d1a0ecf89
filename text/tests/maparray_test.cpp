/*
 * Tests CMapArray, which keeps strips of values per attribute name over one common length. The
 * random test makes each edit on a map and on a simple model and compares the two after each step;
 * the other tests use small maps with results worked out by hand. They cover unknown names, names
 * left without values, pasting, copying, moving and archives, damaged ones included. Storing and
 * loading need a live CRepeatObjectCollection, which Serialize finds without being handed it, so
 * the tests declare one around those calls.
 */
#include "tools/maparray.h"

#include "containertesthelpers.h"
#include "engine/attributenametable.h"
#include "engine/repeatobjectcollection.h"
#include "stripmodel.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

using namespace Text;
using namespace ContainerTests;
using Korv::CUnicodeString;

namespace
{
using CIntMap = CMapArray<std::int32_t>;

// Per attribute name, a per-character model of its strips.
struct CMapModel
{
    // Kept apart from the strips because a map has a length before it has a name. An edit that
    // changes it must change the models of all names by the same amount.
    int length = 0;
    std::map<std::string, CStripModel> names;

    // Creates the model on first use, at the current length and without values. The call itself
    // makes the name exist, so it belongs only where the map would create the name as well.
    CStripModel& Name(const std::string& name)
    {
        auto it = names.find(name);
        if (it == names.end())
            it = names.emplace(name, CStripModel(length)).first;
        return it->second;
    }
};

CUnicodeString U(const std::string& s)
{
    return CUnicodeString::FromAscii(s);
}

std::set<std::string> NamesOf(const CIntMap& map)
{
    Korv::CArray<CUnicodeString> names;
    map.GetNames(names);
    std::set<std::string> out;
    for (const CUnicodeString& n : names)
        out.insert(n.ToUtf8());
    // A name listed twice would vanish in the set, so the sizes are compared before the duplicate
    // is forgotten.
    EXPECT_EQ(out.size(), static_cast<size_t>(names.GetSize())) << "a name listed twice";
    return out;
}

// One random edit of the map array, mirrored in the model.
std::string RandomMapEdit(std::mt19937& rng, CIntMap& map, CMapModel& model, bool paste)
{
    // Gives 0 to bound - 1, and 0 without drawing a number when the bound is not positive. The
    // output of mt19937 is fixed by the standard, so a seed gives the same edits everywhere; the
    // standard distributions do not promise that.
    auto pick = [&](int bound)
    { return bound <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(bound)); };
    static const char* names[] = {"ZVK.Text.a", "ZVK.Text.b", "ZVK.Text.c"};
    const std::string name = names[pick(3)];
    const int length = map.GetLength();
    // One draw in eight gives 0, the empty value of an integer map. The others give 1 to 3, few
    // enough that neighbouring strips often hold equal values.
    const int value = pick(8) == 0 ? 0 : 1 + pick(3);
    const int begin = pick(length + 1);
    // The range stays within the length and may be empty. With length 10 and begin 7 the bound is
    // 4, so count is 0 to 3.
    const int count = pick(std::min(length - begin, 8) + 1);
    // Above 40 characters just cases 0 and 1 are drawn; they take out up to 8 characters and put
    // in at most 4, so the length tends back down. Without paste the bound is 7, which leaves out
    // cases 7 and 8 and ends the recursion after one level.
    switch (pick(length > 40 ? 2 : (paste ? 9 : 7)))
    {
    case 0:
        map.Delete(begin, count);
        for (auto& [n, m] : model.names)
            m.Delete(begin, count);
        model.length -= count;
        return "Delete";
    case 1:
    case 2:
    {
        int opened = pick(5);
        map.Replace(begin, begin + count, opened);
        // The edit applies to all names, whichever name was drawn, since they share one length.
        for (auto& [n, m] : model.names)
        {
            m.Delete(begin, count);
            m.Insert(begin, opened);
        }
        model.length += opened - count;
        return "Replace";
    }
    case 3:
    case 4:
        map.AddValue(U(name), value, begin, count);
        // An empty range must not create the name. A value of 0 over a range that is not empty
        // does create it, in the map as in the model.
        if (count > 0)
            model.Name(name).AddValue(value, begin, count);
        return "AddValue";
    case 5:
    case 6:
        map.SetValue(U(name), value, begin, count);
        if (count > 0)
            model.Name(name).SetValue(value, begin, count);
        return "SetValue";
    case 7:
    {
        CIntMap other;
        CMapModel otherModel;
        // The pasted map starts with 1 to 6 characters and gets up to three edits, which may
        // delete them all again, so pasting an empty map occurs here too.
        other.Replace(0, 0, 1 + pick(6));
        otherModel.length = other.GetLength();
        for (int n = pick(4); n > 0; --n)
            RandomMapEdit(rng, other, otherModel, false);
        EXPECT_EQ(map.InsertArray(other, begin), other.GetLength());
        // Names new to the map get their models first, at the length before the paste, so the loop
        // below can treat old and new names alike. This has to come before model.length grows.
        for (const auto& [n, m] : otherModel.names)
            model.Name(n);
        for (auto& [n, m] : model.names)
        {
            // A name the pasted map lacks still gets an empty stretch of the pasted length;
            // otherwise its strips would be shorter than the map.
            if (const auto* pasted = other.FindStrips(U(n)))
                m.InsertArray(*pasted, begin);
            else
                m.Insert(begin, other.GetLength());
        }
        model.length += other.GetLength();
        return "InsertArray";
    }
    default:
        // Reached with case 8 alone. Clearing the values keeps the names, so the models are kept
        // as well and just emptied.
        if (pick(4) == 0)
        {
            map.ClearValues();
            for (auto& [n, m] : model.names)
                m.ClearValues();
            return "ClearValues";
        }
        // Removing an unknown name raises an internal error, so the map is asked only when the
        // model has the name.
        if (model.names.count(name))
        {
            map.RemoveName(U(name));
            model.names.erase(name);
        }
        return "RemoveName";
    }
}
} // namespace

TEST(MapArray, AgreesWithPerNameModels)
{
    for (unsigned seed : {21u, 22u})
    {
        std::mt19937 rng(seed);
        CIntMap map;
        CMapModel model;
        for (int step = 0; step < 1500; ++step)
        {
            // The edit runs before the trace is set up because the trace includes the name of the
            // operation.
            std::string op = RandomMapEdit(rng, map, model, true);
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + op);
            ASSERT_EQ(map.GetLength(), model.length);
            std::set<std::string> expected;
            for (const auto& [n, m] : model.names)
                expected.insert(n);
            ASSERT_EQ(NamesOf(map), expected);
            const int at = static_cast<int>(rng() % static_cast<unsigned>(model.length + 1));
            // The next change of the map is the nearest one among its names, or the length when
            // there are no names or none of them changes after the position.
            int next = model.length;
            for (const auto& [n, m] : model.names)
            {
                // The names were just found equal, so FindStrips gives a pointer that can be
                // followed. The wrapper is needed because a fatal failure inside the helper would
                // end only the helper.
                ASSERT_NO_FATAL_FAILURE(ExpectSameStrips(*map.FindStrips(U(n)), m)) << n;
                next = std::min(next, NextChange(m, at));
            }
            ASSERT_EQ(map.GetNextChange(at), next);
        }
    }
}

TEST(MapArray, ReadsOfAnUnknownNameGiveTheEmptyValueAndCreateNothing)
{
    CIntMap data;
    CMapArray<CUnicodeString> strings;
    CMapArray<Korv::CPtr<Korv::IObject>> objects;
    data.Replace(0, 0, 4);
    strings.Replace(0, 0, 4);
    objects.Replace(0, 0, 4);
    int b, e;
    EXPECT_EQ(data.GetValueAt(u"ZVK.Text.none", 2), 0);
    EXPECT_EQ(strings.GetValueAt(u"ZVK.Text.none", 2), u"");
    EXPECT_TRUE(objects.GetValueAt(u"ZVK.Text.none", 2).IsNull());
    EXPECT_FALSE(data.FindValue(u"ZVK.Text.none", 1, 0, b, e));
    // A backward search may start at the length, 4 here, as it looks at what lies before; at 0
    // nothing does, and that is an error below.
    EXPECT_FALSE(data.FindValueBackward(u"ZVK.Text.none", 1, 4, b, e));
    EXPECT_FALSE(data.FindAnyValue(u"ZVK.Text.none", 0, b, e));
    data.AddValue(u"ZVK.Text.none", 1, 2, 0); // nothing to add
    EXPECT_EQ(data.GetNameCount() + strings.GetNameCount() + objects.GetNameCount(), 0);
    // Positions are checked even when the name is unknown: 4 is the length, one past the last
    // character.
    EXPECT_THROW(data.GetValueAt(u"ZVK.Text.none", 4), Korv::CInternalError);
    EXPECT_THROW(data.FindValueBackward(u"ZVK.Text.none", 1, 0, b, e), Korv::CInternalError);
}

TEST(MapArray, NamesStayWhenTheirValuesGo)
{
    CIntMap map;
    map.Replace(0, 0, 6);
    map.SetValue(u"ZVK.Text.a", 5, 2, 2);
    // Takes out characters 1 to 4 and with them the whole strip at 2 and 3. Two characters remain,
    // and the name stays with no strips.
    map.Delete(1, 4);
    EXPECT_EQ(map.GetNameCount(), 1);
    EXPECT_EQ(map.FindStrips(u"ZVK.Text.a")->GetStripCount(), 0);
    map.Replace(1, 1, 3);
    // The name without strips still followed the insertion: 2 + 3 = 5.
    EXPECT_EQ(map.FindStrips(u"ZVK.Text.a")->GetLength(), 5);
    map.RemoveName(u"ZVK.Text.a");
    EXPECT_EQ(map.GetNameCount(), 0);
    EXPECT_THROW(map.RemoveName(u"ZVK.Text.a"), Korv::CInternalError);
}

TEST(MapArray, PasteOfAnEmptyArrayChangesNothing)
{
    CIntMap map, empty;
    map.Replace(0, 0, 3);
    map.AddValue(u"ZVK.Text.a", 1, 0, 3);
    EXPECT_EQ(map.InsertArray(empty, 3), 0);
    EXPECT_EQ(map.GetLength(), 3);
    EXPECT_EQ(map.FindStrips(u"ZVK.Text.a")->GetLength(), 3);
    // The position is checked although there is nothing to paste: 3 is the end of the map, 4 lies
    // beyond it.
    EXPECT_THROW(map.InsertArray(empty, 4), Korv::CInternalError);
    EXPECT_THROW(map.Replace(2, 4, 1), Korv::CInternalError);
}

namespace
{
CIntMap SampleMap()
{
    CIntMap map;
    map.Replace(0, 0, 6);
    map.AddValue(u"ZVK.Text.a", 7, 0, 3);
    // Overlaps the strip above at character 2. The name ends up with two strips, a count the
    // archive test below relies on.
    map.AddValue(u"ZVK.Text.a", 8, 2, 2);
    map.SetValue(u"ZVK.Text.b", 9, 4, 2);
    return map;
}

// Looks names up in the second map, so their order may differ; the equal counts rule out extra
// names there. A failed ASSERT leaves this function but not the calling test.
void ExpectSameMaps(const CIntMap& a, const CIntMap& b)
{
    ASSERT_EQ(a.GetLength(), b.GetLength());
    ASSERT_EQ(a.GetNameCount(), b.GetNameCount());
    for (int i = 0; i < a.GetNameCount(); ++i)
    {
        const auto* other = b.FindStrips(a.GetName(i));
        ASSERT_TRUE(other) << a.GetName(i).ToUtf8();
        const auto& mine = a.GetStripsAt(i);
        ASSERT_EQ(mine.GetStripCount(), other->GetStripCount());
        for (int s = 0; s < mine.GetStripCount(); ++s)
        {
            int b1, e1, b2, e2;
            EXPECT_EQ(mine.GetStrip(s, b1, e1), other->GetStrip(s, b2, e2));
            EXPECT_EQ(std::make_pair(b1, e1), std::make_pair(b2, e2));
        }
    }
}
} // namespace

TEST(MapArray, ArchiveWritesEachNameOncePerOperation)
{
    CIntMap first = SampleMap();
    CIntMap second = SampleMap();
    second.RemoveName(u"ZVK.Text.b");
    std::string bytes = StoreBytes(
        [&](Korv::CArchive& ar)
        {
            // One collection spans both calls. With one for each, the second array would have to
            // write the name again.
            CRepeatObjectCollection collection;
            first.Serialize(ar);
            second.Serialize(ar);
        });
    // The second array names "ZVK.Text.a" by its index alone: length, count, name 0, strips.
    const std::string tail = Bytes({6, 0, 0, 0, 1, 0, 0, 0, 0x00, 6, 0, 0, 0, 2, 0, 0, 0});
    // The tail is 17 bytes: four for each of the four integers and one for the name index. The two
    // strips after it take the other 24 of the 41.
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 41, tail.size())), Hex(tail));

    CIntMap firstBack, secondBack;
    LoadBytes(bytes,
              [&](Korv::CArchive& ar)
              {
                  CRepeatObjectCollection collection;
                  // Here the caller states the length it expects; the next call takes the length
                  // from the archive.
                  firstBack.Serialize(ar, 6);
                  secondBack.Serialize(ar);
              });
    ExpectSameMaps(firstBack, first);
    ExpectSameMaps(secondBack, second);
    EXPECT_EQ(&CAttributeNameTable::Intern(firstBack.GetName(0)),
              &CAttributeNameTable::Intern(u"ZVK.Text.a"));

    Korv::CMemoryFile file;
    Korv::CArchive ar(&file, Korv::CArchive::store);
    EXPECT_THROW(first.Serialize(ar), Korv::CInternalError); // no repeat-object operation
}

TEST(MapArray, ObjectValuesAreSharedAcrossNames)
{
    Korv::CPtr<Korv::IObject> mark = MakeTestObject(5);
    CMapArray<Korv::CPtr<Korv::IObject>> map;
    map.Replace(0, 0, 4);
    map.AddValue(u"ZVK.Text.x", mark, 0, 2);
    map.AddValue(u"ZVK.Text.y", mark, 1, 3);
    CMapArray<Korv::CPtr<Korv::IObject>> back;
    LoadBytes(StoreBytes(
                  [&](Korv::CArchive& ar)
                  {
                      CRepeatObjectCollection collection;
                      map.Serialize(ar);
                  }),
              [&](Korv::CArchive& ar)
              {
                  CRepeatObjectCollection collection;
                  back.Serialize(ar);
              });
    EXPECT_EQ(TestObjectNumber(back.GetValueAt(u"ZVK.Text.x", 0)), 5);
    // Sharing survives the archive: both names lead to one object, not to two equal ones. The
    // strips are 0 to 1 for the first name and 1 to 3 for the second.
    EXPECT_EQ(back.GetValueAt(u"ZVK.Text.x", 0).Get(), back.GetValueAt(u"ZVK.Text.y", 3).Get());
    EXPECT_TRUE(back.GetValueAt(u"ZVK.Text.x", 2).IsNull());
}

TEST(MapArray, DamagedArchivesRaiseBadArchive)
{
    // Builds a map archive by hand: length, count, then per name a name reference and strips.
    auto archive =
        [](int length, int count, std::function<void(Korv::CArchive&, CRepeatObjectCollection&)> body)
    {
        return StoreBytes(
            [&](Korv::CArchive& ar)
            {
                CRepeatObjectCollection collection;
                ar << std::int32_t(length) << std::int32_t(count);
                body(ar, collection);
            });
    };
    auto strips = [](Korv::CArchive& ar, int length) { ar << std::int32_t(length) << std::int32_t(0); };
    struct Case
    {
        const char* name;
        std::string bytes;
        // The length the caller expects, or -1 in the cases that are about something else.
        int ownerLength;
    } cases[] = {
        {"negative length", archive(-3, 0, [](auto&, auto&) {}), -1},
        {"length other than the owner's", archive(3, 0, [](auto&, auto&) {}), 4},
        {"negative name count", archive(3, -1, [](auto&, auto&) {}), -1},
        {"name count beyond the bytes left",
         archive(3, 50000,
                 [&](auto& ar, auto& c)
                 {
                     c.WriteName(ar, u"ZVK.Text.a");
                     strips(ar, 3);
                 }),
         -1},
        {"strips of another length",
         archive(3, 1,
                 [&](auto& ar, auto& c)
                 {
                     c.WriteName(ar, u"ZVK.Text.a");
                     strips(ar, 4);
                 }),
         -1},
        {"a name twice",
         archive(3, 2,
                 [&](auto& ar, auto& c)
                 {
                     c.WriteName(ar, u"ZVK.Text.a");
                     strips(ar, 3);
                     c.WriteName(ar, u"ZVK.Text.a");
                     strips(ar, 3);
                 }),
         -1},
        {"a name index that skips one",
         archive(3, 1,
                 [&](auto& ar, auto&)
                 {
                     // The first name of an operation has index 0, as the byte test above shows,
                     // so 3 skips ahead.
                     ar.WriteSmallValue(3);
                     ar << Korv::CString("ZVK.Text.a");
                     strips(ar, 3);
                 }),
         -1},
    };
    for (const Case& c : cases)
    {
        CIntMap map;
        ExpectBadArchive(
            c.bytes,
            [&](Korv::CArchive& ar)
            {
                CRepeatObjectCollection collection;
                map.Serialize(ar, c.ownerLength);
            },
            c.name);
        // A failed load may leave some names behind, but their strips must still be as long as the
        // map.
        for (int i = 0; i < map.GetNameCount(); ++i)
            EXPECT_EQ(map.GetStripsAt(i).GetLength(), map.GetLength()) << c.name;
    }

    CIntMap sample = SampleMap();
    std::string whole = StoreBytes(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection collection;
            sample.Serialize(ar);
        });
    // Tries each proper prefix, from no bytes at all to all but the last one. The complete archive
    // is left out, as it loads.
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        CIntMap back;
        ExpectBadArchive(
            whole.substr(0, cut),
            [&](Korv::CArchive& ar)
            {
                CRepeatObjectCollection collection;
                back.Serialize(ar, 6);
            },
            "cut at " + std::to_string(cut));
    }
}

// The length lives in the word that later points to the names, and moves between the two.
TEST(MapArray, LengthOutlivesTheNames)
{
    static_assert(sizeof(CIntMap) == sizeof(void*), "a map without names is one word");
    CIntMap map;
    map.Replace(0, 0, 5);
    const CIntMap nameless(map);
    EXPECT_EQ(nameless.GetLength(), 5);

    map.AddValue(u"ZVK.Text.a", 7, 1, 2);
    const CIntMap named(map);
    EXPECT_EQ(named.GetLength(), 5);
    EXPECT_EQ(named.GetValueAt(u"ZVK.Text.a", 2), 7);

    CIntMap taken(std::move(map));
    EXPECT_EQ(taken.GetLength(), 5);
    EXPECT_EQ(map.GetLength(), 5); // what was moved away is nameless but as long
    EXPECT_EQ(map.GetNameCount(), 0);
    // The map that was moved from can still be edited: one more character at its end makes 6.
    map.Replace(5, 5, 1);
    EXPECT_EQ(map.GetLength(), 6);

    CIntMap pasted;
    EXPECT_EQ(pasted.InsertArray(nameless, 0), 5);
    EXPECT_EQ(pasted.GetNameCount(), 0);
    EXPECT_EQ(pasted.InsertArray(named, 2), 5);
    EXPECT_EQ(pasted.GetLength(), 10);
    // The value at character 2 of the pasted map now stands at 2 + 2 = 4.
    EXPECT_EQ(pasted.GetValueAt(u"ZVK.Text.a", 4), 7);

    taken.Reset();
    EXPECT_EQ(taken.GetLength(), 0);
    EXPECT_EQ(taken.GetNameCount(), 0);
}
