#include "platform/updater/dialogs/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace pellora {

bool DesktopUrlOpener::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace pellora
