#include "platform/workspace/X11RunningApplications.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSet>
#include <QSocketNotifier>
#include <cstdlib>

// X headers come after every C++ and Qt header.
#include <xcb/xcb.h>

namespace pellora {

namespace {

// Bounds of what is read from a window property: names of 1 KiB, lists of 16,384 windows.
constexpr uint32_t maximumNameWords = 256;
constexpr uint32_t maximumClientWords = 16384;

// The EWMH "source indication" of a pager, which window managers do not treat as focus
// stealing: the user asked for the window through us.
constexpr uint32_t pagerSource = 2;

struct FreeWithC {
    void operator()(void *pointer) const { std::free(pointer); }
};
template<typename Reply>
using Owned = std::unique_ptr<Reply, FreeWithC>;

using PropertyReply = Owned<xcb_get_property_reply_t>;

// The reply of a property request; none when the request failed (the window is gone) or the
// property is absent.
PropertyReply propertyReply(xcb_connection_t *connection, xcb_get_property_cookie_t cookie)
{
    xcb_generic_error_t *error = nullptr;
    PropertyReply reply(xcb_get_property_reply(connection, cookie, &error));
    std::free(error);
    if (!reply || reply->type == XCB_NONE)
        return nullptr;
    return reply;
}

QByteArray propertyBytes(const PropertyReply &reply)
{
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QList<quint64> propertyWords(const PropertyReply &reply)
{
    QList<quint64> words;
    if (!reply || reply->format != 32)
        return words;
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        words.append(values[i]);
    return words;
}

// Text of a property that should be UTF-8 (a broken one still gives what it can).
QString propertyText(const PropertyReply &reply)
{
    QByteArray bytes = propertyBytes(reply);
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return QString::fromUtf8(bytes);
}

} // namespace

struct X11RunningApplications::Connection {
    ~Connection()
    {
        notifier.reset();
        if (xcb)
            xcb_disconnect(xcb);
    }

    bool isUsable() const { return xcb && !xcb_connection_has_error(xcb); }

    xcb_get_property_cookie_t requestProperty(xcb_window_t window, xcb_atom_t property,
                                              uint32_t words) const
    {
        return xcb_get_property(xcb, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, words);
    }

    xcb_connection_t *xcb = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t activeWindowAtom = XCB_NONE;
    xcb_atom_t clientListAtom = XCB_NONE;
    xcb_atom_t pidAtom = XCB_NONE;
    xcb_atom_t gtkApplicationIdAtom = XCB_NONE;
    xcb_atom_t kdeDesktopFileAtom = XCB_NONE;
    std::unique_ptr<QSocketNotifier> notifier;
    bool activeWindowChanged = false;
    bool clientListChanged = false;
    // Activations are signalled only after the first look at the desktop.
    bool started = false;
};

namespace {

RunningApplication currentApplicationNamed(const QString &bundleIdentifier)
{
    RunningApplication current;
    current.bundleIdentifier = bundleIdentifier;
    current.linuxNames = {bundleIdentifier};
    current.localizedName = QGuiApplication::applicationDisplayName();
    current.processIdentifier = QCoreApplication::applicationPid();
    return current;
}

} // namespace

X11RunningApplications::X11RunningApplications(QString ownBundleIdentifier,
                                               QStringList applicationFolders,
                                               QByteArray displayName, QObject *parent)
    : RunningApplications(parent)
    , m_connection(std::make_unique<Connection>())
    , m_installed(std::move(applicationFolders))
    , m_resolver(m_installed, currentApplicationNamed(ownBundleIdentifier))
{
    Connection &x = *m_connection;
    int screenNumber = 0;
    x.xcb = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (!x.isUsable())
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x.xcb));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return;
    x.root = screens.data->root;

