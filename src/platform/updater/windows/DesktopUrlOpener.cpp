#include "platform/updater/windows/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace pellora {

bool DesktopUrlOpener::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace pellora
