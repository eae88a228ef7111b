#include "platform/focus/AtSpiFocusedElementReader.h"

#include "platform/focus/AtSpiReplies.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>
#include <QList>
#include <QStringList>
#include <vector>

namespace pellora {

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString focusedEvent = QStringLiteral("object:state-changed:focused");

} // namespace

struct AtSpiFocusedElementReader::Bus final : AccessibleTree {
    QString connectionName;
    QDBusConnection connection{QString()};
    int callTimeout = 250;
    // Bus names are never reused while the bus runs, so their processes are asked once.
    QHash<QString, qint64> processes;

    ~Bus() override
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

    std::optional<AccessibleRef> parent(const AccessibleRef &element, int timeout) override
    {
        QDBusMessage request = QDBusMessage::createMethodCall(
            element.service, element.path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        request << accessibleInterface << QStringLiteral("Parent");
        const QDBusMessage reply = connection.call(request, QDBus::Block, timeout);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return atspi::referenceFromReply(reply.arguments().constFirst());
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

AtSpiFocusedElementReader::AtSpiFocusedElementReader(ActiveWindowProcess &activeWindow,
                                                     int callTimeoutMilliseconds)
    : m_activeWindow(activeWindow)
    , m_callTimeout(callTimeoutMilliseconds)
    , m_focus(callTimeoutMilliseconds)
{
}

AtSpiFocusedElementReader::AtSpiFocusedElementReader(ActiveWindowProcess &activeWindow,
                                                     QString accessibilityBusAddress,
                                                     int callTimeoutMilliseconds)
    : m_activeWindow(activeWindow)
    , m_busAddress(std::move(accessibilityBusAddress))
    , m_callTimeout(callTimeoutMilliseconds)
    , m_focus(callTimeoutMilliseconds)
{
}

AtSpiFocusedElementReader::~AtSpiFocusedElementReader() = default;

bool AtSpiFocusedElementReader::ensureConnected()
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

    auto bus = std::make_unique<Bus>();
    bus->callTimeout = m_callTimeout;
    bus->connectionName = QStringLiteral("pellora-focus-%1").arg(quintptr(this), 0, 16);
    bus->connection = QDBusConnection::connectToBus(address, bus->connectionName);
    if (!bus->connection.isConnected())
        return false;

    bus->connection.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                            QStringLiteral("StateChanged"), this,
                            SLOT(onStateChanged(QDBusMessage)));
    // Toolkits send focus events only while someone has asked for them. Newer registries take
    // the event, the wanted properties and an application; older ones the event alone.
    const QString registryPath = QStringLiteral("/org/a11y/atspi/registry");
    const QString registryInterface = QStringLiteral("org.a11y.atspi.Registry");
    QDBusMessage registration = QDBusMessage::createMethodCall(
        registryService, registryPath, registryInterface, QStringLiteral("RegisterEvent"));
    registration << focusedEvent << QStringList() << QString();
    if (bus->connection.call(registration, QDBus::Block, m_callTimeout).type() !=
        QDBusMessage::ReplyMessage) {
        QDBusMessage older = QDBusMessage::createMethodCall(
            registryService, registryPath, registryInterface, QStringLiteral("RegisterEvent"));
        older << focusedEvent;
        bus->connection.call(older, QDBus::Block, m_callTimeout);
    }
    m_bus = std::move(bus);
    return true;
}

std::optional<FocusedElementAttributes> AtSpiFocusedElementReader::focusedElement()
{
    if (!ensureConnected())
        return std::nullopt;
    // Only the frontmost window's application is answered for; without one, nothing is.
    const std::optional<qint64> frontmost = m_activeWindow.activeWindowProcessId();
    if (!frontmost)
        return std::nullopt;
    const std::optional<AccessibleRef> focused = findFrontmostFocusedElement(
        *m_bus, m_focus.lastFocused(), *frontmost,
        FocusedElementSearchLimits{.callTimeoutMilliseconds = m_callTimeout});
    if (!focused)
        return std::nullopt;
    m_focus.foundFocused(*m_bus, *focused);
    return FocusedElementAttributes{m_bus->roleName(*focused), std::nullopt};
}

void AtSpiFocusedElementReader::onStateChanged(const QDBusMessage &message)
{
    if (!m_bus)
        return;
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).toString() != QLatin1String("focused"))
        return;
    m_focus.focusChanged(*m_bus, AccessibleRef{message.service(), message.path()},
                         arguments.at(1).toInt() == 1);
}

} // namespace pellora
