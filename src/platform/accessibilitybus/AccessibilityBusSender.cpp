#include "platform/accessibilitybus/AccessibilityBusSender.h"

#include "platform/accessibilitybus/BusThreadChannel.h"
#include "platform/accessibilitybus/DeadlineBusConnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <dbus/dbus.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <variant>

namespace pellora {

namespace {

struct OpenJob {
    QByteArray address;
    quint64 attempt = 0;
};
struct CloseJob {};
using SenderJob = std::variant<CloseJob, OpenJob, AccessibilityBusAnnouncement>;

// AT-SPI's object event: kind, detail1 (the live level), detail2, the text, no properties.
DBusMessagePointer announcementEvent(const AccessibilityBusAnnouncement &announcement)
{
    const QByteArray path = announcement.path.toUtf8();
    if (!dbus_validate_path(path.constData(), nullptr))
        return nullptr;
    DBusMessagePointer event(
        dbus_message_new_signal(path.constData(), "org.a11y.atspi.Event.Object", "Announcement"));
    if (!event)
        return nullptr;
    const QByteArray text = announcement.text.toUtf8();
    const char *kind = "";
    const char *textData = text.constData();
    const dbus_int32_t level = announcement.level;
    const dbus_int32_t detail2 = 0;
    DBusMessageIter arguments, variant, properties;
    dbus_message_iter_init_append(event.get(), &arguments);
    const bool built =
        dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &kind) &&
        dbus_message_iter_append_basic(&arguments, DBUS_TYPE_INT32, &level) &&
        dbus_message_iter_append_basic(&arguments, DBUS_TYPE_INT32, &detail2) &&
        dbus_message_iter_open_container(&arguments, DBUS_TYPE_VARIANT, "s", &variant) &&
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &textData) &&
        dbus_message_iter_close_container(&arguments, &variant) &&
        dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &properties) &&
        dbus_message_iter_close_container(&arguments, &properties);
    return built ? std::move(event) : nullptr;
}

} // namespace

struct AccessibilityBusSenderChannel : BusThreadChannel {
    std::deque<SenderJob> jobs;
    // Main thread only: null once the owner is gone.
    AccessibilityBusSender *owner = nullptr;

    // Main thread only: the sending thread's reports.
    void opened(quint64 attempt, bool connected)
    {
        if (owner)
            owner->onOpened(attempt, connected);
    }
    void lost(quint64 attempt)
    {
        if (owner)
            owner->onLost(attempt);
    }
};

namespace {

class SenderWorker {
public:
    SenderWorker(std::shared_ptr<AccessibilityBusSenderChannel> channel, int deadlineMilliseconds)
        : m_channel(std::move(channel))
        , m_deadlineMilliseconds(deadlineMilliseconds)
    {
    }

    void run()
    {
        SenderJob job;
        while (next(job)) {
            if (const auto *open = std::get_if<OpenJob>(&job))
                openBus(*open);
            else if (const auto *announcement = std::get_if<AccessibilityBusAnnouncement>(&job))
                sendOnBus(*announcement);
            else
                dropBus();
        }
        dropBus();
    }

private:
    // Takes the next job, waiting for one; false once the owner is gone.
    bool next(SenderJob &job)
    {
        std::unique_lock lock(m_channel->mutex);
        m_channel->wake.wait(lock,
                             [&] { return m_channel->stopping || !m_channel->jobs.empty(); });
        if (m_channel->stopping)
            return false;
        job = std::move(m_channel->jobs.front());
        m_channel->jobs.pop_front();
        return true;
    }

    void openBus(const OpenJob &open)
    {
        dropBus();
        m_attempt = open.attempt;
        std::unique_ptr<DeadlineBusConnection> bus =
            DeadlineBusConnection::open(open.address, QDeadlineTimer(m_deadlineMilliseconds));
        if (bus) {
            const std::lock_guard lock(m_channel->mutex);
            if (m_channel->stopping)
                return;
            m_channel->busSocket = bus->socket();
            m_bus = std::move(bus);
        }
        report([attempt = open.attempt, connected = m_bus != nullptr](
                   AccessibilityBusSenderChannel &channel) { channel.opened(attempt, connected); });
    }

    void sendOnBus(const AccessibilityBusAnnouncement &announcement)
    {
        if (!m_bus)
            return;
        const DBusMessagePointer event = announcementEvent(announcement);
        if (!event || m_bus->send(*event, QDeadlineTimer(m_deadlineMilliseconds)))
            return;
        dropBus();
        report([attempt = m_attempt](AccessibilityBusSenderChannel &channel) {
            channel.lost(attempt);
        });
    }

    void dropBus()
    {
        {
            const std::lock_guard lock(m_channel->mutex);
            m_channel->busSocket = -1;
        }
        m_bus.reset();
    }

    // Hands the report to the main thread, where the owner lives (or is gone by then).
    template <typename Report>
    void report(Report deliver)
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application, [channel = m_channel, deliver] { deliver(*channel); },
                Qt::QueuedConnection);
    }

    std::shared_ptr<AccessibilityBusSenderChannel> m_channel;
    int m_deadlineMilliseconds;
    quint64 m_attempt = 0;
    std::unique_ptr<DeadlineBusConnection> m_bus;
};

} // namespace

AccessibilityBusSender::AccessibilityBusSender(int deadlineMilliseconds, QObject *parent)
    : QObject(parent)
    , m_channel(std::make_shared<AccessibilityBusSenderChannel>())
{
    m_channel->owner = this;
    runOnItsOwnThread(std::make_shared<SenderWorker>(m_channel, deadlineMilliseconds));
}

AccessibilityBusSender::~AccessibilityBusSender()
{
    m_channel->stop([&] { m_channel->owner = nullptr; });
}

void AccessibilityBusSender::open(const QByteArray &address)
{
    m_connected = false;
    {
        const std::lock_guard lock(m_channel->mutex);
        m_channel->jobs.push_back(OpenJob{address, ++m_attempt});
    }
    m_channel->wake.notify_all();
}

void AccessibilityBusSender::send(const AccessibilityBusAnnouncement &announcement)
{
    {
        const std::lock_guard lock(m_channel->mutex);
        m_channel->jobs.push_back(announcement);
    }
    m_channel->wake.notify_all();
}

void AccessibilityBusSender::close()
{
    m_connected = false;
    ++m_attempt;
    {
        const std::lock_guard lock(m_channel->mutex);
        m_channel->jobs.push_back(CloseJob{});
    }
    m_channel->wake.notify_all();
}

void AccessibilityBusSender::onOpened(quint64 attempt, bool connected)
{
    // A report on a connection asked for before the last open or close says nothing now.
    if (attempt != m_attempt)
        return;
    m_connected = connected;
    Q_EMIT opened(connected);
}

void AccessibilityBusSender::onLost(quint64 attempt)
{
    if (attempt != m_attempt || !m_connected)
        return;
    m_connected = false;
    Q_EMIT lost();
}

} // namespace pellora
