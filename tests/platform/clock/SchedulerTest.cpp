#include "platform/clock/ManualClock.h"
#include "platform/clock/Scheduler.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>
#include <string>

namespace pellora {

TEST(ManualClockTest, RunsDueTasksInTimeOrderAndMovesBothClocks)
{
    ManualClock clock(Date::fromSecondsSinceReferenceDate(100), 5);
    std::string order;
    std::vector<double> seenAt;
    clock.schedule(0.3, [&] { order += "c"; });
    clock.schedule(0.1, [&] {
        order += "a";
        seenAt.push_back(clock.monotonicSeconds());
        // A task scheduled from a task still runs when it falls inside the same advance.
        clock.schedule(0.1, [&] { order += "b"; });
    });
    clock.schedule(0.3, [&] { order += "d"; }); // same due time: scheduling order

    clock.advance(0.25);
    EXPECT_EQ(order, "ab");
    ASSERT_EQ(seenAt.size(), 1u);
    EXPECT_DOUBLE_EQ(seenAt[0], 5.1);
    EXPECT_DOUBLE_EQ(clock.monotonicSeconds(), 5.25);
    EXPECT_DOUBLE_EQ(clock.now().secondsSinceReferenceDate, 100.25);

    clock.advance(1);
    EXPECT_EQ(order, "abcd");
    EXPECT_EQ(clock.pendingTaskCount(), 0u);
}

TEST(ManualClockTest, CancelledTasksNeverRun)
{
    ManualClock clock;
    bool ran = false;
    const auto id = clock.schedule(1, [&] { ran = true; });
    clock.cancel(id);
    clock.cancel(9999);
    clock.advance(2);
    EXPECT_FALSE(ran);
}

TEST(QtSchedulerTest, RunsOnTheEventLoopAndHonoursCancel)
{
    QtScheduler scheduler;
    int ran = 0;
    bool cancelledRan = false;
    scheduler.schedule(0.01, [&] { ++ran; });
    const auto id = scheduler.schedule(0.01, [&] { cancelledRan = true; });
    scheduler.cancel(id);
    EXPECT_TRUE(test::processEventsUntil([&] { return ran == 1; }));
    test::processEventsUntil([] { return false; }, 0.05);
    EXPECT_FALSE(cancelledRan);
    EXPECT_EQ(ran, 1);
}

} // namespace pellora
