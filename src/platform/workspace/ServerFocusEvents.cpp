#include "platform/workspace/ServerFocusEvents.h"

#include <QGuiApplication>

// X headers come after every C++ and Qt header.
#include <xcb/xcb.h>

namespace pellora {

bool isServerFocusIn(const QByteArray &eventType, const void *message)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_FOCUS_IN)
        return false;
    // Only the pointer lies in the window while the focus is elsewhere.
    const auto *focusIn = static_cast<const xcb_focus_in_event_t *>(message);
    return focusIn->detail != XCB_NOTIFY_DETAIL_POINTER &&
           focusIn->detail != XCB_NOTIFY_DETAIL_POINTER_ROOT &&
           focusIn->detail != XCB_NOTIFY_DETAIL_NONE;
}

bool windowSystemReportsServerFocus()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace pellora
