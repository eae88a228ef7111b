#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>

class QTimer;

namespace pellora {

// Runs work later on the thread that owns the scheduler, without blocking it. What would
// otherwise be a sleeping loop becomes a chain of scheduled steps.
class Scheduler {
public:
    using TaskId = std::uint64_t;

    virtual ~Scheduler() = default;
    // Runs task once, delaySeconds (on the monotonic clock) from now. Returns an id for cancel().
    virtual TaskId schedule(double delaySeconds, std::function<void()> task) = 0;
    // Forgets a task that has not run yet; unknown or finished ids are ignored.
    virtual void cancel(TaskId id) = 0;
};

// The application's scheduler: single-shot timers on the Qt event loop of its thread.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    TaskId schedule(double delaySeconds, std::function<void()> task) override;
    void cancel(TaskId id) override;

private:
    QObject m_context;
    TaskId m_nextId = 1;
    std::map<TaskId, QPointer<QTimer>> m_timers;
};

} // namespace pellora
