#include "e2e/support/AppUnderTest.h"

#include "storage/ManifestJournal.h"

#include "platform/defaults/JsonFileDefaultsStore.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "platform/pasteboard/PasteboardType.h"
#include "support/EventLoop.h"
#include "support/KeyboardLayouts.h"
#include "support/KeyboardState.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <csignal>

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
    // The next app started on this bus must not take a dying one's name for a first instance.
    if (isRunning())
        kill();
}

QString AppUnderTest::historyFolder() const
{
    return m_home.filePath(QStringLiteral("data/Pellora/History"));
}

bool AppUnderTest::setSetting(const QString &key, const std::optional<DefaultsValue> &value)
{
    PosixFileSystem fileSystem;
    auto settings = JsonFileDefaultsStore::open(fileSystem, QStringLiteral("qen.pellora"),
                                                m_home.filePath(QStringLiteral("config/pellora")));
    if (!settings)
        return false;
    if (value)
        settings->setValue(key, *value);
    else
        settings->remove(key);
    return true;
}

namespace {

// The app's settings as stored now (read afresh: the app writes them whole).
std::unique_ptr<JsonFileDefaultsStore> storedSettings(const QString &folder)
{
    PosixFileSystem fileSystem;
    return JsonFileDefaultsStore::open(fileSystem, QStringLiteral("qen.pellora"), folder);
}

} // namespace

std::optional<QString> AppUnderTest::storedText(const QString &key) const
{
    const auto settings = storedSettings(m_home.filePath(QStringLiteral("config/pellora")));
    return settings ? settings->stringValue(key) : std::nullopt;
}

std::optional<std::int64_t> AppUnderTest::storedInteger(const QString &key) const
{
    const auto settings = storedSettings(m_home.filePath(QStringLiteral("config/pellora")));
    return settings ? settings->integerValue(key) : std::nullopt;
}

void AppUnderTest::useDisplay(const QString &display)
{
    m_environment.insert(QStringLiteral("DISPLAY"), display);
    m_process.setProcessEnvironment(m_environment);
}

void AppUnderTest::useSession(const QString &display, const QString &busAddress)
{
    useDisplay(display);
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    m_process.setProcessEnvironment(m_environment);
    if (!m_busName.isEmpty())
        QDBusConnection::disconnectFromBus(m_busName);
    static int sessions = 0;
    m_busName = u"pellora-e2e-session-%1"_qs.arg(++sessions);
    QDBusConnection::connectToBus(busAddress, m_busName);
}

QDBusConnection AppUnderTest::bus() const
{
    return m_busName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(m_busName);
}

void AppUnderTest::showWidgetsOnTheAccessibilityBus()
{
    m_environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    m_process.setProcessEnvironment(m_environment);
}

bool AppUnderTest::start(double timeoutSeconds)
{
    const QDBusConnection appBus = bus();
    return launch() &&
           test::processEventsUntil([&] { return pelloraIsUpOn(appBus); }, timeoutSeconds);
}

bool AppUnderTest::launch()
{
    // An app of an earlier test may still be giving up its name.
    const QDBusConnection appBus = bus();
    if (!test::processEventsUntil([&] { return !pelloraOwnsItsBusNameOn(appBus); }, 10))
        return false;
    if (m_launcher.isEmpty())
        m_process.start(QStringLiteral(PELLORA_APP), {});
    else
        m_process.start(m_launcher, {QStringLiteral(PELLORA_APP)});
    return m_process.waitForStarted(10000);
}

bool AppUnderTest::waitUntilMainRuns(double timeoutSeconds) const
{
    // The command's name, then the application file's once the command has handed over, then
    // the command's name again, which the application's main() takes.
    return waitForNames({"pellora-app", "pellora"}, timeoutSeconds);
}

bool AppUnderTest::waitUntilHandedOver(double timeoutSeconds) const
{
    return waitForNames({"pellora-app"}, timeoutSeconds);
}

bool AppUnderTest::waitForNames(const QList<QByteArray> &names, double timeoutSeconds) const
{
    QFile name(u"/proc/%1/comm"_qs.arg(processId()));
    qsizetype seen = 0;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < qint64(timeoutSeconds * 1000) && isRunning()) {
        if (!name.open(QIODevice::ReadOnly))
            return false;
        const QByteArray now = name.readAll().trimmed();
        name.close();
        if (now == names.at(seen) && ++seen == names.size())
            return true;
    }
    return false;
}

AppUnderTest::OtherStart AppUnderTest::runAnotherCopy(const QProcessEnvironment &environment,
                                                      double timeoutSeconds) const
{
    QProcess other;
    other.setProcessEnvironment(environment);
    other.start(QStringLiteral(PELLORA_APP), {});
    OtherStart outcome;
    outcome.ended = other.waitForStarted(10000) &&
                    other.waitForFinished(static_cast<int>(timeoutSeconds * 1000));
    if (!outcome.ended) {
        other.kill();
        other.waitForFinished(10000);
    }
    outcome.exitCode = other.exitStatus() == QProcess::NormalExit ? other.exitCode() : -1;
    outcome.errors = QString::fromUtf8(other.readAllStandardError());
    return outcome;
}

bool AppUnderTest::sendSignal(int signalNumber) const
{
    return isRunning() && ::kill(static_cast<pid_t>(processId()), signalNumber) == 0;
}

