#pragma once

#include "platform/keyboard/KeyEventPoster.h"
#include "platform/keyboard/KeyLayout.h"
#include "platform/keyboard/KeyState.h"
#include "platform/keyboard/ModifierState.h"
#include "platform/keyboard/TypingHold.h"

#include <QByteArray>
#include <memory>

namespace pellora {

class PostedKeyEventLedger;

// The keyboard of an X11 session: the modifier and key state read from the server's key map,
// the server's repeat timing, the layout's keys, and key events posted through XTEST. It keeps its
// own connection to the server, opened when first needed (and retried while the server cannot be
// reached). Its typing hold is an X11TypingHold on that same connection: the hold stops the
// keyboards and lets the posted keys through as one run, and the keyboard posts them. Main
// thread only.
class X11Keyboard final : public KeyEventPoster,
                          public ModifierState,
                          public KeyState,
                          public KeyLayout,
                          public TypingHold {
public:
    // `displayName` empty: the display named by $DISPLAY.
    explicit X11Keyboard(QByteArray displayName = {});
    ~X11Keyboard() override;
    X11Keyboard(const X11Keyboard &) = delete;
    X11Keyboard &operator=(const X11Keyboard &) = delete;

    // Announces every event before it is posted (none: announces nothing). The ledger must
    // outlive the keyboard.
    void setPostedEventLedger(PostedKeyEventLedger *ledger);

    // Whether the server can be reached and offers XTEST.
    bool isAvailable();

    EventFlags currentModifierFlags() override;
    bool isOrdinaryKeyDown() override;
    bool isKeyDown(quint32 keyCode) override;
    // The server's repeat delay and interval; the defaults without a server.
    KeyRepeatTiming keyRepeatTiming() override;
    bool openEventSource() override;
    void lookAtHeldKeysAgain() override;
    bool canCreateKeyEvents(quint32 key) override;
    void postKeyEvent(quint32 key, EventFlags flags, bool keyDown) override;
    bool releaseModifiers(EventFlags modifiers) override;
    std::optional<quint32> virtualKeyCodeOfKey(quint32 keycode) override;
    void watchTyping() override;
    Outcome hold() override;
    Outcome letPostedKeysThrough() override;
    void beginPostedKeys() override;
    void release() override;
    void setAside(unsigned char keycode, bool down) override;
    bool isHolding() const override;

private:
    struct Connection;
    Connection *connection();

    QByteArray m_displayName;
    std::unique_ptr<Connection> m_connection;
    PostedKeyEventLedger *m_ledger = nullptr;
};

} // namespace pellora
