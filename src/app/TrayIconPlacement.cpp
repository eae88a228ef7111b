#include "app/TrayIconPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <optional>
#include <xcb/xcb.h>

namespace pellora {

namespace {

constexpr int lookAgainMilliseconds = 50;

// The window's parent on the X server: the root until the tray takes the window in. None when
// the server cannot tell.
std::optional<xcb_window_t> parentOnTheServer(WId window, xcb_window_t *root)
{
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return std::nullopt;
    xcb_connection_t *connection = x11->connection();
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(
        connection, xcb_query_tree(connection, xcb_window_t(window)), nullptr);
    if (!tree)
        return std::nullopt;
    *root = tree->root;
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    return parent;
}

} // namespace

TrayIconPlacement::TrayIconPlacement(QSystemTrayIcon &icon, QObject *parent)
    : QObject(parent)
    , m_icon(icon)
    , m_patience(new QTimer(this))
    , m_lookAgain(new QTimer(this))
{
    m_patience->setSingleShot(true);
    connect(m_patience, &QTimer::timeout, this, &TrayIconPlacement::runWaiting);
    // The panel moving the icon within the screen tells the icon nothing: looked at again.
    m_lookAgain->setInterval(lookAgainMilliseconds);
    connect(m_lookAgain, &QTimer::timeout, this, [this] {
        if (isPlaced())
            runWaiting();
    });
}

TrayIconPlacement::~TrayIconPlacement() = default;

QWidget *TrayIconPlacement::iconWindow() const
{
    // The toolkit's window for an icon of the XEMBED tray (it makes one per shown icon, and we
    // show one).
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->inherits("QSystemTrayIconSys") ||
            window->objectName() == QLatin1String("QSystemTrayIconSys"))
            return window;
    }
    return nullptr;
}

bool TrayIconPlacement::isPlaced()
{
    if (!m_icon.isVisible() || !QSystemTrayIcon::isSystemTrayAvailable())
        return true;
    QWidget *window = iconWindow();
    if (!window || !window->internalWinId())
        return !window; // made, not yet on the server: not placed
    xcb_window_t root = XCB_NONE;
    const std::optional<xcb_window_t> parent = parentOnTheServer(window->internalWinId(), &root);
    if (parent && *parent == root)
        return false;
    // Taken in, the icon may still stand at the screen's corner while the panel makes room
    // for it and moves to its place.
    return m_icon.geometry().topLeft() != QPoint(0, 0);
}

void TrayIconPlacement::whenPlaced(std::function<void()> placed, double patienceSeconds)
{
    if (isPlaced()) {
        placed();
        return;
    }
    m_waiting.push_back(std::move(placed));
    // The tray's taking the window in moves and resizes it within the panel, and has it
    // painted there: each is a moment to look again.
    if (QWidget *window = iconWindow(); window && window != m_watched) {
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = window;
        window->installEventFilter(this);
    }
    if (!m_patience->isActive())
        m_patience->start(int(patienceSeconds * 1000));
    m_lookAgain->start();
}

bool TrayIconPlacement::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Paint:
    case QEvent::WinIdChange:
        if (!m_waiting.empty() && isPlaced()) {
            // After the toolkit has handled the event: the geometry is the panel's then.
            QTimer::singleShot(0, this, &TrayIconPlacement::runWaiting);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TrayIconPlacement::runWaiting()
{
    m_patience->stop();
    m_lookAgain->stop();
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = nullptr;
    for (const std::function<void()> &placed : std::exchange(m_waiting, {}))
        placed();
}

} // namespace pellora
