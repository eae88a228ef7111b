#include "automation/bus/ServingConnection.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <atomic>
#include <cstring>
#include <dbus/dbus.h>
#include <sys/ioctl.h>

namespace pellora {

namespace {

const QString limitsExceeded = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");
const QString callTooLarge = QStringLiteral("The call is larger than any this program accepts.");

int fixedElementSize(int type)
{
    switch (type) {
    case DBUS_TYPE_BYTE:
        return 1;
    case DBUS_TYPE_INT16:
    case DBUS_TYPE_UINT16:
        return 2;
    case DBUS_TYPE_BOOLEAN:
    case DBUS_TYPE_INT32:
    case DBUS_TYPE_UINT32:
        return 4;
    case DBUS_TYPE_INT64:
    case DBUS_TYPE_UINT64:
    case DBUS_TYPE_DOUBLE:
        return 8;
    default:
        return 0; // not read as a block (file descriptors among them)
    }
}

// The bytes the arguments from iterator on take, counted until they pass budget: never more
// than budget plus one argument's bound is read.
long argumentBytes(DBusMessageIter *iterator, long budget)
{
    long total = 0;
    for (int type = dbus_message_iter_get_arg_type(iterator);
         type != DBUS_TYPE_INVALID && total <= budget;
         dbus_message_iter_next(iterator), type = dbus_message_iter_get_arg_type(iterator)) {
        if (type == DBUS_TYPE_STRING || type == DBUS_TYPE_OBJECT_PATH ||
            type == DBUS_TYPE_SIGNATURE) {
            const char *value = nullptr;
            dbus_message_iter_get_basic(iterator, &value);
            total += 4 + long(::strnlen(value, size_t(budget - total) + 1));
        } else if (dbus_type_is_container(type)) {
            DBusMessageIter inner;
            dbus_message_iter_recurse(iterator, &inner);
            const int elementSize =
                type == DBUS_TYPE_ARRAY
                    ? fixedElementSize(dbus_message_iter_get_element_type(iterator))
                    : 0;
            if (elementSize > 0) {
                const void *elements = nullptr;
                int count = 0;
                dbus_message_iter_get_fixed_array(&inner, &elements, &count);
                total += 4 + long(count) * elementSize;
            } else {
                total += 4 + argumentBytes(&inner, budget - total);
            }
        } else {
            total += 8;
        }
    }
    return total;
}

} // namespace

// Stands in for Qt's reading of one connection, on the thread Qt reads it on.
class ConnectionReader final : public QObject {
    Q_OBJECT

public:
    explicit ConnectionReader(DBusConnection *connection)
        : m_connection(connection)
    {
    }

    // The reader of the connection, if it is served.
    static ConnectionReader *of(DBusConnection *connection)
    {
        return slot() < 0 ? nullptr
                          : static_cast<ConnectionReader *>(
                                ::dbus_connection_get_data(connection, slot()));
    }

    // Called on the reader's thread: from now on the connection is read here.
    void takeOver()
    {
        ::dbus_connection_set_data(m_connection, slot(), this, nullptr);
        ::dbus_connection_set_watch_functions(m_connection, &ConnectionReader::addWatch,
                                              &ConnectionReader::removeWatch,
                                              &ConnectionReader::toggleWatch, this, nullptr);
        // Whatever Qt read before and has not dispatched yet goes through the doors too.
        dispatchAll();
    }

    void setDoor(const QString &objectPath, CallDoor door)
    {
        QMutexLocker locker(&m_doorsMutex);
        if (door)
            m_doors.insert(objectPath, std::move(door));
        else
            m_doors.remove(objectPath);
    }

    void setReadLimit(long readLimit)
    {
        m_readLimit = readLimit;
        ::dbus_connection_set_max_received_size(m_connection, readLimit);
    }

private:
    struct Notifiers {
        QPointer<QSocketNotifier> read;
        QPointer<QSocketNotifier> write;
    };

