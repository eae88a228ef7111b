#include "platform/accessibility/ToolkitAccessibilityGate.h"

#include "platform/accessibilitybus/DeadlineBusConnection.h"

#include <QAccessible>
#include <QDeadlineTimer>

#include <dbus/dbus.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace pellora {

namespace {

const char *const addressVariable = "AT_SPI_BUS_ADDRESS";

// The one argument of a reply, of the given type; none for an error or another type.
template <typename Value>
std::optional<Value> onlyArgument(DBusMessage *reply, int type)
{
    Value value{};
    if (!reply || !dbus_message_get_args(reply, nullptr, type, &value, DBUS_TYPE_INVALID))
        return std::nullopt;
    return value;
}

// Whether the bridge may join: false only when an accessibility bus is there and it, or the
// service that tells its address, did not answer by the deadline.
bool busAnswers(const QDeadlineTimer &deadline)
{
    QByteArray address = qgetenv(addressVariable);
    if (address.isEmpty()) {
        const std::unique_ptr<DeadlineBusConnection> session =
            DeadlineBusConnection::open(sessionBusAddress(), deadline);
        // Without a session bus the bridge finds no accessibility service either.
        if (!session)
            return true;
        DBusMessagePointer ownerQuestion = methodCall(
            QStringLiteral(DBUS_SERVICE_DBUS), QStringLiteral(DBUS_PATH_DBUS),
            QStringLiteral(DBUS_INTERFACE_DBUS), QStringLiteral("NameHasOwner"));
        const char *service = "org.a11y.Bus";
        if (!ownerQuestion || !dbus_message_append_args(ownerQuestion.get(), DBUS_TYPE_STRING,
                                                        &service, DBUS_TYPE_INVALID))
            return true;
        const std::optional<dbus_bool_t> running = onlyArgument<dbus_bool_t>(
            session->call(*ownerQuestion, deadline).get(), DBUS_TYPE_BOOLEAN);
        // A session bus that does not answer holds up the toolkit whatever the bridge does.
        if (!running || !*running)
            return true;
        const DBusMessagePointer addressQuestion =
            methodCall(QString::fromLatin1(service), QStringLiteral("/org/a11y/bus"),
                       QString::fromLatin1(service), QStringLiteral("GetAddress"));
        if (!addressQuestion)
            return true;
        const std::optional<const char *> answer = onlyArgument<const char *>(
            session->call(*addressQuestion, deadline).get(), DBUS_TYPE_STRING);
        if (!answer)
            return false;
        address = *answer;
    }
    return DeadlineBusConnection::open(address, deadline) != nullptr;
}

} // namespace

struct AccessibilityBusLook {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<bool> answered;
    QDeadlineTimer deadline;
};

ToolkitAccessibilityGate::ToolkitAccessibilityGate(int deadlineMilliseconds)
    : m_look(std::make_shared<AccessibilityBusLook>())
{
    m_look->deadline = QDeadlineTimer(deadlineMilliseconds);
    // The thread holds what it uses and ends by the deadline; nothing waits for it to end.
    std::thread([look = m_look] {
        const bool answered = busAnswers(look->deadline);
        {
            const std::lock_guard lock(look->mutex);
            look->answered = answered;
        }
        look->done.notify_all();
    }).detach();
}

ToolkitAccessibilityGate::~ToolkitAccessibilityGate() = default;

bool ToolkitAccessibilityGate::makeBridge()
{
    bool answered = false;
    {
        std::unique_lock lock(m_look->mutex);
        m_look->done.wait_until(lock, m_look->deadline.deadline<std::chrono::steady_clock>(),
                                [&] { return m_look->answered.has_value(); });
        answered = m_look->answered.value_or(false);
    }
    if (answered) {
        QAccessible::isActive();
        return true;
    }
    const std::optional<QByteArray> given = qEnvironmentVariableIsSet(addressVariable)
                                                ? std::optional(qgetenv(addressVariable))
                                                : std::nullopt;
    qputenv(addressVariable, noBusAddress);
    QAccessible::isActive();
    if (given)
        qputenv(addressVariable, *given);
    else
        qunsetenv(addressVariable);
    return false;
}

} // namespace pellora
