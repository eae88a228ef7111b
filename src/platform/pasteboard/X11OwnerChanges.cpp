#include "platform/pasteboard/X11OwnerChanges.h"

namespace pellora {

std::uint64_t X11OwnerChanges::record(Change change)
{
    change.number = ++m_latest;
    m_recent.push_back(change);
    if (m_recent.size() > kept)
        m_recent.pop_front();
    return change.number;
}

std::optional<X11OwnerChanges::Change> X11OwnerChanges::latestChange() const
{
    if (m_recent.empty())
        return std::nullopt;
    return m_recent.back();
}

std::optional<X11OwnerChanges::Change> X11OwnerChanges::change(std::uint64_t number) const
{
    if (m_recent.empty() || number < m_recent.front().number || number > m_latest)
        return std::nullopt;
    return m_recent[number - m_recent.front().number];
}

std::uint64_t X11OwnerChanges::inEffectAt(unsigned long requestSequence) const
{
    for (auto change = m_recent.crbegin(); change != m_recent.crend(); ++change) {
        if (change->eventSerial < requestSequence)
            return change->number;
    }
    // Every change kept came after the request: it was handled under the one before them.
    return m_recent.empty() ? m_latest : m_recent.front().number - 1;
}

std::optional<X11OwnerChanges::Change>
X11OwnerChanges::firstAfter(unsigned long requestSequence) const
{
    for (const Change &change : m_recent) {
        if (change.eventSerial >= requestSequence)
            return change;
    }
    return std::nullopt;
}

std::optional<X11OwnerChanges::Change> X11OwnerChanges::lastOwnerSinceLeft() const
{
    for (auto change = m_recent.crbegin(); change != m_recent.crend(); ++change) {
        if (change->owner != 0)
            return *change;
    }
    return std::nullopt;
}

} // namespace pellora
