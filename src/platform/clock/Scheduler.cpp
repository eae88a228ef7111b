#include "platform/clock/Scheduler.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace pellora {

QtScheduler::QtScheduler() = default;
QtScheduler::~QtScheduler() = default; // m_context deletes the pending timers

Scheduler::TaskId QtScheduler::schedule(double delaySeconds, std::function<void()> task)
{
    const TaskId id = m_nextId++;
    auto *timer = new QTimer(&m_context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    const double milliseconds = std::ceil(std::max(0.0, delaySeconds) * 1000.0);
    timer->setInterval(static_cast<int>(std::min(milliseconds, 2147483647.0)));
    QObject::connect(timer, &QTimer::timeout, &m_context, [this, id, timer, task = std::move(task)] {
        m_timers.erase(id);
        timer->deleteLater();
        task();
    });
    m_timers.emplace(id, timer);
    timer->start();
    return id;
}

void QtScheduler::cancel(TaskId id)
{
    const auto found = m_timers.find(id);
    if (found == m_timers.end())
        return;
    if (QTimer *timer = found->second) {
        timer->stop();
        timer->deleteLater();
    }
    m_timers.erase(found);
}

} // namespace pellora
