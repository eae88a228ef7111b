#include "e2e/support/AppUnderTest.h"

#include "platform/defaults/JsonFileDefaultsStore.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>

namespace pellora::e2e {

AppUnderTest::AppUnderTest()
{
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                         m_home.filePath(QStringLiteral("config")));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    // A hosted test run is told by this variable; this is the real application.
    m_environment.remove(QStringLiteral("XCTestConfigurationFilePath"));
    m_process.setProcessEnvironment(m_environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    setSetting(QStringLiteral("onboarding.hasCompleted"), DefaultsValue::boolean(true));
}

AppUnderTest::~AppUnderTest()
{
    test::stopProcess(m_process);
}

QString AppUnderTest::historyFolder() const
{
    return m_home.filePath(QStringLiteral("data/Pellora/History"));
}

bool AppUnderTest::setSetting(const QString &key, const DefaultsValue &value)
{
    PosixFileSystem fileSystem;
    auto settings = JsonFileDefaultsStore::open(fileSystem, QStringLiteral("qen.pellora"),
                                                m_home.filePath(QStringLiteral("config/pellora")));
    if (!settings)
        return false;
    settings->setValue(key, value);
    return true;
}

bool AppUnderTest::start(double timeoutSeconds)
{
    m_process.start(QStringLiteral(PELLORA_APP), {});
    return m_process.waitForStarted(10000) &&
           test::processEventsUntil(pelloraOwnsItsBusName, timeoutSeconds);
}

void AppUnderTest::kill()
{
    m_process.kill();
    m_process.waitForFinished(10000);
    // The bus drops the name with the dead connection; wait for it so the next start is
    // not taken for a second instance.
    test::processEventsUntil([] { return !pelloraOwnsItsBusName(); }, 10);
}

std::optional<StoredManifest> AppUnderTest::manifestOnDisk() const
{
    QFile file(manifestPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        return StoredManifest::decode(file.readAll());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString xdotoolOutput(const QStringList &arguments, const QString &display)
{
    QProcess xdotool;
    if (!display.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        xdotool.setProcessEnvironment(environment);
    }
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForFinished(5000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

namespace {

QStringList pickerWindows(const QString &display)
{
    return xdotoolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), QStringLiteral("^Pellora$")},
                         display)
        .split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

bool pickerIsShown(const QString &display)
{
    return !pickerWindows(display).isEmpty();
}

bool pickerHasTheKeyboard(const QString &display)
{
    const QString focused = xdotoolOutput({QStringLiteral("getwindowfocus")}, display);
    return !focused.isEmpty() && pickerWindows(display).contains(focused);
}

bool pelloraOwnsItsBusName()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("qen.pellora"));
}

} // namespace pellora::e2e
