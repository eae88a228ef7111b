#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

namespace pellora {

// Global hot keys: key combinations that reach Pellora whichever application has the focus.
// Each registration names a key by its virtual key code and its modifiers by the hot-key bits
// of stored shortcuts (HotKeyModifier), under a numeric id that every press of it reports.
// Several registrations may share an id (a key with and without an extra modifier). Presses
// are handed to the press handler on the main thread. Main thread only.
class HotKeyCenter {
public:
    using HotKeyId = quint32;
    // One registration, for unregisterHotKey().
    using HotKeyRef = quint64;

    // The outcome of a registration or a release. 0 is success; the rest are error numbers the
    // user's message shows. Positive numbers are the X server's error codes (10, BadAccess:
    // another application holds the combination); negative ones are found before the server
    // is asked.
    using Status = int;
    static constexpr Status noError = 0;
    static constexpr Status serverRefused = 10;       // BadAccess
    static constexpr Status noServer = -1;            // no X server can be reached
    static constexpr Status keyNotInLayout = -2;      // the current layout has no such key
    static constexpr Status alreadyRegistered = -3;   // this combination is registered already
    static constexpr Status unknownRegistration = -4; // release of a reference not registered

    struct Registration {
        Status status = noError;
        // Set exactly when the status is noError.
        std::optional<HotKeyRef> ref;
    };

    // A press of a registered combination. X11 repeats a held key: a press that repeats the
    // one before it, with no release in between, is marked so that callers can drop it where
    // their keys must not repeat.
    struct Press {
        HotKeyId id = 0;
        bool isRepeat = false;
        bool operator==(const Press &) const = default;
    };
    using PressHandler = std::function<void(const Press &)>;

    virtual ~HotKeyCenter() = default;

    virtual void setPressHandler(PressHandler handler) = 0;
    virtual Registration registerHotKey(HotKeyId id, quint32 keyCode, quint32 modifiers) = 0;
    virtual Status unregisterHotKey(HotKeyRef ref) = 0;
    // Releases every registration (at quit, and when the connection must start afresh).
    virtual void unregisterAll() = 0;
};

} // namespace pellora
