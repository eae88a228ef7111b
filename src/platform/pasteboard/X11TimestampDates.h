#pragma once

#include "platform/foundation/Date.h"

#include <cstdint>
#include <optional>

namespace pellora {

// Dates for the X server's timestamps. The server stamps each event with its own clock, in
// milliseconds from its start (wrapping after 49.7 days), in the order it made the events: two
// clipboard changes a few milliseconds apart keep that order and spacing whenever their events
// are read. The dates run from an anchor, a stamp and the wall-clock time it was observed at,
// and each date comes after the one before it, even for equal stamps. The anchor is taken anew
// from an event that would otherwise be dated after it was observed (the first one was read
// late) or long before (the wall clock was set, or the machine slept).
class X11TimestampDates {
public:
    // Events come in the server's order: each with its stamp and when it was read.
    Date dateOf(unsigned long serverTime, Date observedAt);

private:
    struct Anchor {
        std::uint32_t serverTime = 0;
        Date date;
    };

    std::optional<Anchor> m_anchor;
    std::optional<Date> m_last;
};

} // namespace pellora