    const struct {
        const char *name;
        xcb_atom_t *atom;
    } atoms[] = {
        {"_NET_ACTIVE_WINDOW", &x.activeWindowAtom},
        {"_NET_CLIENT_LIST", &x.clientListAtom},
        {"_NET_WM_PID", &x.pidAtom},
        {"_GTK_APPLICATION_ID", &x.gtkApplicationIdAtom},
        {"_KDE_NET_WM_DESKTOP_FILE", &x.kdeDesktopFileAtom},
    };
    QList<xcb_intern_atom_cookie_t> cookies;
    for (const auto &atom : atoms)
        cookies.append(xcb_intern_atom(x.xcb, 0, uint16_t(qstrlen(atom.name)), atom.name));
    for (qsizetype i = 0; i < cookies.size(); ++i) {
        Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(x.xcb, cookies[i], nullptr));
        if (!reply)
            return;
        *atoms[i].atom = reply->atom;
    }

    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x.xcb, x.root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(x.xcb);
    x.notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x.xcb),
                                                   QSocketNotifier::Read);
    QObject::connect(x.notifier.get(), &QSocketNotifier::activated, this,
                     [this] { takeInEvents(); });

    x.clientListChanged = true;
    x.activeWindowChanged = true;
    takeInEvents();
    x.started = true;
}

X11RunningApplications::~X11RunningApplications() = default;

bool X11RunningApplications::isConnected() const
{
    return m_connection->isUsable() && m_connection->root != XCB_NONE;
}

void X11RunningApplications::takeInEvents()
{
    Connection &x = *m_connection;
    if (!isConnected()) {
        // A lost server makes the socket readable for ever: stop listening.
        if (x.notifier)
            x.notifier->setEnabled(false);
        return;
    }
    // Reading a property may queue further events in the connection without the socket
    // becoming readable again, so the queue is emptied until nothing is left to read.
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(x.xcb)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
                if (notify->window == x.root && notify->atom == x.activeWindowAtom)
                    x.activeWindowChanged = true;
                else if (notify->window == x.root && notify->atom == x.clientListAtom)
                    x.clientListChanged = true;
            }
            std::free(event);
        }
        if (!x.clientListChanged && !x.activeWindowChanged)
            break;
        if (x.clientListChanged)
            readClientList();
        if (x.activeWindowChanged)
            readActiveWindow();
        if (!x.isUsable())
            break;
    }
}

void X11RunningApplications::readClientList()
{
    Connection &x = *m_connection;
    x.clientListChanged = false;
    const PropertyReply reply = propertyReply(
        x.xcb, x.requestProperty(x.root, x.clientListAtom, maximumClientWords));
    m_clients = propertyWords(reply);
    const QSet<quint64> present(m_clients.cbegin(), m_clients.cend());
    m_described.removeIf([&](const auto &entry) {
        return !present.contains(entry.key()) && entry.key() != m_activeWindow;
    });
    m_lastActiveWindow.removeIf([&](const auto &entry) {
        return !present.contains(entry.value());
    });
}

void X11RunningApplications::readActiveWindow()
{
    Connection &x = *m_connection;
    x.activeWindowChanged = false;
    const PropertyReply reply =
        propertyReply(x.xcb, x.requestProperty(x.root, x.activeWindowAtom, 1));
    const QList<quint64> words = propertyWords(reply);
    m_activeWindow = words.isEmpty() ? 0 : words.first();
    if (m_activeWindow == 0)
        return;
    const RunningApplication active = describe(m_activeWindow);
    m_lastActiveWindow.insert(active.processIdentifier != 0 ? active.processIdentifier
                                                            : -qint64(m_activeWindow),
                              m_activeWindow);
    const bool sameApplication = m_lastActivated &&
                                 m_lastActivated->processIdentifier ==
                                     active.processIdentifier &&
                                 m_lastActivated->bundleIdentifier == active.bundleIdentifier;
    if (sameApplication)
        return;
    m_lastActivated = active;
    if (!x.started)
        return;
    // Queued, so that a question that took the event in never calls back into its asker.
    QMetaObject::invokeMethod(
        this, [this, active] { Q_EMIT applicationActivated(active); }, Qt::QueuedConnection);
}

