#pragma once

#include "platform/defaults/DefaultsValue.h"
#include "storage/StoredManifest.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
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

    // Writes one stored setting before the app starts.
    bool setSetting(const QString &key, const DefaultsValue &value);

    // Starts the app and waits until it owns its bus name (its history is open by then).
    bool start(double timeoutSeconds = 20);
    // SIGKILL, as a crash or a power cut would end it, and waits for the process to end.
    void kill();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // The manifest on disk; none when it is missing or does not decode.
    std::optional<StoredManifest> manifestOnDisk() const;

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_process;
};

// Runs xdotool on the display (empty: the session's own) and returns its output, trimmed.
QString xdotoolOutput(const QStringList &arguments, const QString &display = {});

// True when the bus name is owned (the app is up and answering).
bool pelloraOwnsItsBusName();
// True when a mapped window is named exactly "Pellora" (the picker); empty display: the
// session's own.
bool pickerIsShown(const QString &display = {});
// True when the picker is shown and has the keyboard focus, so typed keys reach it.
bool pickerHasTheKeyboard(const QString &display = {});

} // namespace pellora::e2e
