#pragma once

#include "platform/hotkeys/HotKeyCenter.h"

#include <QByteArray>
#include <QObject>
#include <memory>

namespace pellora {

// Hot keys of an X11 session: passive key grabs on the root window, on a connection of their
// own. A registration's key code becomes a keysym (V is V in any layout) and that keysym the
// key the current layout puts it on; its modifiers become Ctrl (Command), Super (Control), Alt
// (Option) and Shift. Each combination is grabbed with every CapsLock and NumLock variant, so
// presses are not missed while either is on. A combination another client holds is refused by
// the server only asynchronously: the registration waits for the answer and fails with the
// server's error code, leaving no partial grab. After a change of the keyboard mapping every
// registration is grabbed again on the keys it now lies on (one whose key the new layout lacks,
// or that another client took meanwhile, stays registered but silent until the next change).
// Presses are read from the connection on the main thread; with detectable auto-repeat a held key's
// repeats are marked.
class X11HotKeyCenter final : public QObject, public HotKeyCenter {
    Q_OBJECT

public:
    // `displayName` empty: the display named by $DISPLAY.
    explicit X11HotKeyCenter(QByteArray displayName = {}, QObject *parent = nullptr);
    // Releases every grab.
    ~X11HotKeyCenter() override;

    // Whether the X server could be reached.
    bool isAvailable() const;
    // Whether the server reports key releases only when a held key is let go (detectable
    // auto-repeat); otherwise repeats are recognised from their release-press pairs.
    bool hasDetectableAutoRepeat() const;

    void setPressHandler(PressHandler handler) override;
    Registration registerHotKey(HotKeyId id, quint32 keyCode, quint32 modifiers) override;
    Status unregisterHotKey(HotKeyRef ref) override;
    void unregisterAll() override;

private:
    struct Connection;
    void processPendingEvents();
    void schedulePendingEvents();

    std::unique_ptr<Connection> m_x;
    PressHandler m_handler;
};

} // namespace pellora