    static dbus_int32_t &slot()
    {
        // libdbus keeps one number per kind of data attached to connections.
        static dbus_int32_t number = [] {
            dbus_int32_t allocated = -1;
            ::dbus_connection_allocate_data_slot(&allocated);
            return allocated;
        }();
        return number;
    }

    bool onOwnThread() const { return QThread::currentThread() == thread(); }

    // libdbus tells of its watches on any thread; the notifiers live on the reader's.
    static dbus_bool_t addWatch(DBusWatch *watch, void *data)
    {
        auto *reader = static_cast<ConnectionReader *>(data);
        {
            QMutexLocker locker(&reader->m_watchesMutex);
            reader->m_watches.insert(watch, {});
        }
        reader->onOwnThread() ? reader->makeNotifiers(watch)
                              : reader->onThread([reader, watch] { reader->makeNotifiers(watch); });
        return true;
    }

    static void removeWatch(DBusWatch *watch, void *data)
    {
        auto *reader = static_cast<ConnectionReader *>(data);
        QMutexLocker locker(&reader->m_watchesMutex);
        const Notifiers notifiers = reader->m_watches.take(watch);
        for (QSocketNotifier *notifier : {notifiers.read.data(), notifiers.write.data()}) {
            if (notifier) {
                notifier->disconnect();
                notifier->deleteLater();
            }
        }
    }

    // Reading is paused and resumed here: wherever libdbus decides it, the notifier is
    // switched on its own thread.
    static void toggleWatch(DBusWatch *watch, void *data)
    {
        auto *reader = static_cast<ConnectionReader *>(data);
        reader->onOwnThread() ? reader->followWatch(watch)
                              : reader->onThread([reader, watch] { reader->followWatch(watch); });
    }

    template <typename Step> void onThread(Step step)
    {
        QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
    }

    void makeNotifiers(DBusWatch *watch)
    {
        QMutexLocker locker(&m_watchesMutex);
        const auto found = m_watches.find(watch);
        if (found == m_watches.end())
            return; // removed before this thread came to it
        const int fd = ::dbus_watch_get_unix_fd(watch);
        const unsigned int flags = ::dbus_watch_get_flags(watch);
        if (flags & DBUS_WATCH_READABLE)
            found->read = notifierFor(watch, fd, QSocketNotifier::Read, DBUS_WATCH_READABLE);
        if (flags & DBUS_WATCH_WRITABLE)
            found->write = notifierFor(watch, fd, QSocketNotifier::Write, DBUS_WATCH_WRITABLE);
        enable(*found, ::dbus_watch_get_enabled(watch));
    }

    QSocketNotifier *notifierFor(DBusWatch *watch, int fd, QSocketNotifier::Type type,
                                 unsigned int condition)
    {
        auto *notifier = new QSocketNotifier(fd, type, this);
        connect(notifier, &QSocketNotifier::activated, this,
                [this, watch, condition] { handle(watch, condition); });
        return notifier;
    }

    void followWatch(DBusWatch *watch)
    {
        QMutexLocker locker(&m_watchesMutex);
        const auto found = m_watches.find(watch);
        if (found != m_watches.end())
            enable(*found, ::dbus_watch_get_enabled(watch));
    }

    static void enable(const Notifiers &notifiers, bool enabled)
    {
        for (QSocketNotifier *notifier : {notifiers.read.data(), notifiers.write.data()}) {
            if (notifier)
                notifier->setEnabled(enabled);
        }
    }

    // libdbus reads a few kilobytes each time it is told the socket is readable: while more has
    // arrived it is told again here rather than through the event loop, a bounded number of
    // times so that the thread's other events still come.
    void handle(DBusWatch *watch, unsigned int condition)
    {
        constexpr int maximumRounds = 256;
        for (int round = 0; round < maximumRounds; ++round) {
            {
                QMutexLocker locker(&m_watchesMutex);
                if (!m_watches.contains(watch))
                    return;
                if (round > 0 &&
                    (condition != DBUS_WATCH_READABLE || !::dbus_watch_get_enabled(watch) ||
                     !hasUnread(::dbus_watch_get_unix_fd(watch)))) {
                    return;
                }
            }
            // Not under the lock: libdbus may pause or resume reading from inside.
            ::dbus_watch_handle(watch, condition);
            dispatchAll();
        }
    }

