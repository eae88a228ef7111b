#include "platform/workspace/X11RunningApplications.h"

#include "platform/xconnection/X11ConnectionLoss.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSet>
#include <QSocketNotifier>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <array>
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

// Has the X server carry out every request that the toolkit's connection has sent so far (a
// window of ours unmapped, another one mapped): those it makes to the window manager then
// reach it before any request sent after this on another connection.
void letTheServerCatchUpWithTheToolkit()
{
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *toolkit = x11->connection();
    std::free(xcb_get_input_focus_reply(toolkit, xcb_get_input_focus(toolkit), nullptr));
}

struct FreeWithC {
    void operator()(void *pointer) const { std::free(pointer); }
};
template <typename Reply> using Owned = std::unique_ptr<Reply, FreeWithC>;

using PropertyReply = Owned<xcb_get_property_reply_t>;

// The reply of a property request; none when the request failed (then failed is set: the
// window is gone) or the property is absent.
PropertyReply propertyReply(xcb_connection_t *connection, xcb_get_property_cookie_t cookie,
                            bool *failed = nullptr)
{
    xcb_generic_error_t *error = nullptr;
    PropertyReply reply(xcb_get_property_reply(connection, cookie, &error));
    if (failed && (error || !reply))
        *failed = true;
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

// What tells one application process from another. Sandboxed applications (Flatpak) report
// the process id inside their sandbox, which several of them can share, so the bundle
// identifier is part of it. A window without a process id stands alone.
QString processKey(const RunningApplication &application)
{
    if (application.processIdentifier == 0)
        return QStringLiteral("window ") + QString::number(application.window);
    return QString::number(application.processIdentifier) + u' ' + application.bundleIdentifier;
}

bool isSameProcess(const RunningApplication &left, const RunningApplication &right)
{
    return left.processIdentifier != 0 && left.processIdentifier == right.processIdentifier &&
           left.bundleIdentifier == right.bundleIdentifier;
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
    xcb_atom_t currentDesktopAtom = XCB_NONE;
    xcb_atom_t windowDesktopAtom = XCB_NONE;
    xcb_atom_t windowNameAtom = XCB_NONE;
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

    const struct {
        const char *name;
        xcb_atom_t *atom;
    } atoms[] = {
        {"_NET_ACTIVE_WINDOW", &x.activeWindowAtom},
        {"_NET_CLIENT_LIST", &x.clientListAtom},
        {"_NET_WM_PID", &x.pidAtom},
        {"_GTK_APPLICATION_ID", &x.gtkApplicationIdAtom},
        {"_KDE_NET_WM_DESKTOP_FILE", &x.kdeDesktopFileAtom},
        {"_NET_CURRENT_DESKTOP", &x.currentDesktopAtom},
        {"_NET_WM_DESKTOP", &x.windowDesktopAtom},
        {"_NET_WM_NAME", &x.windowNameAtom},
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

    // Only now is the connection of use: isConnected() looks for the root window.
    x.root = screens.data->root;
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x.xcb, x.root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(x.xcb);
    x.notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x.xcb), QSocketNotifier::Read);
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
        // A lost server makes the socket readable for ever: stop listening, and say so once.
        if (x.notifier && x.notifier->isEnabled()) {
            x.notifier->setEnabled(false);
            X11ConnectionLoss::tell();
        }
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
        noteActivation();
        if (!x.isUsable())
            break;
    }
}

void X11RunningApplications::readClientList()
{
    Connection &x = *m_connection;
    x.clientListChanged = false;
    const PropertyReply reply =
        propertyReply(x.xcb, x.requestProperty(x.root, x.clientListAtom, maximumClientWords));
    const QSet<quint64> before(m_clients.cbegin(), m_clients.cend());
    m_clients = propertyWords(reply);
    const QSet<quint64> present(m_clients.cbegin(), m_clients.cend());
    // X servers reuse the ids of destroyed windows: a window new to the list is looked up
    // afresh even when an earlier window of the same id was described.
    m_described.removeIf([&](const auto &entry) {
        const bool isNew = present.contains(entry.key()) && !before.contains(entry.key());
        return isNew || (!present.contains(entry.key()) && entry.key() != m_activeWindow);
    });
    m_lastActiveWindow.removeIf(
        [&](const auto &entry) { return !present.contains(entry.value()); });
    m_suiteWindows.removeIf([&](quint64 window) { return !present.contains(window); });
}

