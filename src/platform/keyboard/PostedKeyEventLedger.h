#pragma once

#include "platform/clock/Clock.h"

#include <QtGlobal>
#include <deque>

namespace pellora {

// The key events this process is about to post through XTEST, announced by the poster just
// before it sends each one. A raw key monitor sees posted events come back from the server
// like typed ones, and other XTEST clients (xdotool) post through the same device, so the
// device alone cannot tell ours apart: the monitor consumes the announcement that matches an
// event and drops exactly that event. An announcement that no event claims within its lifetime
// is forgotten, so a user's later press of the same key is never taken for ours.
// Holds server key codes and directions only, never what they type. Main thread only.
class PostedKeyEventLedger {
public:
    static constexpr double defaultLifetimeSeconds = 2.0;

    explicit PostedKeyEventLedger(const Clock &clock,
                                  double lifetimeSeconds = defaultLifetimeSeconds);

    void announce(quint32 serverKeyCode, bool press);
    // True when an unexpired announcement of this key and direction is waiting; the oldest one
    // is then used up.
    bool consume(quint32 serverKeyCode, bool press);
    std::size_t pendingCount() const { return m_entries.size(); }

private:
    struct Entry {
        quint32 keyCode;
        bool press;
        double announcedAt;
    };
    void forgetExpired();

    const Clock &m_clock;
    double m_lifetime;
    std::deque<Entry> m_entries;
};

} // namespace pellora