    static bool hasUnread(int fd)
    {
        int bytes = 0;
        return ::ioctl(fd, FIONREAD, &bytes) == 0 && bytes > 0;
    }

    // Dispatches the messages read so far, one at a time, each first shown to its door.
    void dispatchAll()
    {
        while (DBusMessage *message = ::dbus_connection_borrow_message(m_connection)) {
            const std::optional<CallRefusal> refusal = refusalOf(message);
            if (!refusal) {
                ::dbus_connection_return_message(m_connection, message);
                if (::dbus_connection_dispatch(m_connection) != DBUS_DISPATCH_DATA_REMAINS)
                    return;
                continue;
            }
            ::dbus_connection_steal_borrowed_message(m_connection, message);
            if (!::dbus_message_get_no_reply(message)) {
                DBusMessage *error =
                    ::dbus_message_new_error(message, refusal->errorName.toUtf8().constData(),
                                             refusal->message.toUtf8().constData());
                if (error) {
                    ::dbus_connection_send(m_connection, error, nullptr);
                    ::dbus_message_unref(error);
                }
            }
            // Released here, on the reading thread: reading goes on at once.
            ::dbus_message_unref(message);
        }
    }

    std::optional<CallRefusal> refusalOf(DBusMessage *message)
    {
        if (::dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL)
            return std::nullopt;
        CallDoor door;
        {
            QMutexLocker locker(&m_doorsMutex);
            door = m_doors.value(QString::fromUtf8(::dbus_message_get_path(message)));
        }
        if (door) {
            if (std::optional<CallRefusal> refusal = door(message))
                return refusal;
        }
        DBusMessageIter arguments;
        const long readLimit = m_readLimit;
        if (::dbus_message_iter_init(message, &arguments) &&
            argumentBytes(&arguments, readLimit) > readLimit) {
            return CallRefusal{limitsExceeded, callTooLarge};
        }
        return std::nullopt;
    }

    DBusConnection *m_connection;
    std::atomic<long> m_readLimit = 0;
    QMutex m_watchesMutex;
    QHash<DBusWatch *, Notifiers> m_watches;
    QMutex m_doorsMutex;
    QHash<QString, CallDoor> m_doors;
};

bool ServingConnection::serve(const QDBusConnection &connection, long readLimit)
{
    auto *raw = static_cast<DBusConnection *>(connection.internalPointer());
    QDBusConnectionInterface *bus = connection.interface();
    if (!raw || !connection.isConnected() || !bus)
        return false;
    ConnectionReader *reader = ConnectionReader::of(raw);
    if (!reader) {
        // Qt reads the connection on the thread its bus interface lives on, and owns the
        // reader from there on: it goes when the connection goes.
        QObject *owner = bus->parent();
        reader = new ConnectionReader(raw);
        reader->setReadLimit(readLimit);
        reader->moveToThread(owner->thread());
        QMetaObject::invokeMethod(
            reader,
            [reader, owner] {
                reader->setParent(owner);
                reader->takeOver();
            },
            Qt::BlockingQueuedConnection);
    }
    reader->setReadLimit(readLimit);
    return true;
}

void ServingConnection::setDoor(const QDBusConnection &connection, const QString &objectPath,
                                CallDoor door)
{
    auto *raw = static_cast<DBusConnection *>(connection.internalPointer());
    if (ConnectionReader *reader = raw ? ConnectionReader::of(raw) : nullptr)
        reader->setDoor(objectPath, std::move(door));
}

} // namespace pellora

#include "ServingConnection.moc"
