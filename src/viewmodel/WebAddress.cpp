#include "viewmodel/WebAddress.h"

#include "model/ClipboardUrl.h"

namespace pellora {

bool isWebAddress(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

std::optional<QUrl> webAddress(QStringView text)
{
    std::optional<QUrl> url = clipboardurl::parse(text);
    if (!url || !isWebAddress(*url))
        return std::nullopt;
    return url;
}

} // namespace pellora
