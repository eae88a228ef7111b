#pragma once

#include "platform/clock/Clock.h"
#include "platform/clock/Scheduler.h"

#include <functional>
#include <map>
#include <utility>

namespace pellora {

// A clock and scheduler that move only when a test says so: advance() runs every task that
// falls due, in time order (ties in the order scheduled), including tasks those tasks schedule.
class ManualClock final : public Clock, public Scheduler {
public:
    explicit ManualClock(Date start = Date::fromSecondsSinceReferenceDate(800000000.0),
                         double monotonicStart = 1000.0);

    Date now() const override { return m_now; }
    double monotonicSeconds() const override { return m_monotonic; }

    TaskId schedule(double delaySeconds, std::function<void()> task) override;
    void cancel(TaskId id) override;

    // Moves both clocks forward and runs what falls due on the way.
    void advance(double seconds);
    // Sets the wall clock alone (a user changing the system time); runs nothing.
    void setNow(Date date) { m_now = date; }
    // Runs the tasks that are already due without moving the clocks.
    void runDueTasks() { advance(0); }
    std::size_t pendingTaskCount() const { return m_tasks.size(); }

private:
    Date m_now;
    double m_monotonic;
    TaskId m_nextId = 1;
    // Keyed by (due time, id), so equal due times run in scheduling order.
    std::map<std::pair<double, TaskId>, std::function<void()>> m_tasks;
};

} // namespace pellora
