// The network activity monitor: surfaces by raw value, and reports from any thread.
#include "services/PelloraNetworkActivityMonitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace pellora {
namespace {

TEST(PelloraNetworkSurfaceTest, MadeFromItsCaseNameOnly)
{
    EXPECT_EQ(networkSurfaceFromRawValue(u"analytics"), PelloraNetworkSurface::analytics);
    EXPECT_EQ(networkSurfaceFromRawValue(u"updateCheck"), PelloraNetworkSurface::updateCheck);
    EXPECT_EQ(networkSurfaceFromRawValue(u"privateCloudSync"),
              PelloraNetworkSurface::privateCloudSync);
    EXPECT_EQ(networkSurfaceFromRawValue(u"update_action"), std::nullopt);
    EXPECT_EQ(networkSurfaceFromRawValue(u"UpdateCheck"), std::nullopt);
    EXPECT_EQ(rawValue(PelloraNetworkSurface::privateCloudSync), "privateCloudSync");
}

TEST(PelloraNetworkActivityMonitorTest, WithoutAnObserverAReportDoesNothing)
{
    PelloraNetworkActivityMonitor monitor;
    monitor.reportNetworkActivity(PelloraNetworkSurface::updateCheck);
    std::vector<PelloraNetworkSurface> seen;
    monitor.setObserver([&](PelloraNetworkSurface surface) { seen.push_back(surface); });
    monitor.reportNetworkActivity(PelloraNetworkSurface::updateCheck);
    monitor.setObserver({});
    monitor.reportNetworkActivity(PelloraNetworkSurface::analytics);
    EXPECT_EQ(seen, std::vector<PelloraNetworkSurface>{PelloraNetworkSurface::updateCheck});
    EXPECT_EQ(&PelloraNetworkActivityMonitor::shared(), &PelloraNetworkActivityMonitor::shared());
}

TEST(PelloraNetworkActivityMonitorTest, TheObserverRunsOutsideTheLock)
{
    // An observer that reports or replaces itself would deadlock inside the lock.
    PelloraNetworkActivityMonitor monitor;
    int calls = 0;
    monitor.setObserver([&](PelloraNetworkSurface surface) {
        if (++calls == 1)
            monitor.reportNetworkActivity(surface);
        monitor.setObserver({});
    });
    monitor.reportNetworkActivity(PelloraNetworkSurface::privateCloudSync);
    EXPECT_EQ(calls, 2);
}

TEST(PelloraNetworkActivityMonitorTest, ReportsFromManyThreadsAllReachTheObserver)
{
    PelloraNetworkActivityMonitor monitor;
    std::atomic<int> calls = 0;
    monitor.setObserver([&](PelloraNetworkSurface) { ++calls; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&monitor] {
            for (int i = 0; i < 1000; ++i)
                monitor.reportNetworkActivity(PelloraNetworkSurface::privateCloudSync);
        });
    }
    // Replacing the observer while reports run must be safe too.
    for (int i = 0; i < 100; ++i)
        monitor.setObserver([&](PelloraNetworkSurface) { ++calls; });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(calls.load(), 4000);
}

} // namespace
} // namespace pellora
