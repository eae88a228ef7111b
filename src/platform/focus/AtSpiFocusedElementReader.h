#pragma once

#include "platform/focus/ActiveWindowProcess.h"
#include "platform/focus/FocusedElement.h"
#include "platform/focus/FocusFollower.h"
#include "platform/focus/FocusedElementSearch.h"

#include <QDBusConnection>
#include <QObject>
#include <memory>

class QDBusMessage;

namespace pellora {

// Finds the focused element of the frontmost window's application over AT-SPI, the desktop's
// accessibility bus. The bus address is asked of org.a11y.Bus on the session bus (or given
// directly). An element counts only when its application's process (its bus connection's
// process) is the process of the active window; when there is no active window or its
// application shows no focused element, there is no answer. Focus changes are followed
// through the "focused" state-change events (FocusFollower tells which of them are moves);
// when the latest one does not name an element of that application that still says it is
// focused, its active windows are searched, within a bounded number of elements.
// Every call to the bus is bounded in time, so a hung application cannot freeze the caller.
// The role is AT-SPI's role name, with secureTextFieldRole for a password field; AT-SPI has no
// subrole.
class AtSpiFocusedElementReader final : public QObject, public FocusedElementReader {
    Q_OBJECT

public:
    // Uses the accessibility bus announced on the session bus. The active window must outlive
    // the reader.
    explicit AtSpiFocusedElementReader(ActiveWindowProcess &activeWindow,
                                       int callTimeoutMilliseconds = 250);
    // Uses the accessibility bus at this address (tests, or a bus found another way).
    AtSpiFocusedElementReader(ActiveWindowProcess &activeWindow, QString accessibilityBusAddress,
                              int callTimeoutMilliseconds);
    ~AtSpiFocusedElementReader() override;

    std::optional<FocusedElementAttributes> focusedElement() override;
    // Counts the moves to another field that the "focused" events told of since the bus was
    // first reached.
    quint64 focusMoves() const override { return m_focus.moves(); }

private Q_SLOTS:
    void onStateChanged(const QDBusMessage &message);

private:
    struct Bus;
    bool ensureConnected();

    ActiveWindowProcess &m_activeWindow;
    std::optional<QString> m_busAddress;
    int m_callTimeout;
    std::unique_ptr<Bus> m_bus;
    // Outlives a reconnection, so that the count of moves never goes back.
    FocusFollower m_focus;
};

} // namespace pellora
