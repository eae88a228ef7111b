#include "platform/hotkeys/InMemoryHotKeyCenter.h"

#include <algorithm>

namespace pellora {

void InMemoryHotKeyCenter::holdElsewhere(quint32 keyCode, quint32 modifiers, Status status)
{
    m_heldElsewhere[{keyCode, modifiers}] = status;
}

void InMemoryHotKeyCenter::releaseElsewhere(quint32 keyCode, quint32 modifiers)
{
    m_heldElsewhere.erase({keyCode, modifiers});
}

void InMemoryHotKeyCenter::failReleaseOf(HotKeyRef ref, Status status)
{
    m_releaseFailures[ref] = status;
}

bool InMemoryHotKeyCenter::press(quint32 keyCode, quint32 modifiers, bool isRepeat)
{
    for (const auto &[ref, entry] : m_registered) {
        if (entry.keyCode == keyCode && entry.modifiers == modifiers) {
            if (m_handler)
                m_handler(Press{entry.id, isRepeat});
            return true;
        }
    }
    return false;
}

std::vector<InMemoryHotKeyCenter::Entry> InMemoryHotKeyCenter::registrations() const
{
    std::vector<Entry> entries;
    for (const auto &[ref, entry] : m_registered)
        entries.push_back(entry);
    return entries;
}

bool InMemoryHotKeyCenter::isRegistered(quint32 keyCode, quint32 modifiers) const
{
    return std::ranges::any_of(m_registered, [&](const auto &registered) {
        return registered.second.keyCode == keyCode && registered.second.modifiers == modifiers;
    });
}

HotKeyCenter::Registration InMemoryHotKeyCenter::registerHotKey(HotKeyId id, quint32 keyCode,
                                                                quint32 modifiers)
{
    ++m_attempts;
    if (const auto held = m_heldElsewhere.find({keyCode, modifiers}); held != m_heldElsewhere.end())
        return {held->second, std::nullopt};
    if (isRegistered(keyCode, modifiers))
        return {alreadyRegistered, std::nullopt};
    const HotKeyRef ref = m_nextRef++;
    m_registered[ref] = Entry{id, keyCode, modifiers};
    return {noError, ref};
}

HotKeyCenter::Status InMemoryHotKeyCenter::unregisterHotKey(HotKeyRef ref)
{
    if (const auto failure = m_releaseFailures.find(ref); failure != m_releaseFailures.end()) {
        const Status status = failure->second;
        m_releaseFailures.erase(failure);
        return status;
    }
    return m_registered.erase(ref) ? noError : unknownRegistration;
}

} // namespace pellora
