#include "app/OwnWindowKeyCatcher.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

namespace pellora {

OwnWindowKeyCatcher::OwnWindowKeyCatcher(SetAside setAside)
    : m_setAside(std::move(setAside))
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

OwnWindowKeyCatcher::~OwnWindowKeyCatcher()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool OwnWindowKeyCatcher::eventFilter(QObject *watched, QEvent *event)
{
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    // A key comes from the window system to the window first, then to its widgets: it is
    // taken there, once.
    if (!isKey || !event->spontaneous() || !qobject_cast<QWindow *>(watched))
        return false;
    const quint32 keycode = static_cast<QKeyEvent *>(event)->nativeScanCode();
    if (keycode < 8 || keycode > 255)
        return false;
    return m_setAside(static_cast<unsigned char>(keycode), event->type() == QEvent::KeyPress);
}

} // namespace pellora
