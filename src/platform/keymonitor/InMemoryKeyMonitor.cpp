#include "platform/keymonitor/InMemoryKeyMonitor.h"

#include "platform/keyboard/VirtualKeyMapping.h"

namespace pellora {

InMemoryKeyMonitor::InMemoryKeyMonitor(const Clock &clock)
    : m_clock(clock)
{
}

bool InMemoryKeyMonitor::start()
{
    ++m_starts;
    m_running = m_startable;
    return m_running;
}

void InMemoryKeyMonitor::stop()
{
    m_running = false;
    m_down.clear();
}

EventFlags InMemoryKeyMonitor::currentModifierFlags()
{
    EventFlags flags = 0;
    for (const quint32 key : m_down)
        flags |= eventFlagForModifierKey(key);
    return flags;
}

void InMemoryKeyMonitor::press(quint32 keyCode, const QString &text, bool inOwnWindow)
{
    if (!m_running)
        return;
    RawInputEvent event;
    event.keyCode = keyCode;
    event.text = text;
    event.modifiers = currentModifierFlags();
    event.isRepeat = !m_down.insert(keyCode).second;
    event.inOwnWindow = inOwnWindow;
    report(std::move(event));
}

void InMemoryKeyMonitor::release(quint32 keyCode)
{
    if (!m_running)
        return;
    RawInputEvent event;
    event.kind = RawInputEvent::Kind::keyRelease;
    event.keyCode = keyCode;
    event.modifiers = currentModifierFlags();
    m_down.erase(keyCode);
    report(std::move(event));
}

void InMemoryKeyMonitor::click(int button)
{
    if (!m_running)
        return;
    RawInputEvent event;
    event.kind = RawInputEvent::Kind::buttonPress;
    event.button = button;
    event.modifiers = currentModifierFlags();
    report(std::move(event));
}

void InMemoryKeyMonitor::report(RawInputEvent event)
{
    event.time = m_clock.monotonicSeconds();
    if (m_handler)
        m_handler(event);
}

} // namespace pellora
