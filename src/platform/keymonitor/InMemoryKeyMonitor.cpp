#include "platform/keymonitor/InMemoryKeyMonitor.h"

#include "platform/keyboard/VirtualKeyMapping.h"

#include <utility>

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
    report(RawInputEvent::Kind::keyPress, [&](RawInputEvent &event) {
        event.keyCode = keyCode;
        event.text = text;
        event.isRepeat = !m_down.insert(keyCode).second;
        event.inOwnWindow = inOwnWindow;
        event.focusWindow = m_focusWindow;
    });
}

void InMemoryKeyMonitor::release(quint32 keyCode)
{
    report(RawInputEvent::Kind::keyRelease, [&](RawInputEvent &event) {
        event.keyCode = keyCode;
        m_down.erase(keyCode);
    });
}

void InMemoryKeyMonitor::click(int button)
{
    report(RawInputEvent::Kind::buttonPress, [&](RawInputEvent &event) { event.button = button; });
}

void InMemoryKeyMonitor::report(RawInputEvent::Kind kind,
                                const std::function<void(RawInputEvent &)> &fill)
{
    if (!m_running)
        return;
    RawInputEvent event;
    event.kind = kind;
    // The modifiers held when the event happened, before it changes the key state.
    event.modifiers = currentModifierFlags();
    event.time = m_clock.monotonicSeconds();
    fill(event);
    if (m_eventsOnTheirWay)
        m_onTheirWay.push_back(std::move(event));
    else
        hand(event);
}

void InMemoryKeyMonitor::hand(const RawInputEvent &event)
{
    if (m_handler)
        m_handler(event);
}

void InMemoryKeyMonitor::catchUp()
{
    for (const RawInputEvent &event : std::exchange(m_onTheirWay, {}))
        hand(event);
}

void InMemoryKeyMonitor::setEventsOnTheirWay(bool onTheirWay)
{
    m_eventsOnTheirWay = onTheirWay;
    if (!onTheirWay)
        catchUp();
}

} // namespace pellora
