#include "platform/keyboard/PostedKeyEventLedger.h"

#include <algorithm>

namespace pellora {

PostedKeyEventLedger::PostedKeyEventLedger(const Clock &clock, double lifetimeSeconds)
    : m_clock(clock)
    , m_lifetime(lifetimeSeconds)
{
}

void PostedKeyEventLedger::announce(quint32 serverKeyCode, bool press)
{
    forgetExpired();
    m_entries.push_back({serverKeyCode, press, m_clock.monotonicSeconds()});
}

bool PostedKeyEventLedger::consume(quint32 serverKeyCode, bool press)
{
    forgetExpired();
    const auto found = std::ranges::find_if(m_entries, [&](const Entry &entry) {
        return entry.keyCode == serverKeyCode && entry.press == press;
    });
    if (found == m_entries.end())
        return false;
    m_entries.erase(found);
    return true;
}

void PostedKeyEventLedger::forgetExpired()
{
    const double now = m_clock.monotonicSeconds();
    while (!m_entries.empty() && now - m_entries.front().announcedAt > m_lifetime)
        m_entries.pop_front();
}

} // namespace pellora
