#include "app/NavigationRepeat.h"

namespace pellora {

NavigationRepeat::NavigationRepeat(Scheduler &scheduler, KeyState &keys)
    : m_scheduler(scheduler)
    , m_keys(keys)
{
}

NavigationRepeat::~NavigationRepeat()
{
    cancel();
}

void NavigationRepeat::start(quint32 keyCode, Condition stillWanted, Step step)
{
    cancel();
    m_stillWanted = std::move(stillWanted);
    m_step = std::move(step);
    m_pending = m_scheduler.schedule(m_keys.keyRepeatTiming().delay,
                                     [this, keyCode] { stepIfStillHeld(keyCode); });
}

void NavigationRepeat::cancel()
{
    if (m_pending)
        m_scheduler.cancel(*m_pending);
    m_pending.reset();
}

void NavigationRepeat::stepIfStillHeld(quint32 keyCode)
{
    m_pending.reset();
    if (!m_stillWanted() || !m_keys.isKeyDown(keyCode))
        return;
    m_step();
    if (m_pending)
        return; // the step started another repeat
    m_pending = m_scheduler.schedule(m_keys.keyRepeatTiming().interval,
                                     [this, keyCode] { stepIfStillHeld(keyCode); });
}

} // namespace pellora
