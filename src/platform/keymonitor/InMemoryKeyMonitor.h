#pragma once

#include "platform/clock/Clock.h"
#include "platform/keymonitor/KeyMonitor.h"

#include <functional>
#include <set>
#include <vector>

namespace pellora {

// A key monitor that tests drive: press(), release() and click() stand for the user, the key
// state follows them as the X11 monitor's does, and events carry the clock's monotonic time.
// While stopped it reports nothing and keeps no state, like the real one.
class InMemoryKeyMonitor final : public KeyMonitor {
public:
    explicit InMemoryKeyMonitor(const Clock &clock);

    void setStartable(bool startable) { m_startable = startable; }
    // The window that has the keyboard focus, as the next presses report it.
    void setFocusWindow(quint64 window) { m_focusWindow = window; }
    void press(quint32 keyCode, const QString &text = {}, bool inOwnWindow = false);
    void release(quint32 keyCode);
    void click(int button = 1);
    int startCount() const { return m_starts; }

    void setHandler(Handler handler) override { m_handler = std::move(handler); }
    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }
    // Hands over the events held on their way.
    void catchUp() override;
    // While on, events are held as if still on their way from the server: the handler gets
    // them at the next catchUp(), or when this is turned off.
    void setEventsOnTheirWay(bool onTheirWay);
    bool isKeyDown(quint32 keyCode) const override { return m_down.contains(keyCode); }
    EventFlags currentModifierFlags() override;

private:
    void report(RawInputEvent::Kind kind, const std::function<void(RawInputEvent &)> &fill);
    void hand(const RawInputEvent &event);

    const Clock &m_clock;
    Handler m_handler;
    std::set<quint32> m_down;
    bool m_running = false;
    bool m_startable = true;
    int m_starts = 0;
    quint64 m_focusWindow = 0;
    bool m_eventsOnTheirWay = false;
    std::vector<RawInputEvent> m_onTheirWay;
};

} // namespace pellora
