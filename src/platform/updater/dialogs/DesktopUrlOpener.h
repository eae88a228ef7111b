#pragma once

#include "platform/updater/UrlOpener.h"

namespace pellora {

// The desktop's own opener (xdg-open or the desktop portal, as Qt chooses). Needs a
// QGuiApplication.
class DesktopUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QUrl &url) override;
};

} // namespace pellora