const RunningApplication &X11RunningApplications::describe(quint64 window)
{
    const auto known = m_described.constFind(window);
    if (known != m_described.constEnd())
        return *known;
    Connection &x = *m_connection;
    const xcb_window_t id = xcb_window_t(window);
    // Every request goes out before the first answer is awaited: one round trip in all.
    const auto pid = x.requestProperty(id, x.pidAtom, 1);
    const auto windowClass = x.requestProperty(id, XCB_ATOM_WM_CLASS, maximumNameWords);
    const auto gtkId = x.requestProperty(id, x.gtkApplicationIdAtom, maximumNameWords);
    const auto kdeFile = x.requestProperty(id, x.kdeDesktopFileAtom, maximumNameWords);

    WindowIdentity identity;
    identity.window = window;
    const QList<quint64> pids = propertyWords(propertyReply(x.xcb, pid));
    identity.processIdentifier = pids.isEmpty() ? 0 : qint64(pids.first());
    // WM_CLASS holds the instance name and the class, each ended by a NUL.
    const QList<QByteArray> classNames = propertyBytes(propertyReply(x.xcb, windowClass))
                                             .split('\0');
    identity.windowInstance = QString::fromLocal8Bit(classNames.value(0));
    identity.windowClass = QString::fromLocal8Bit(classNames.value(1));
    identity.gtkApplicationId = propertyText(propertyReply(x.xcb, gtkId));
    identity.kdeDesktopFile = propertyText(propertyReply(x.xcb, kdeFile));
    return *m_described.insert(window, m_resolver.resolve(identity));
}

std::optional<quint64> X11RunningApplications::windowOf(const RunningApplication &application)
{
    if (application.window != 0 && m_clients.contains(application.window))
        return application.window;
    if (application.processIdentifier == 0)
        return std::nullopt;
    const quint64 last = m_lastActiveWindow.value(application.processIdentifier);
    if (last != 0 && m_clients.contains(last))
        return last;
    for (const quint64 window : std::as_const(m_clients)) {
        if (describe(window).processIdentifier == application.processIdentifier)
            return window;
    }
    return std::nullopt;
}

std::optional<RunningApplication> X11RunningApplications::frontmostApplication()
{
    takeInEvents();
    if (m_activeWindow == 0 || !isConnected())
        return std::nullopt;
    return describe(m_activeWindow);
}

QList<RunningApplication> X11RunningApplications::runningApplications()
{
    takeInEvents();
    QList<RunningApplication> running;
    QHash<qint64, qsizetype> positionOfProcess;
    for (const quint64 window : std::as_const(m_clients)) {
        const RunningApplication &application = describe(window);
        if (application.processIdentifier == 0) {
            running.append(application);
            continue;
        }
        const auto known = positionOfProcess.constFind(application.processIdentifier);
        if (known == positionOfProcess.constEnd()) {
            positionOfProcess.insert(application.processIdentifier, running.size());
            running.append(application);
        }
    }
    // Each process is represented by the window of it that was active last.
    for (RunningApplication &application : running) {
        const quint64 last = m_lastActiveWindow.value(application.processIdentifier);
        if (application.processIdentifier != 0 && last != 0 && m_clients.contains(last))
            application = describe(last);
    }
    return running;
}

RunningApplication X11RunningApplications::currentApplication() const
{
    return m_resolver.currentApplication();
}

bool X11RunningApplications::activate(const RunningApplication &application)
{
    takeInEvents();
    if (!isConnected())
        return false;
    const std::optional<quint64> window = windowOf(application);
    if (!window)
        return false;
    Connection &x = *m_connection;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(*window);
    message.type = x.activeWindowAtom;
    message.data.data32[0] = pagerSource;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = uint32_t(m_activeWindow);
    xcb_send_event(x.xcb, 0, x.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(x.xcb);
    return x.isUsable();
}

bool X11RunningApplications::isActiveAndFrontmost(const RunningApplication &application)
{
    takeInEvents();
    if (m_activeWindow == 0 || !isConnected())
        return false;
    if (application.window != 0 && application.window == m_activeWindow)
        return true;
    return application.processIdentifier != 0 &&
           describe(m_activeWindow).processIdentifier == application.processIdentifier;
}

bool X11RunningApplications::isTerminated(const RunningApplication &application)
{
    takeInEvents();
    return !windowOf(application);
}

} // namespace pellora
