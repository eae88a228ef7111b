#include "e2e/support/AccessibleApplication.h"

#include "platform/focus/AtSpiReplies.h"
#include "support/EventLoop.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <vector>

namespace pellora::e2e {

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
constexpr int callTimeoutMilliseconds = 2000;
// A settings window with an open file dialog has a few hundred elements.
constexpr int elementBudget = 5000;

} // namespace

QDBusConnection connectToAccessibilityBus(const QString &connectionName)
{
    const QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(request, QDBus::Block, callTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QDBusConnection(connectionName);
    return QDBusConnection::connectToBus(reply.arguments().constFirst().toString(),
                                         connectionName);
}

AccessibleApplication::AccessibleApplication(qint64 processId)
    : m_processId(processId)
    , m_connectionName(QStringLiteral("pellora-e2e-accessibility-%1").arg(quintptr(this), 0, 16))
{
}

AccessibleApplication::~AccessibleApplication()
{
    if (m_connection.isConnected())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool AccessibleApplication::ensureConnected()
{
    if (m_connection.isConnected())
        return true;
    m_connection = connectToAccessibilityBus(m_connectionName);
    return m_connection.isConnected();
}

namespace {

std::optional<QDBusMessage> callOn(const QDBusConnection &connection, const AccessibleRef &element,
                                   const QString &interface, const QString &method,
                                   const QList<QVariant> &arguments = {})
{
    QDBusMessage request =
        QDBusMessage::createMethodCall(element.service, element.path, interface, method);
    request.setArguments(arguments);
    QDBusMessage reply = connection.call(request, QDBus::Block, callTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply;
}

} // namespace

std::optional<AccessibleRef> AccessibleApplication::findApplication()
{
    if (m_application)
        return m_application;
    if (!ensureConnected())
        return std::nullopt;
    const std::optional<QDBusMessage> applications = callOn(
        m_connection, atspi::registryRoot(), accessibleInterface, QStringLiteral("GetChildren"));
    if (!applications)
        return std::nullopt;
    for (const AccessibleRef &application :
         atspi::referencesFromReply(applications->arguments().constFirst())) {
        QDBusMessage request = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
        request << application.service;
        const QDBusMessage reply =
            m_connection.call(request, QDBus::Block, callTimeoutMilliseconds);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
            reply.arguments().constFirst().toLongLong() == m_processId) {
            m_application = application;
            return m_application;
        }
    }
    return std::nullopt;
}

std::optional<AccessibleRef>
AccessibleApplication::findFirst(const std::function<bool(const AccessibleRef &, int)> &visit)
{
    const std::optional<AccessibleRef> application = findApplication();
    if (!application)
        return std::nullopt;
    int budget = elementBudget;
    // Depth first, in the order the application lists its elements; a hidden element's
    // children are never showing, so its branch is skipped.
    std::vector<std::pair<AccessibleRef, int>> pending{{*application, 0}};
    while (!pending.empty() && budget-- > 0) {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        if (depth > 0) {
            if (!isShowing(element))
                continue;
            if (visit(element, depth))
                return element;
        }
        const std::optional<QDBusMessage> reply =
            callOn(m_connection, element, accessibleInterface, QStringLiteral("GetChildren"));
        if (!reply)
            continue;
        const std::vector<AccessibleRef> children =
            atspi::referencesFromReply(reply->arguments().first());
        for (auto child = children.crbegin(); child != children.crend(); ++child)
            pending.emplace_back(*child, depth + 1);
    }
    return std::nullopt;
}

std::optional<AccessibleRef> AccessibleApplication::find(const QString &role, const QString &name)
{
    return findFirst([&](const AccessibleRef &element, int) {
        return this->name(element) == name && (role.isEmpty() || roleName(element) == role);
    });
}

std::optional<AccessibleRef> AccessibleApplication::findFocused()
{
    return findFirst([&](const AccessibleRef &element, int) { return isFocused(element); });
}

std::optional<AccessibleRef> AccessibleApplication::findFocusedText()
{
    return findFirst([&](const AccessibleRef &element, int) {
        return isFocused(element) && text(element).has_value();
    });
}

std::optional<AccessibleRef>
AccessibleApplication::waitFor(const QString &role, const QString &name, double timeoutSeconds)
{
    std::optional<AccessibleRef> found;
    test::processEventsUntil([&] { return (found = find(role, name)).has_value(); },
                             timeoutSeconds);
    return found;
}

bool AccessibleApplication::waitUntilGone(const QString &role, const QString &name,
                                          double timeoutSeconds)
{
    // A missing application shows nothing either; it has to be there to say so.
    return test::processEventsUntil([&] { return findApplication() && !find(role, name); },
                                    timeoutSeconds);
}

std::optional<quint64> AccessibleApplication::states(const AccessibleRef &element)
{
    const std::optional<QDBusMessage> reply =
        callOn(m_connection, element, accessibleInterface, QStringLiteral("GetState"));
    if (!reply)
        return std::nullopt;
    return atspi::statesFromReply(reply->arguments().constFirst());
}

bool AccessibleApplication::isShowing(const AccessibleRef &element)
{
    return (states(element).value_or(0) & atspi::showingState) != 0;
}

bool AccessibleApplication::isEnabled(const AccessibleRef &element)
{
    return (states(element).value_or(0) & atspi::enabledState) != 0;
}

bool AccessibleApplication::isFocused(const AccessibleRef &element)
{
    return (states(element).value_or(0) & atspi::focusedState) != 0;
}

bool AccessibleApplication::waitUntilEnabled(const AccessibleRef &element, double timeoutSeconds)
{
    return test::processEventsUntil([&] { return isEnabled(element); }, timeoutSeconds);
}

QString AccessibleApplication::roleName(const AccessibleRef &element)
{
    const std::optional<QDBusMessage> reply =
        callOn(m_connection, element, accessibleInterface, QStringLiteral("GetRoleName"));
    return reply ? reply->arguments().constFirst().toString() : QString();
}

QString AccessibleApplication::name(const AccessibleRef &element)
{
    const std::optional<QDBusMessage> reply =
        callOn(m_connection, element, QStringLiteral("org.freedesktop.DBus.Properties"),
               QStringLiteral("Get"), {accessibleInterface, QStringLiteral("Name")});
    return reply ? reply->arguments().constFirst().value<QDBusVariant>().variant().toString()
                 : QString();
}

std::optional<QString> AccessibleApplication::text(const AccessibleRef &element)
{
    const std::optional<QDBusMessage> reply =
        callOn(m_connection, element, QStringLiteral("org.a11y.atspi.Text"),
               QStringLiteral("GetText"), {0, -1});
    if (!reply)
        return std::nullopt;
    return reply->arguments().constFirst().toString();
}

bool AccessibleApplication::setText(const AccessibleRef &element, const QString &text)
{
    const std::optional<QDBusMessage> reply =
        callOn(m_connection, element, QStringLiteral("org.a11y.atspi.EditableText"),
               QStringLiteral("SetTextContents"), {text});
    return reply && reply->arguments().constFirst().toBool();
}

bool AccessibleApplication::press(const AccessibleRef &element)
{
    const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");
    // The first action is the element's default one: Press for a button, Toggle for a check
    // box or a checkable sidebar row.
    const std::optional<QDBusMessage> count =
        callOn(m_connection, element, QStringLiteral("org.freedesktop.DBus.Properties"),
               QStringLiteral("Get"), {actionInterface, QStringLiteral("NActions")});
    if (!count || count->arguments().constFirst().value<QDBusVariant>().variant().toInt() < 1)
        return false;
    QDBusMessage request = QDBusMessage::createMethodCall(element.service, element.path,
                                                          actionInterface, u"DoAction"_qs);
    request << 0;
    return m_connection.send(request);
}

std::string AccessibleApplication::describeShowingElements()
{
    QString description;
    findFirst([&](const AccessibleRef &element, int depth) {
        description +=
            QString(depth * 2, u' ') + roleName(element) + u" '"_qs + name(element) + u"'"_qs;
        if (!isEnabled(element))
            description += u" (disabled)"_qs;
        if (isFocused(element))
            description += u" (focused)"_qs;
        description += u'\n';
        return false;
    });
    if (description.isEmpty())
        return "(the application shows nothing on the accessibility bus)";
    return description.toStdString();
}

} // namespace pellora::e2e
