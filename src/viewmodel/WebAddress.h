#pragma once

#include <QStringView>
#include <QUrl>
#include <optional>

namespace pellora {

// The one check every address passes before Pellora hands it to the browser (an item's
// "Open URL", a detected address or QR code, the preview's links): only http and https
// addresses leave, in any letter case of the scheme; file, javascript, custom-scheme and
// relative addresses never do.
bool isWebAddress(const QUrl &url);
// The text, exactly as given (not trimmed), as such an address; none otherwise.
std::optional<QUrl> webAddress(QStringView text);

} // namespace pellora
