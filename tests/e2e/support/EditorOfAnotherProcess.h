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
    // Another editor beside the first, or a terminal emulator played by one.
    struct Kind {
        // The window's title; empty: "Pellora paste target".
        QString title;
        // The window's class (instance name), as the app tells applications apart: "xterm".
        QString windowClass;
        // How it takes Ctrl+V as a terminal does: "ctrl-shift-v" (Ctrl+Shift+V pastes, Ctrl+V
        // types "^V") or "none" (both type "^V"); empty: as an editor (Ctrl+V pastes).
        QString terminalKeys;
        // How long it waits before it asks for the clipboard after Ctrl+V, taking the keys
        // typed meanwhile first, as some toolkits do; 0: it asks at once.
        int pasteDelayMilliseconds;
        // How long its main thread stops after each key press, so that what it serves on the
        // accessibility bus answers that late; 0: it does not stop.
        int stallMilliseconds;
    };

    explicit EditorOfAnotherProcess(QProcessEnvironment environment, Kind kind = {});
    ~EditorOfAnotherProcess();

    // Starts the editor and waits until it has the keyboard focus.
    bool start(double timeoutSeconds = 20);
    // Waits until the editor holds exactly the text.
    bool waitForText(const QString &text, double timeoutSeconds = 15);
    // Whether the (first) editor is the active window again (after the picker closed).
    static bool hasTheKeyboard();
    // Whether this editor is the active window.
    bool isActive() const;
    // Brings the editor to the front, as a click on it would, and waits until it is.
    bool bringToFront();
    // The text it holds now, as it last reported it.
    QString text();
    qint64 processId() const { return m_process.processId(); }
    // Everything it reported, for failure messages.
    std::string transcript() const { return m_transcript.toStdString(); }

private:
    void readReports();

    QString m_title;
    QProcess m_process;
    QString m_transcript;
    QString m_pending;
    QString m_text;
    bool m_focused = false;
};

} // namespace pellora::e2e
