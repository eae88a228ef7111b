#pragma once

#include <QUrl>

namespace pellora {

// Hands an address to the desktop's URL opener (the user's browser for web pages).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the desktop refused or has no opener for it.
    virtual bool openUrl(const QUrl &url) = 0;
};

} // namespace pellora
