#pragma once

#include "platform/hotkeys/HotKeyCenter.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace pellora {

// Hot keys without a desktop, for tests: registrations are kept in a table a test can read,
// combinations can be marked as held by another application, releases can be made to fail,
// and press() stands in for the user pressing keys. Follows the X11 backend's rules: one
// registration per combination, presses dispatched by id, repeats marked.
class InMemoryHotKeyCenter final : public HotKeyCenter {
public:
    struct Entry {
        HotKeyId id = 0;
        quint32 keyCode = 0;
        quint32 modifiers = 0;
        bool operator==(const Entry &) const = default;
    };

    // Registrations of the combination fail with `status` (serverRefused: another
    // application holds it).
    void holdElsewhere(quint32 keyCode, quint32 modifiers, Status status = serverRefused);
    void releaseElsewhere(quint32 keyCode, quint32 modifiers);
    // The next release of `ref` fails with `status` and leaves the registration in place.
    void failReleaseOf(HotKeyRef ref, Status status);

    // The user presses the combination: the handler receives the id registered for it, if
    // any. Returns whether a registration took the press.
    bool press(quint32 keyCode, quint32 modifiers, bool isRepeat = false);

    // The registrations in force, in registration order.
    std::vector<Entry> registrations() const;
    bool isRegistered(quint32 keyCode, quint32 modifiers) const;
    int registrationAttempts() const { return m_attempts; }

    void setPressHandler(PressHandler handler) override { m_handler = std::move(handler); }
    Registration registerHotKey(HotKeyId id, quint32 keyCode, quint32 modifiers) override;
    Status unregisterHotKey(HotKeyRef ref) override;
    void unregisterAll() override { m_registered.clear(); }

private:
    PressHandler m_handler;
    std::map<HotKeyRef, Entry> m_registered;
    std::map<std::pair<quint32, quint32>, Status> m_heldElsewhere;
    std::map<HotKeyRef, Status> m_releaseFailures;
    HotKeyRef m_nextRef = 1;
    int m_attempts = 0;
};

} // namespace pellora
