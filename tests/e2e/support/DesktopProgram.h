#pragma once

#include "e2e/support/AccessibleApplication.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace pellora::e2e {

// Switches the session's accessibility bus on (org.a11y.Status IsEnabled), as a desktop with a
// screen reader, or whose user asked for it, has it; back off when it goes. Toolkits look at
// the switch when they start: programs started before it serve nothing there. The other
// switch, ScreenReaderEnabled, says that a screen reader runs.
class AccessibilityBusSwitch {
public:
    explicit AccessibilityBusSwitch(QString name = QStringLiteral("IsEnabled"));
    ~AccessibilityBusSwitch();
    AccessibilityBusSwitch(const AccessibilityBusSwitch &) = delete;
    AccessibilityBusSwitch &operator=(const AccessibilityBusSwitch &) = delete;

    bool isOn() const { return m_on; }

private:
    QString m_name;
    bool m_on = false;
};

// A real desktop program (an editor, a word processor, a browser) in a window of its own,
// watched over the accessibility bus: the text of its focused field is what the user sees.
class DesktopProgram {
public:
    // The window's title matches `windowTitle` (a regular expression, as xdotool takes it).
    DesktopProgram(QString program, QStringList arguments, QString windowTitle,
                   QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
    ~DesktopProgram();
    DesktopProgram(const DesktopProgram &) = delete;
    DesktopProgram &operator=(const DesktopProgram &) = delete;

    // Starts it and waits until its window is in front and a field has the focus on the
    // accessibility bus.
    ::testing::AssertionResult start(double timeoutSeconds = 120);
    // Brings its window to the front and waits until its field has the focus again.
    ::testing::AssertionResult bringToFront();
    // Waits until the focused field's role is `role` (after Tab, say).
    ::testing::AssertionResult waitForFocusedRole(const QString &role, double timeoutSeconds = 10);
    // The text of the field that has the focus; none when none can be read.
    std::optional<QString> focusedText();
    // The field that has the focus, found by walking the program's elements; none when none
    // has.
    std::optional<AccessibleRef> focusedField();
    // The text of a field found before: one question, where finding the field walks many.
    std::optional<QString> textOf(const AccessibleRef &field);
    // The text of the showing field with this role and accessible name, focused or not; none
    // when there is no such field or its text cannot be read.
    std::optional<QString> textOfField(const QString &role, const QString &name);
    // Waits until the focused field's text is exactly `text`.
    ::testing::AssertionResult waitForText(const QString &text, double timeoutSeconds = 15);
    // The program's window's process (which may not be the one started: a launcher's).
    qint64 windowProcessId() const { return m_windowProcess; }

private:
    QString m_windowTitle;
    QProcess m_process;
    QString m_window;
    qint64 m_windowProcess = 0;
    std::unique_ptr<AccessibleApplication> m_accessible;
};

} // namespace pellora::e2e
