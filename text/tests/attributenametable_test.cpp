#include "engine/attributenametable.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Text::CAttributeNameTable;

TEST(AttributeNameTable, OneEntryPerExactName)
{
    const Korv::CUnicodeString& first = CAttributeNameTable::Intern(u"ZVK.Test.Name");
    size_t size = CAttributeNameTable::GetSize();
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

TEST(AttributeNameTable, ThreadsInterningAtOnceShareEntries)
{
    constexpr int threads = 8, names = 200;
    std::vector<std::vector<const Korv::CUnicodeString*>> seen(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [t, &seen]
            {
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
