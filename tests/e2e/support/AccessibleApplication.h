#pragma once

#include "platform/focus/FocusedElementSearch.h"

#include <QDBusConnection>
#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace pellora::e2e {

// A connection of this name to the session's accessibility bus, whose address the session bus
// tells (starting the bus when nobody has yet); not connected when it cannot be reached.
QDBusConnection connectToAccessibilityBus(const QString &connectionName);

// The widgets of one running application as a screen reader sees them: found over AT-SPI, the
// desktop's accessibility bus, by role name ("push button", "text", "label", "dialog"...) and
// accessible name, and worked the way assistive software works them (a button's action, a
// field's text). What it reads is what the application publishes, so a test can wait on the
// state of a window it cannot look into: a button appearing, a field taking the focus.
// Every call to the bus is bounded in time.
class AccessibleApplication {
public:
    // The application whose process is processId, on the session's accessibility bus.
    explicit AccessibleApplication(qint64 processId);
    ~AccessibleApplication();
    AccessibleApplication(const AccessibleApplication &) = delete;
    AccessibleApplication &operator=(const AccessibleApplication &) = delete;

    // The first showing element with the role and the name, in any of the application's
    // windows, searched depth first; none when there is none now. An empty role takes any.
    std::optional<AccessibleRef> find(const QString &role, const QString &name);
    // The showing element that has the keyboard focus, in any of the application's windows;
    // none when none has it.
    std::optional<AccessibleRef> findFocused();
    // The first showing focused element whose text can be read: the field itself, not a pane
    // around it that a busy program may still mark as focused too.
    std::optional<AccessibleRef> findFocusedText();
    // Waits until such an element shows and returns it.
    std::optional<AccessibleRef> waitFor(const QString &role, const QString &name,
                                         double timeoutSeconds = 20);
    // Waits until no such element shows.
    bool waitUntilGone(const QString &role, const QString &name, double timeoutSeconds = 20);

    bool isShowing(const AccessibleRef &element);
    bool isEnabled(const AccessibleRef &element);
    bool isFocused(const AccessibleRef &element);
    // AT-SPI's name of the element's role ("text", "paragraph", "password text"...).
    QString roleName(const AccessibleRef &element);
    // Waits until the element is enabled (a button whose operation has ended, say).
    bool waitUntilEnabled(const AccessibleRef &element, double timeoutSeconds = 20);

    // The text a text field holds; none when it has no text to read.
    std::optional<QString> text(const AccessibleRef &element);
    // Replaces the field's whole text, as a screen reader's editing does.
    bool setText(const AccessibleRef &element, const QString &text);
    // Starts the element's default action (a button's press) and returns without waiting for it to
    // end: a button that opens a modal dialog answers only once the dialog has closed.
    bool press(const AccessibleRef &element);

    // Every showing element of the application as "role 'name'" lines, indented by depth: what
    // a failure message shows of the windows.
    std::string describeShowingElements();

private:
    bool ensureConnected();
    std::optional<AccessibleRef> findApplication();
    std::optional<AccessibleRef>
    findFirst(const std::function<bool(const AccessibleRef &, int depth)> &visit);
    std::optional<quint64> states(const AccessibleRef &element);
    QString name(const AccessibleRef &element);

    qint64 m_processId;
    QString m_connectionName;
    QDBusConnection m_connection{QString()};
    std::optional<AccessibleRef> m_application;
};

} // namespace pellora::e2e
