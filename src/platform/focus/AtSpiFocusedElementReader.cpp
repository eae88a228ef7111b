#include "platform/focus/AtSpiFocusedElementReader.h"

#include "platform/focus/AtSpiReplies.h"
#include "platform/focus/FocusFollower.h"
#include "platform/focus/FocusedElementSearch.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>
#include <QList>
#include <QTimer>
#include <vector>

namespace pellora {

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");

struct AtSpiBus final : AccessibleTree {
    QString connectionName;
    QDBusConnection connection{QString()};
    int callTimeout = 250;
    // Bus names are never reused while the bus runs, so their processes are asked once.
    QHash<QString, qint64> processes;

    ~AtSpiBus() override
    {
        if (!connectionName.isEmpty())
            QDBusConnection::disconnectFromBus(connectionName);
    }

    std::optional<QDBusMessage> call(const AccessibleRef &element, const QString &method,
                                     int timeout) const
    {
        const QDBusMessage request = QDBusMessage::createMethodCall(element.service, element.path,
                                                                    accessibleInterface, method);
        QDBusMessage reply = connection.call(request, QDBus::Block, timeout);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return reply;
    }

    std::optional<quint64> states(const AccessibleRef &element, int timeout) override
    {
        const std::optional<QDBusMessage> reply =
            call(element, QStringLiteral("GetState"), timeout);
        if (!reply)
            return std::nullopt;
        return atspi::statesFromReply(reply->arguments().constFirst());
    }

    std::vector<AccessibleRef> children(const AccessibleRef &element, int timeout) override
    {
        const std::optional<QDBusMessage> reply =
            call(element, QStringLiteral("GetChildren"), timeout);
        if (!reply)
            return {};
        return atspi::referencesFromReply(reply->arguments().constFirst());
    }

    std::optional<qint64> processId(const QString &service, int timeout) override
    {
        if (const auto known = processes.constFind(service); known != processes.constEnd())
            return *known;
        QDBusMessage request = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
        request << service;
        const QDBusMessage reply = connection.call(request, QDBus::Block, timeout);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        const qint64 process = reply.arguments().constFirst().toLongLong();
        processes.insert(service, process);
        return process;
    }

    std::optional<uint> role(const AccessibleRef &element, int timeout) override
    {
        const std::optional<QDBusMessage> reply = call(element, QStringLiteral("GetRole"), timeout);
        if (!reply)
            return std::nullopt;
        bool isNumber = false;
        const uint role = reply->arguments().constFirst().toUInt(&isNumber);
        return isNumber ? std::optional<uint>(role) : std::nullopt;
    }

    std::optional<QDBusVariant> property(const AccessibleRef &element, const QString &name,
                                         int timeout) const
    {
        QDBusMessage request = QDBusMessage::createMethodCall(
            element.service, element.path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        request << accessibleInterface << name;
        const QDBusMessage reply = connection.call(request, QDBus::Block, timeout);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return reply.arguments().constFirst().value<QDBusVariant>();
    }

    std::optional<AccessibleRef> parent(const AccessibleRef &element, int timeout) override
    {
        const std::optional<QDBusVariant> value =
            property(element, QStringLiteral("Parent"), timeout);
        if (!value)
            return std::nullopt;
        return atspi::referenceFromReply(QVariant::fromValue(*value));
    }

    std::optional<QString> name(const AccessibleRef &element, int timeout) override
    {
        const std::optional<QDBusVariant> value = property(element, QStringLiteral("Name"), timeout);
        if (!value || value->variant().typeId() != QMetaType::QString)
            return std::nullopt;
        return value->variant().toString();
    }

    // The role's name, with secureTextFieldRole for a password field.
    std::optional<QString> roleName(const AccessibleRef &element)
    {
        if (role(element, callTimeout) == atspi::passwordTextRole)
            return secureTextFieldRole.toString();
        const std::optional<QDBusMessage> name =
            call(element, QStringLiteral("GetRoleName"), callTimeout);
        if (!name || name->arguments().constFirst().typeId() != QMetaType::QString)
            return std::nullopt;
        return name->arguments().constFirst().toString();
    }
};

} // namespace

// The reader's side on the bus thread: the connection and the searches.
class AtSpiFocusWorker final : public QObject {
public:
    AtSpiFocusWorker(std::optional<QString> busAddress, int callTimeout,
                     std::atomic<quint64> &focusMoves)
        : m_busAddress(std::move(busAddress))
        , m_callTimeout(callTimeout)
        , m_focusMoves(focusMoves)
        , m_focus(callTimeout)
    {
    }

    // The focused element of the application whose process is frontmost; none when there is
    // none or the bus cannot be reached.
    std::optional<FocusedElementAttributes> find(const FrontmostWindow &frontmost)
    {
        if (!ensureConnected())
            return std::nullopt;
        std::optional<LastFoundElement> lastFound;
        if (m_focus.lastFocused())
            lastFound = LastFoundElement{*m_focus.lastFocused(), m_lastFoundIn};
        const std::optional<AccessibleRef> focused = findFrontmostFocusedElement(
            *m_bus, lastFound, frontmost,
            FocusedElementSearchLimits{.callTimeoutMilliseconds = m_callTimeout});
        if (!focused)
            return std::nullopt;
        m_lastFoundIn = frontmost.window;
        m_focus.foundFocused(*m_bus, *focused);
        m_focusMoves.store(m_focus.moves());
        return FocusedElementAttributes{m_bus->roleName(*focused), std::nullopt};
    }

private:
    bool ensureConnected();

