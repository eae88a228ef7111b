#include "platform/clock/ManualClock.h"

#include <algorithm>

namespace pellora {

ManualClock::ManualClock(Date start, double monotonicStart)
    : m_now(start)
    , m_monotonic(monotonicStart)
{
}

Scheduler::TaskId ManualClock::schedule(double delaySeconds, std::function<void()> task)
{
    const TaskId id = m_nextId++;
    m_tasks.emplace(std::make_pair(m_monotonic + std::max(0.0, delaySeconds), id), std::move(task));
    return id;
}

void ManualClock::cancel(TaskId id)
{
    std::erase_if(m_tasks, [id](const auto &entry) { return entry.first.second == id; });
}

void ManualClock::advance(double seconds)
{
    const double target = m_monotonic + std::max(0.0, seconds);
    while (!m_tasks.empty() && m_tasks.begin()->first.first <= target) {
        auto next = m_tasks.extract(m_tasks.begin());
        const double step = next.key().first - m_monotonic;
        m_now = m_now.adding(step);
        m_monotonic = next.key().first;
        next.mapped()();
    }
    m_now = m_now.adding(target - m_monotonic);
    m_monotonic = target;
}

} // namespace pellora
