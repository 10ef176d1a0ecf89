#include "manualevent.h"

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

using namespace std::chrono_literals;

namespace
{
TEST(ManualEvent, NamedEventsAreCreatedOnce)
{
    CManualEvent first, second;
    EXPECT_TRUE(first.Create(u"{275C23E2-3747-11D0-9FEA-00AA003F8646}"));
    errno = 0;
    EXPECT_FALSE(second.Create(u"{275C23E2-3747-11D0-9FEA-00AA003F8646}"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(second.IsOpen());
    // Once nobody holds it, the name is free again.
    first.Close();
    EXPECT_TRUE(second.Create(u"{275C23E2-3747-11D0-9FEA-00AA003F8646}"));
}

TEST(ManualEvent, OpenFindsOnlyLiveEvents)
{
    CManualEvent event;
    errno = 0;
    EXPECT_FALSE(event.Open(u"no such event"));
    EXPECT_EQ(errno, ENOENT);
    {
        CManualEvent creator;
        ASSERT_TRUE(creator.Create(u"stop"));
        ASSERT_TRUE(event.Open(u"stop"));
        EXPECT_EQ(event.GetName().ToUtf8(), "stop");
        EXPECT_FALSE(event.IsSet());
        creator.Set();
        EXPECT_TRUE(event.IsSet());
    }
    // The opener keeps the event alive after its creator went.
    CManualEvent late;
    EXPECT_TRUE(late.Open(u"stop"));
    EXPECT_TRUE(late.IsSet());
}

TEST(ManualEvent, WakesAWaitingThread)
{
    CManualEvent stop;
    ASSERT_TRUE(stop.Create(u"watchdog stop"));
    bool sawIt = false;
    std::thread watchdog(
        [&]
        {
            CManualEvent mine;
            ASSERT_TRUE(mine.Open(u"watchdog stop"));
            sawIt = mine.Wait(10s);
        });
    std::this_thread::sleep_for(10ms);
    stop.Set();
    watchdog.join();
    EXPECT_TRUE(sawIt);
    EXPECT_TRUE(stop.Wait(0ms)); // stays set
}

TEST(ManualEvent, TimeoutsAtTheEndsOfTheRange)
{
    CManualEvent stop;
    ASSERT_TRUE(stop.Create(nullptr));
    EXPECT_FALSE(stop.Wait(std::chrono::milliseconds::min()));
    EXPECT_FALSE(stop.Wait(-1ms));
    bool sawIt = false;
    // The longest timeout stands for "until it is set".
    std::thread waiter([&] { sawIt = stop.Wait(std::chrono::milliseconds::max()); });
    std::this_thread::sleep_for(10ms);
    stop.Set();
    waiter.join();
    EXPECT_TRUE(sawIt);
    EXPECT_TRUE(stop.Wait(std::chrono::milliseconds::min()));
    EXPECT_TRUE(stop.Wait(std::chrono::milliseconds::max()));
}

TEST(ManualEvent, UnnamedAndMisuse)
{
    CManualEvent a, b;
    EXPECT_TRUE(a.Create(nullptr));
    EXPECT_TRUE(b.Create(u""));
    EXPECT_FALSE(a.Wait(1ms));
    EXPECT_THROW(a.Create(nullptr), Korv::CInternalError);
    EXPECT_THROW(a.Open(u"x"), Korv::CInternalError);

    CManualEvent none;
    EXPECT_THROW(none.Set(), Korv::CInternalError);
    EXPECT_THROW(none.Open(nullptr), Korv::CInternalError);
    EXPECT_NO_THROW(none.Close());
    EXPECT_FALSE(none.IsOpen());
}
} // namespace
