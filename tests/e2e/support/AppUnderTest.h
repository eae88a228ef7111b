#pragma once

#include "platform/defaults/DefaultsValue.h"
#include "storage/StoredManifest.h"

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace pellora::e2e {

// The real pellora binary with a home of its own (settings and history in a fresh temporary
// folder), past the first run so capture is on. Started and stopped as a user's session
// would; every wait ends on something observable (the bus name, a file), never on a sleep.
class AppUnderTest {
public:
    AppUnderTest();
    ~AppUnderTest();

    bool isValid() const { return m_home.isValid(); }
    const QProcessEnvironment &environment() const { return m_environment; }
    QString historyFolder() const;
    QString manifestPath() const { return historyFolder() + QStringLiteral("/History.json"); }

    // Writes one stored setting before the app starts (none: removes it).
    bool setSetting(const QString &key, const std::optional<DefaultsValue> &value);
    // The text the app has stored under the key; none when nothing is stored there.
    std::optional<QString> storedText(const QString &key) const;
    std::optional<std::int64_t> storedInteger(const QString &key) const;

    // Starts the app and waits until it is up: its name owned and its automation service
    // answering (its history is open and its poll running by then).
    bool start(double timeoutSeconds = 20);
    // Starts the app and returns at once, before it has begun anything.
    bool launch();
    // Waits until the application's own main() runs: the process has been handed from the
    // command to the application, which has taken the command's name (its first lines).
    bool waitUntilMainRuns(double timeoutSeconds = 10) const;
    // Waits until the command has handed the process to the application, whose file is then
    // being loaded: its main() has not yet run its first lines (until it does, the process
    // shows the application file's name).
    bool waitUntilHandedOver(double timeoutSeconds = 10) const;
    // Another start of the program with this environment, run to its end (or given up after
    // timeoutSeconds): whether it ended, its exit status and what it wrote to standard error.
    struct OtherStart {
        bool ended = false;
        int exitCode = -1;
        QString errors;
    };
    OtherStart runAnotherCopy(const QProcessEnvironment &environment,
                              double timeoutSeconds = 30) const;
    // Sends the running app a signal (SIGTERM, SIGSTOP...).
    bool sendSignal(int signalNumber) const;
    // SIGKILL, as a crash or a power cut would end it, and waits for the process to end; then
    // lets go of any key it held down for a paste.
    void kill();
    // Waits for the app to end by itself, as it does when the user quits it: true when it
    // ended normally and gave up its bus name.
    bool waitForQuit(double timeoutSeconds = 20);
    // How the app ended ("status 0", "signal 11"), or that it still runs.
    QString howItEnded() const;
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    qint64 processId() const { return m_process.processId(); }
    // Puts the app's widgets on the accessibility bus, as a running screen reader would have
    // it, so a test can find and work them there. Before start().
    void showWidgetsOnTheAccessibilityBus();
    // Starts the app through a program that runs it in its own process (nohup). Before start().
    void startThrough(const QString &launcher) { m_launcher = launcher; }
    // Runs the app on another X server (":5"). Before start().
    void useDisplay(const QString &display);
    // Runs the app on another X server and session bus (see PrivateSession). Before start().
    void useSession(const QString &display, const QString &busAddress);

    // `pellora --intent WORDS...`, run as a script would run it; succeeds when it ends with
    // status 0. What it printed goes to `output` when one is given.
    ::testing::AssertionResult runIntent(const QStringList &words, QString *output = nullptr) const;

    // The history saved on disk (the manifest with its journal); none when it is missing or
    // does not decode.
    std::optional<StoredManifest> manifestOnDisk() const;
    // Waits until the manifest on disk holds a clip that `accepts` takes, and returns it.
    std::optional<StoredClip> waitForClip(const std::function<bool(const StoredClip &)> &accepts,
                                          double timeoutSeconds = 20) const;
    // The bytes of the representation's file; none when it cannot be read.
    std::optional<QByteArray> storedBytes(const StoredRepresentation &representation) const;
    // The stored bytes of the clip's first representation of the type; none without one.
    std::optional<QByteArray> storedBytes(const StoredClip &clip, const QString &type) const;
    // Whether the clip is plain text that reads back as exactly `text`.
    bool holdsText(const StoredClip &clip, const QString &text) const;
    // Whether any file under the history folder holds the bytes.
    bool anyHistoryFileContains(const QByteArray &bytes) const;

private:
    // Waits until the process's name has been each of names in turn; false when it ends first.
    bool waitForNames(const QList<QByteArray> &names, double timeoutSeconds) const;
    // The bus the app is on: the session's own unless useSession() gave another.
    QDBusConnection bus() const;

    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QString m_busName;
    QString m_launcher;
};

// Runs xdotool on the display (empty: the session's own) and returns its output, trimmed.
QString xdotoolOutput(const QStringList &arguments, const QString &display = {});

// True when the bus name is owned (an app has claimed it: it may still be starting).
bool pelloraOwnsItsBusName();
bool pelloraOwnsItsBusNameOn(const QDBusConnection &bus);
// True when the app that owns the name has finished starting: its automation service is there.
bool pelloraIsUp();
bool pelloraIsUpOn(const QDBusConnection &bus);
// True when a mapped window is named exactly "Pellora" (the picker); empty display: the
// session's own.
bool pickerIsShown(const QString &display = {});
// True when the picker is shown and has the keyboard focus, so typed keys reach it.
bool pickerHasTheKeyboard(const QString &display = {});
// The name of the window that has the keyboard focus now (a sheet's or an alert's title).
QString nameOfTheFocusedWindow(const QString &display = {});
// Waits until the window named `name` (a sheet's or an alert's title) has the keyboard.
::testing::AssertionResult waitForFocusedWindow(QStringView name);
// Presses the picker shortcut (Super+V) and waits until the picker has the keyboard.
::testing::AssertionResult openPickerWithShortcut();

} // namespace pellora::e2e
