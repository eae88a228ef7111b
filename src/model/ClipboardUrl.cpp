#include "model/ClipboardUrl.h"

namespace pellora::clipboardurl {

std::optional<QUrl> parse(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    QUrl url(text.toString(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QUrl standardizedFileUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return url;
    return url.adjusted(QUrl::NormalizePathSegments);
}

QString path(const QUrl &url)
{
    QString decoded = url.path(QUrl::FullyDecoded);
    while (decoded.size() > 1 && decoded.endsWith(u'/'))
        decoded.chop(1);
    return decoded;
}

QString lastPathComponent(const QUrl &url)
{
    const QString decoded = path(url);
    if (decoded == u"/")
        return decoded;
    return decoded.sliced(decoded.lastIndexOf(u'/') + 1);
}

} // namespace pellora::clipboardurl
