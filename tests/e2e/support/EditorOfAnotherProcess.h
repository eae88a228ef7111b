#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace pellora::e2e {

// A one-line editor in a process of its own, in front with the keyboard focus: the window a
// user pastes into and types in. Its widgets are on the accessibility bus, so the app can tell
// its ordinary text field from a password field.
class EditorOfAnotherProcess {
public:
    explicit EditorOfAnotherProcess(QProcessEnvironment environment);
    ~EditorOfAnotherProcess();

    // Starts the editor and waits until it has the keyboard focus.
    bool start(double timeoutSeconds = 20);
    // Waits until the editor holds exactly the text.
    bool waitForText(const QString &text, double timeoutSeconds = 15);
    // Whether the editor is the active window again (after the picker closed).
    static bool hasTheKeyboard();
    // Brings the editor to the front, as a click on it would, and waits until it is.
    bool bringToFront();
    // The text it holds now, as it last reported it.
    QString text();
    // Everything it reported, for failure messages.
    std::string transcript() const { return m_transcript.toStdString(); }

private:
    void readReports();

    QProcess m_process;
    QString m_transcript;
    QString m_pending;
    QString m_text;
    bool m_focused = false;
};

} // namespace pellora::e2e