void X11RunningApplications::readActiveWindow()
{
    Connection &x = *m_connection;
    x.activeWindowChanged = false;
    const PropertyReply reply =
        propertyReply(x.xcb, x.requestProperty(x.root, x.activeWindowAtom, 1));
    const QList<quint64> words = propertyWords(reply);
    m_activeWindow = words.isEmpty() ? 0 : words.first();
    // The window manager may name a window it has not listed yet, or still name one that is
    // gone (whose id the server may already have given to a new window): the list is read
    // again, and only a listed window counts as active.
    if (m_activeWindow != 0 && !m_clients.contains(m_activeWindow))
        readClientList();
}

bool X11RunningApplications::hasActiveWindow() const
{
    return m_activeWindow != 0 && m_clients.contains(m_activeWindow);
}

void X11RunningApplications::noteActivation()
{
    if (!hasActiveWindow())
        return;
    const RunningApplication active = describe(m_activeWindow);
    m_lastActiveWindow.insert(processKey(active), m_activeWindow);
    if (m_lastActivated && processKey(*m_lastActivated) == processKey(active))
        return;
    m_lastActivated = active;
    if (!m_connection->started)
        return;
    // Queued, so that a question that took the event in never calls back into its asker.
    QMetaObject::invokeMethod(
        this, [this, active] { Q_EMIT applicationActivated(active); }, Qt::QueuedConnection);
}

RunningApplication X11RunningApplications::describe(quint64 window)
{
    describeAll({window});
    const auto known = m_described.constFind(window);
    if (known != m_described.constEnd())
        return *known;
    // A window that is gone says nothing; its id may soon belong to another window.
    RunningApplication gone;
    gone.window = window;
    return gone;
}

void X11RunningApplications::describeAll(const QList<quint64> &windows)
{
    struct Requests {
        quint64 window;
        xcb_get_property_cookie_t pid, windowClass, gtkId, kdeFile, title;
    };
    Connection &x = *m_connection;
    // A suite's window may show another part of the suite by now: read again.
    for (const quint64 window : windows) {
        if (m_suiteWindows.contains(window))
            m_described.remove(window);
    }
    // Every request goes out before the first answer is awaited: one round trip in all.
    QList<Requests> pending;
    for (const quint64 window : windows) {
        if (m_described.contains(window))
            continue;
        const xcb_window_t id = xcb_window_t(window);
        pending.append({window, x.requestProperty(id, x.pidAtom, 1),
                        x.requestProperty(id, XCB_ATOM_WM_CLASS, maximumNameWords),
                        x.requestProperty(id, x.gtkApplicationIdAtom, maximumNameWords),
                        x.requestProperty(id, x.kdeDesktopFileAtom, maximumNameWords),
                        x.requestProperty(id, x.windowNameAtom, maximumNameWords)});
    }
    for (const Requests &requests : std::as_const(pending)) {
        WindowIdentity identity;
        identity.window = requests.window;
        bool gone = false;
        const QList<quint64> pids = propertyWords(propertyReply(x.xcb, requests.pid, &gone));
        identity.processIdentifier = pids.isEmpty() ? 0 : qint64(pids.first());
        // WM_CLASS holds the instance name and the class, each ended by a NUL.
        const QList<QByteArray> classNames =
            propertyBytes(propertyReply(x.xcb, requests.windowClass, &gone)).split('\0');
        identity.windowInstance = QString::fromLocal8Bit(classNames.value(0));
        identity.windowClass = QString::fromLocal8Bit(classNames.value(1));
        identity.gtkApplicationId = propertyText(propertyReply(x.xcb, requests.gtkId, &gone));
        identity.kdeDesktopFile = propertyText(propertyReply(x.xcb, requests.kdeFile, &gone));
        identity.title = propertyText(propertyReply(x.xcb, requests.title, &gone));
        if (gone)
            continue;
        m_described.insert(requests.window, m_resolver.resolve(identity));
        if (isSuiteWindow(identity))
            m_suiteWindows.insert(requests.window);
    }
}

QString X11RunningApplications::windowTitle(quint64 window)
{
    if (window == 0 || !isConnected())
        return {};
    Connection &x = *m_connection;
    return propertyText(propertyReply(
        x.xcb, x.requestProperty(xcb_window_t(window), x.windowNameAtom, maximumNameWords)));
}

