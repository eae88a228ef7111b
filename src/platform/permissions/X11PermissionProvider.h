#pragma once

#include "platform/permissions/PermissionProvider.h"

#include <QByteArray>

namespace pellora {

// On X11 any client may post key events once the server offers XTEST: trusted and can-post
// both mean "an X11 session with XTEST"; X11 has no secure keyboard entry to report.
class X11PermissionProvider final : public PermissionProvider {
public:
    // `displayName` empty: the display named by $DISPLAY.
    explicit X11PermissionProvider(QByteArray displayName = {});

    bool isProcessTrusted() override { return hasXTestSession(); }
    bool canPostKeyboardEvents() override { return hasXTestSession(); }
    bool isSecureInputEnabled() override { return false; }

private:
    bool hasXTestSession();

    QByteArray m_displayName;
    // A server does not gain or lose XTEST while it runs, so a found one is remembered; a
    // missing server or extension is asked again next time.
    bool m_found = false;
};

} // namespace pellora
