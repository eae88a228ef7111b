#include "platform/focus/X11ActiveWindowProcess.h"

#include <cstdlib>
#include <cstring>

// XCB reports a failed request in its reply instead of through a process-wide error handler,
// so a window that is destroyed between two reads costs nothing but an empty answer.
#include <xcb/xcb.h>

namespace pellora {

namespace {

using Reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The first 32-bit item of a window property of the given type.
std::optional<quint32> readCardinal(xcb_connection_t *connection, xcb_window_t window,
                                    xcb_atom_t property, xcb_atom_t type)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, property, type, 0, 1);
    xcb_generic_error_t *error = nullptr;
    Reply reply(xcb_get_property_reply(connection, cookie, &error), &std::free);
    std::free(error);
    if (!reply || reply->type != type || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
}

} // namespace

struct X11ActiveWindowProcess::Connection {
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t windowProcess = XCB_ATOM_NONE;

    ~Connection()
    {
        if (connection)
            xcb_disconnect(connection);
    }
};

X11ActiveWindowProcess::X11ActiveWindowProcess(QByteArray displayName)
    : m_displayName(std::move(displayName))
{
}

X11ActiveWindowProcess::~X11ActiveWindowProcess() = default;

bool X11ActiveWindowProcess::ensureConnected()
{
    if (m_connection && !xcb_connection_has_error(m_connection->connection))
        return true;
    m_connection.reset();
    auto connection = std::make_unique<Connection>();
    int screenNumber = 0;
    connection->connection =
        xcb_connect(m_displayName.isEmpty() ? nullptr : m_displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(connection->connection))
        return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection->connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return false;
    connection->root = screens.data->root;
    connection->activeWindow = internAtom(connection->connection, "_NET_ACTIVE_WINDOW");
    connection->windowProcess = internAtom(connection->connection, "_NET_WM_PID");
    if (connection->activeWindow == XCB_ATOM_NONE || connection->windowProcess == XCB_ATOM_NONE)
        return false;
    m_connection = std::move(connection);
    return true;
}

std::optional<qint64> X11ActiveWindowProcess::activeWindowProcessId()
{
    if (!ensureConnected())
        return std::nullopt;
    Connection &c = *m_connection;
    const std::optional<quint32> window =
        readCardinal(c.connection, c.root, c.activeWindow, XCB_ATOM_WINDOW);
    if (!window || *window == XCB_WINDOW_NONE)
        return std::nullopt;
    const std::optional<quint32> process =
        readCardinal(c.connection, *window, c.windowProcess, XCB_ATOM_CARDINAL);
    if (!process || *process == 0)
        return std::nullopt;
    return qint64(*process);
}

} // namespace pellora
