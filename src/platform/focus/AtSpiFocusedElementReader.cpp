#include "platform/focus/AtSpiFocusedElementReader.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QList>
#include <QStringList>
#include <vector>

namespace pellora {

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString focusedEvent = QStringLiteral("object:state-changed:focused");

// Values of the AT-SPI state and role enumerations.
constexpr quint64 activeState = quint64(1) << 1;
constexpr quint64 focusedState = quint64(1) << 12;
constexpr uint passwordTextRole = 40;

// The search for a focused element when no focus event has been seen: at most this many
// elements, and at most this long, whatever the applications do.
constexpr int searchElementBudget = 2000;
constexpr int searchMilliseconds = 1000;

struct ElementRef {
    QString service;
    QString path;

    friend bool operator==(const ElementRef &, const ElementRef &) = default;
};

} // namespace

struct AtSpiFocusedElementReader::Bus {
    QString connectionName;
    QDBusConnection connection{QString()};
    std::optional<ElementRef> lastFocused;
    int callTimeout = 250;

    ~Bus()
    {
        if (!connectionName.isEmpty())
            QDBusConnection::disconnectFromBus(connectionName);
    }

    std::optional<QDBusMessage> call(const ElementRef &element, const QString &method,
                                     int timeout) const
    {
        const QDBusMessage request = QDBusMessage::createMethodCall(element.service, element.path,
                                                                    accessibleInterface, method);
        QDBusMessage reply = connection.call(request, QDBus::Block, timeout);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return reply;
    }

    std::optional<quint64> states(const ElementRef &element, int timeout) const
    {
        const std::optional<QDBusMessage> reply =
            call(element, QStringLiteral("GetState"), timeout);
        if (!reply)
            return std::nullopt;
        const QVariant value = reply->arguments().constFirst();
        QList<uint> words;
        if (value.canConvert<QDBusArgument>())
            words = qdbus_cast<QList<uint>>(value.value<QDBusArgument>());
        else
            words = value.value<QList<uint>>();
        if (words.isEmpty())
            return std::nullopt;
        const quint64 high = words.size() > 1 ? quint64(words.at(1)) << 32 : 0;
        return high | words.at(0);
    }

    std::vector<ElementRef> children(const ElementRef &element, int timeout) const
    {
        std::vector<ElementRef> result;
        const std::optional<QDBusMessage> reply =
            call(element, QStringLiteral("GetChildren"), timeout);
        if (!reply || !reply->arguments().constFirst().canConvert<QDBusArgument>())
            return result;
        const QDBusArgument argument = reply->arguments().constFirst().value<QDBusArgument>();
        if (argument.currentSignature() != QLatin1String("a(so)"))
            return result;
        argument.beginArray();
        while (!argument.atEnd()) {
            ElementRef child;
            QDBusObjectPath path;
            argument.beginStructure();
            argument >> child.service >> path;
            argument.endStructure();
            child.path = path.path();
            result.push_back(std::move(child));
        }
        argument.endArray();
        return result;
    }

    std::optional<QString> role(const ElementRef &element) const
    {
        const std::optional<QDBusMessage> number =
            call(element, QStringLiteral("GetRole"), callTimeout);
        if (number && number->arguments().constFirst().toUInt() == passwordTextRole)
            return secureTextFieldRole.toString();
        const std::optional<QDBusMessage> name =
            call(element, QStringLiteral("GetRoleName"), callTimeout);
        if (!name || name->arguments().constFirst().typeId() != QMetaType::QString)
            return std::nullopt;
        return name->arguments().constFirst().toString();
    }

    // Depth first from the active windows of every application, within the budget.
    std::optional<ElementRef> searchFocusedElement() const
    {
        QDeadlineTimer deadline(searchMilliseconds);
        int budget = searchElementBudget;
        auto timeout = [&] {
            return int(
                std::min<qint64>(callTimeout, std::max<qint64>(1, deadline.remainingTime())));
        };
        const ElementRef root{registryService, QStringLiteral("/org/a11y/atspi/accessible/root")};
        for (const ElementRef &application : children(root, timeout())) {
            for (const ElementRef &window : children(application, timeout())) {
                if (deadline.hasExpired() || budget <= 0)
                    return std::nullopt;
                --budget;
                const std::optional<quint64> windowStates = states(window, timeout());
                if (!windowStates || !(*windowStates & activeState))
                    continue;
                std::vector<ElementRef> pending{window};
                while (!pending.empty() && budget > 0 && !deadline.hasExpired()) {
                    ElementRef element = std::move(pending.back());
                    pending.pop_back();
                    --budget;
                    const std::optional<quint64> elementStates = states(element, timeout());
                    if (elementStates && (*elementStates & focusedState))
                        return element;
                    std::vector<ElementRef> below = children(element, timeout());
                    pending.insert(pending.end(), std::make_move_iterator(below.rbegin()),
                                   std::make_move_iterator(below.rend()));
                }
            }
        }
        return std::nullopt;
    }
};

AtSpiFocusedElementReader::AtSpiFocusedElementReader(int callTimeoutMilliseconds)
    : m_callTimeout(callTimeoutMilliseconds)
{
}

AtSpiFocusedElementReader::AtSpiFocusedElementReader(QString accessibilityBusAddress,
                                                     int callTimeoutMilliseconds)
    : m_busAddress(std::move(accessibilityBusAddress))
    , m_callTimeout(callTimeoutMilliseconds)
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
    std::optional<ElementRef> focused = m_bus->lastFocused;
    if (focused) {
        const std::optional<quint64> states = m_bus->states(*focused, m_callTimeout);
        if (!states || !(*states & focusedState))
            focused.reset();
    }
    if (!focused)
        focused = m_bus->searchFocusedElement();
    m_bus->lastFocused = focused;
    if (!focused)
        return std::nullopt;
    return FocusedElementAttributes{m_bus->role(*focused), std::nullopt};
}

void AtSpiFocusedElementReader::onStateChanged(const QDBusMessage &message)
{
    if (!m_bus)
        return;
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).toString() != QLatin1String("focused"))
        return;
    const ElementRef element{message.service(), message.path()};
    if (arguments.at(1).toInt() == 1)
        m_bus->lastFocused = element;
    else if (m_bus->lastFocused == element)
        m_bus->lastFocused.reset();
}

} // namespace pellora