bool X11RunningApplications::isPresent(quint64 window) const
{
    return window != 0 && m_clients.contains(window);
}

std::optional<quint64> X11RunningApplications::windowOf(const RunningApplication &application)
{
    if (isPresent(application.window))
        return application.window;
    if (application.processIdentifier == 0)
        return std::nullopt;
    const quint64 last = m_lastActiveWindow.value(processKey(application));
    if (isPresent(last))
        return last;
    describeAll(m_clients);
    for (const quint64 window : std::as_const(m_clients)) {
        if (isSameProcess(describe(window), application))
            return window;
    }
    return std::nullopt;
}

std::optional<RunningApplication> X11RunningApplications::frontmostApplication()
{
    takeInEvents();
    if (!hasActiveWindow() || !isConnected())
        return std::nullopt;
    return describe(m_activeWindow);
}

QList<RunningApplication> X11RunningApplications::runningApplications()
{
    takeInEvents();
    QList<RunningApplication> running;
    describeAll(m_clients);
    QSet<QString> listed;
    for (const quint64 window : std::as_const(m_clients)) {
        const RunningApplication application = describe(window);
        const QString key = processKey(application);
        if (listed.contains(key))
            continue;
        listed.insert(key);
        // Each process is represented by the window of it that was active last.
        const quint64 last = m_lastActiveWindow.value(key);
        running.append(last != 0 && last != window && m_clients.contains(last) ? describe(last)
                                                                               : application);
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
    // The window manager is to read the request after what our windows did before it: after a
    // sheet of ours was unmapped, say, and the window manager gave its keyboard to a window of
    // its choice, not before.
    letTheServerCatchUpWithTheToolkit();
    Connection &x = *m_connection;
    const auto send = [&x](xcb_window_t target, xcb_atom_t type, std::array<uint32_t, 3> data) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = target;
        message.type = type;
        std::copy(data.cbegin(), data.cend(), message.data.data32);
        xcb_send_event(x.xcb, 0, x.root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
    };
    // Not every window manager follows an activation to another workspace (openbox leaves
    // the window where it is): a pager shows the workspace first.
    if (const std::optional<uint32_t> workspace = otherWorkspaceOf(*window))
        send(x.root, x.currentDesktopAtom, {*workspace, XCB_CURRENT_TIME, 0});
    send(xcb_window_t(*window), x.activeWindowAtom,
         {pagerSource, XCB_CURRENT_TIME, uint32_t(m_activeWindow)});
    xcb_flush(x.xcb);
    return x.isUsable();
}

bool X11RunningApplications::isOnAnotherWorkspace(const RunningApplication &application)
{
    takeInEvents();
    const std::optional<quint64> window = windowOf(application);
    return window && otherWorkspaceOf(*window);
}

std::optional<uint32_t> X11RunningApplications::otherWorkspaceOf(quint64 window)
{
    if (!isConnected())
        return std::nullopt;
    Connection &x = *m_connection;
    const xcb_get_property_cookie_t shown = x.requestProperty(x.root, x.currentDesktopAtom, 1);
    const xcb_get_property_cookie_t own =
        x.requestProperty(xcb_window_t(window), x.windowDesktopAtom, 1);
    const QList<quint64> current = propertyWords(propertyReply(x.xcb, shown));
    const QList<quint64> workspace = propertyWords(propertyReply(x.xcb, own));
    // 0xFFFFFFFF: the window shows on every workspace.
    constexpr quint64 everyWorkspace = 0xFFFFFFFF;
    if (current.isEmpty() || workspace.isEmpty() || workspace.first() == everyWorkspace ||
        workspace.first() == current.first())
        return std::nullopt;
    return uint32_t(workspace.first());
}

bool X11RunningApplications::isActiveAndFrontmost(const RunningApplication &application)
{
    takeInEvents();
    if (!hasActiveWindow() || !isConnected())
        return false;
    if (application.window != 0 && application.window == m_activeWindow)
        return true;
    return isSameProcess(describe(m_activeWindow), application);
}

bool X11RunningApplications::isTerminated(const RunningApplication &application)
{
    takeInEvents();
    return !windowOf(application);
}

} // namespace pellora
