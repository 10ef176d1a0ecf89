/*
 * Checks that interning a name gives one lasting entry: equal text leads to the same address, and
 * text that differs in one letter or its case leads to another. The tests compare addresses and
 * not just contents, since a returned reference must stay valid while further names are added,
 * from one thread or several. The table is shared by all callers, so a test compares its size
 * before and after a call and not with a fixed number.
 */
#include "engine/attributenametable.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Text::CAttributeNameTable;

TEST(AttributeNameTable, OneEntryPerExactName)
{
    const Korv::CUnicodeString& first = CAttributeNameTable::Intern(u"ZVK.Test.Name");
    size_t size = CAttributeNameTable::GetSize();
    // A separate string object with the same text, so the match cannot rest on the caller's
    // storage.
    const Korv::CUnicodeString& again = CAttributeNameTable::Intern(Korv::CUnicodeString(u"ZVK.Test.Name"));
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(CAttributeNameTable::GetSize(), size);

    const Korv::CUnicodeString& upper = CAttributeNameTable::Intern(u"ZVK.TEST.NAME");
    EXPECT_NE(&upper, &first);
    EXPECT_EQ(upper, u"ZVK.TEST.NAME");

    const Korv::CUnicodeString& empty = CAttributeNameTable::Intern(u"");
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(&CAttributeNameTable::Intern(u""), &empty);
}

TEST(AttributeNameTable, NamesOfOneLengthDifferingInOnePlaceAreDistinct)
{
    // Met one after the other, so that each is compared with the others recently entered.
    const char16_t* const names[] = {u"ZVK.Test.Xa", u"ZVK.Test.Xb", u"ZVK.Test.Ya", u"AVK.Test.Xa", u"ZVK.Test.Xa"};
    std::vector<const Korv::CUnicodeString*> entries;
    for (const char16_t* name : names)
        entries.push_back(&CAttributeNameTable::Intern(name));
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(*entries[i], names[i]) << i;
    EXPECT_NE(entries[0], entries[1]);
    EXPECT_NE(entries[0], entries[2]);
    EXPECT_NE(entries[0], entries[3]);
    EXPECT_EQ(entries[0], entries[4]);
}

TEST(AttributeNameTable, ThreadsInterningAtOnceShareEntries)
{
    constexpr int threads = 8, names = 200;
    std::vector<std::vector<const Korv::CUnicodeString*>> seen(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [t, &seen]
            {
                // Each thread appends to its own inner vector and the outer one keeps its size, so
                // no lock is needed.
                for (int i = 0; i < names; ++i)
                    seen[t].push_back(&CAttributeNameTable::Intern(Korv::UnicodeStr(i) + u".threaded"));
            });
    for (std::thread& w : workers)
        w.join();
    for (int t = 1; t < threads; ++t)
        EXPECT_EQ(seen[t], seen[0]);
    // Entries stay where they are while the table grows.
    EXPECT_EQ(*seen[0][0], u"0.threaded");
}
