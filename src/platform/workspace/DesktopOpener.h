#pragma once

#include <QList>
#include <QUrl>

namespace pellora {

// Hands addresses and files to the desktop: the user's browser or handler for an address,
// the file manager for files. Which addresses may be opened is the caller's decision.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;

    // Opens the address with the desktop's handler for its scheme; false when the desktop
    // refused or has none.
    virtual bool openUrl(const QUrl &url) = 0;
    // Shows the files selected in the file manager; when the file manager cannot select
    // items, opens the folder holding the first of them. Only local file addresses count;
    // false when there are none or nothing could be shown.
    virtual bool revealFiles(const QList<QUrl> &fileUrls) = 0;
};

} // namespace pellora