void AppUnderTest::kill()
{
    m_process.kill();
    m_process.waitForFinished(10000);
    test::releaseKeysOfAnInterruptedPaste();
    // The bus drops the name with the dead connection; wait for it so the next start is
    // not taken for a second instance.
    const QDBusConnection appBus = bus();
    test::processEventsUntil([&] { return !pelloraOwnsItsBusNameOn(appBus); }, 10);
}

bool AppUnderTest::waitForQuit(double timeoutSeconds)
{
    const bool ended = test::processEventsUntil([&] { return !isRunning(); }, timeoutSeconds);
    const QDBusConnection appBus = bus();
    return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0 &&
           test::processEventsUntil([&] { return !pelloraOwnsItsBusNameOn(appBus); }, 10);
}

QString AppUnderTest::howItEnded() const
{
    if (isRunning())
        return QStringLiteral("still running");
    return (m_process.exitStatus() == QProcess::NormalExit ? u"status %1"_qs : u"signal %1"_qs)
        .arg(m_process.exitCode());
}

::testing::AssertionResult AppUnderTest::runIntent(const QStringList &words, QString *output) const
{
    QProcess client;
    client.setProcessEnvironment(m_environment);
    client.start(QStringLiteral(PELLORA_APP), QStringList{QStringLiteral("--intent")} + words);
    // Waiting on the client's own end, which comes with the service's reply.
    const bool ended = client.waitForFinished(60000);
    const QString printed = QString::fromUtf8(client.readAllStandardOutput());
    if (output)
        *output = printed;
    if (ended && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pellora --intent " << words.join(u' ').toStdString() << " ended with "
           << client.exitCode() << ": " << client.readAllStandardError().toStdString();
}

std::optional<StoredManifest> AppUnderTest::manifestOnDisk() const
{
    try {
        return readSavedHistory(historyFolder());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<StoredClip>
AppUnderTest::waitForClip(const std::function<bool(const StoredClip &)> &accepts,
                          double timeoutSeconds) const
{
    std::optional<StoredClip> found;
    test::processEventsUntil(
        [&] {
            const std::optional<StoredManifest> manifest = manifestOnDisk();
            if (!manifest)
                return false;
            for (const StoredClip &clip : manifest->clips) {
                if (accepts(clip)) {
                    found = clip;
                    return true;
                }
            }
            return false;
        },
        timeoutSeconds);
    return found;
}

std::optional<QByteArray>
AppUnderTest::storedBytes(const StoredRepresentation &representation) const
{
    QFile file(historyFolder() + u'/' + representation.relativePath.toString());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A clip's representations may share one file, each at its offset.
    if (!representation.offset)
        return file.readAll();
    if (!file.seek(*representation.offset))
        return std::nullopt;
    QByteArray bytes = file.read(representation.byteCount);
    if (bytes.size() != representation.byteCount)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> AppUnderTest::storedBytes(const StoredClip &clip,
                                                    const QString &type) const
{
    for (const StoredPayloadItem &item : clip.items) {
        for (const StoredRepresentation &representation : item.representations) {
            if (representation.type == type)
                return storedBytes(representation);
        }
    }
    return std::nullopt;
}

bool AppUnderTest::holdsText(const StoredClip &clip, const QString &text) const
{
    return storedBytes(clip, PasteboardType::string) == text.toUtf8();
}

bool AppUnderTest::anyHistoryFileContains(const QByteArray &bytes) const
{
    QDirIterator files(historyFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
            return true;
    }
    return false;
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

QString nameOfTheFocusedWindow(const QString &display)
{
    return xdotoolOutput({QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")},
                         display);
}

::testing::AssertionResult waitForFocusedWindow(QStringView name)
{
    if (test::processEventsUntil([&] { return nameOfTheFocusedWindow() == name; }, 15))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\"" << name.toString().toStdString() << "\" has not the keyboard, \""
           << nameOfTheFocusedWindow().toStdString() << "\" has";
}

::testing::AssertionResult openPickerWithShortcut()
{
    // Super and the key in V's place, which is the shortcut on every layout.
    if (::testing::AssertionResult pressed = test::pressKeysAt(QStringLiteral("LWIN AB04"));
        !pressed)
        return pressed;
    if (test::processEventsUntil([] { return pickerHasTheKeyboard(); }, 15))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the picker did not take the keyboard; it is "
                                         << (pickerIsShown() ? "shown" : "not shown");
}

bool pelloraOwnsItsBusName()
{
    return pelloraOwnsItsBusNameOn(QDBusConnection::sessionBus());
}

bool pelloraOwnsItsBusNameOn(const QDBusConnection &bus)
{
    // A bus that has gone holds no name.
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(QStringLiteral("qen.pellora"));
}

bool pelloraIsUp()
{
    return pelloraIsUpOn(QDBusConnection::sessionBus());
}

bool pelloraIsUpOn(const QDBusConnection &bus)
{
    if (!pelloraOwnsItsBusNameOn(bus))
        return false;
    // The name is claimed first thing; the service appears once start-up is over.
    const QDBusMessage reply = QDBusConnection(bus).call(
        QDBusMessage::createMethodCall(
            QStringLiteral("qen.pellora"), QStringLiteral("/qen/pellora/Automation"),
            QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")),
        QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toString().contains(u"qen.pellora.Automation");
}

} // namespace pellora::e2e
