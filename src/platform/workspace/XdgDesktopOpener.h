#pragma once

#include "platform/workspace/DesktopOpener.h"

#include <QObject>

namespace pellora {

// Addresses go to the desktop's handler (QDesktopServices, which asks the desktop portal or
// xdg-open); files to the file manager through org.freedesktop.FileManager1 on the session
// bus, which selects them in a window of their folder. A file manager that does not offer
// that service, or does not answer, gets the folder of the first file opened instead.
class XdgDesktopOpener final : public QObject, public DesktopOpener {
    Q_OBJECT

public:
    using QObject::QObject;

    bool openUrl(const QUrl &url) override;
    bool revealFiles(const QList<QUrl> &fileUrls) override;

private:
    bool openFolderOf(const QUrl &fileUrl);
};

} // namespace pellora