    std::optional<QString> m_busAddress;
    int m_callTimeout;
    std::atomic<quint64> &m_focusMoves;
    std::unique_ptr<AtSpiBus> m_bus;
    // Outlives a reconnection, so that the count of moves never goes back.
    FocusFollower m_focus;
    // The window in front when the element found last was found.
    quint64 m_lastFoundIn = 0;
};

bool AtSpiFocusWorker::ensureConnected()
{
    if (m_bus && m_bus->connection.isConnected())
        return true;
    m_bus.reset();

    QString address;
    if (m_busAddress) {
        address = *m_busAddress;
    } else {
        const QDBusMessage request = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const QDBusMessage reply =
            QDBusConnection::sessionBus().call(request, QDBus::Block, m_callTimeout);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        address = reply.arguments().constFirst().toString();
    }
    if (address.isEmpty())
        return false;

    auto bus = std::make_unique<AtSpiBus>();
    bus->callTimeout = m_callTimeout;
    bus->connectionName = QStringLiteral("pellora-focus-%1").arg(quintptr(this), 0, 16);
    bus->connection = QDBusConnection::connectToBus(address, bus->connectionName);
    if (!bus->connection.isConnected())
        return false;

    // No event is asked for: every toolkit application on the desktop, this one included,
    // starts sending its events and passing each key it receives through the registry
    // before handling it once anyone listens. The focused element is searched for instead,
    // starting from the one found last.
    m_bus = std::move(bus);
    return true;
}

AtSpiFocusedElementReader::AtSpiFocusedElementReader(ActiveWindowProcess &activeWindow,
                                                     Limits limits)
    : AtSpiFocusedElementReader(activeWindow, std::optional<QString>(), limits)
{
}

AtSpiFocusedElementReader::AtSpiFocusedElementReader(ActiveWindowProcess &activeWindow,
                                                     QString accessibilityBusAddress,
                                                     Limits limits)
    : AtSpiFocusedElementReader(activeWindow,
                                std::optional<QString>(std::move(accessibilityBusAddress)),
                                limits)
{
}

AtSpiFocusedElementReader::AtSpiFocusedElementReader(ActiveWindowProcess &activeWindow,
                                                     std::optional<QString> busAddress,
                                                     Limits limits)
    : m_activeWindow(activeWindow)
    , m_limits(limits)
    , m_ownProcess(QCoreApplication::applicationPid())
{
    m_worker = new AtSpiFocusWorker(std::move(busAddress), limits.callTimeoutMilliseconds,
                                    m_focusMoves);
    m_worker->moveToThread(&m_thread);
    // The worker and its connection go on the thread that used them.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("pellora-focus"));
    m_thread.start();
}

AtSpiFocusedElementReader::~AtSpiFocusedElementReader()
{
    m_thread.quit();
    m_thread.wait();
}

void AtSpiFocusedElementReader::readFocusedElement(FocusedElementAnswer answer)
{
    // No window in front, or one of ours: nothing to ask the bus.
    const std::optional<qint64> frontmost = m_activeWindow.activeWindowProcessId();
    if (!frontmost || *frontmost == m_ownProcess) {
        answer(std::nullopt);
        return;
    }
    const quint64 question = ++m_lastQuestion;
    m_questions.insert(question, std::move(answer));
    m_waitingForSearch.push_back(question);
    if (!m_searching)
        startSearch();
}

void AtSpiFocusedElementReader::startSearch()
{
    // Read now: the window in front when the search begins is the one the questions are about.
    const std::optional<FrontmostWindow> frontmost = m_activeWindow.frontmostWindow();
    m_askedOfSearch = std::exchange(m_waitingForSearch, {});
    if (!frontmost || frontmost->process == m_ownProcess) {
        searchEnded(m_lastSearch, std::nullopt);
        return;
    }
    m_searching = true;
    const quint64 search = ++m_lastSearch;
    // The limit runs from the search's start: a question asked while another application's
    // search was still running waits for it first (at most one search, not a queue of them).
    for (const quint64 question : m_askedOfSearch)
        QTimer::singleShot(m_limits.answerLimitMilliseconds, this,
                           [this, question] { settle(question, std::nullopt); });
    AtSpiFocusWorker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, reader = this, search,
                                       window = *frontmost] {
        std::optional<FocusedElementAttributes> focused = worker->find(window);
        // The reader waits for this thread before it goes; should it go before the answer is
        // delivered, the answer is dropped with it.
        QMetaObject::invokeMethod(
            reader,
            [reader, search, focused = std::move(focused)] {
                reader->searchEnded(search, focused);
            },
            Qt::QueuedConnection);
    });
}

void AtSpiFocusedElementReader::searchEnded(quint64 search,
                                            std::optional<FocusedElementAttributes> focused)
{
    if (search != m_lastSearch)
        return;
    m_searching = false;
    for (const quint64 question : std::exchange(m_askedOfSearch, {}))
        settle(question, focused);
    if (!m_waitingForSearch.empty())
        startSearch();
}

void AtSpiFocusedElementReader::settle(quint64 question,
                                       const std::optional<FocusedElementAttributes> &focused)
{
    const auto waiting = m_questions.find(question);
    if (waiting == m_questions.end())
        return;
    const FocusedElementAnswer answer = std::move(*waiting);
    m_questions.erase(waiting);
    answer(focused);
}

} // namespace pellora
