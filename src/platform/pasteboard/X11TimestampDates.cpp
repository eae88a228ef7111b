#include "platform/pasteboard/X11TimestampDates.h"

namespace pellora {

namespace {

// Longer than any reader is late under load, shorter than a change of the wall clock that
// matters to a user looking at the dates.
constexpr double longestDelaySeconds = 10.0;
// What separates the dates of events the server stamped in the same millisecond: well above a
// date's resolution (about 0.1 microsecond for this century), well below a millisecond.
constexpr double sameStampStepSeconds = 1e-6;

} // namespace

Date X11TimestampDates::dateOf(unsigned long serverTime, Date observedAt)
{
    // The server's time is a 32-bit count: the difference is taken modulo 2^32.
    const auto stamp = std::uint32_t(serverTime);
    std::optional<Date> date;
    if (m_anchor) {
        const auto elapsed = std::int32_t(stamp - m_anchor->serverTime);
        date = m_anchor->date.adding(elapsed / 1000.0);
        if (*date > observedAt || observedAt.secondsSince(*date) > longestDelaySeconds)
            date.reset();
    }
    if (!date) {
        m_anchor = Anchor{stamp, observedAt};
        date = observedAt;
    }
    if (m_last && *date <= *m_last)
        date = m_last->adding(sameStampStepSeconds);
    m_last = date;
    return *date;
}

} // namespace pellora
