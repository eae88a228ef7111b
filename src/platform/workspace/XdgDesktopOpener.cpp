#include "platform/workspace/XdgDesktopOpener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

namespace pellora {

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

} // namespace

bool XdgDesktopOpener::openUrl(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool XdgDesktopOpener::revealFiles(const QList<QUrl> &fileUrls)
{
    QStringList uris;
    for (const QUrl &url : fileUrls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            uris.append(QString::fromUtf8(url.adjusted(QUrl::NormalizePathSegments).toEncoded()));
    }
    if (uris.isEmpty())
        return false;
    const QUrl first(uris.first());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return openFolderOf(first);
    QDBusMessage call = QDBusMessage::createMethodCall(
        fileManagerService, fileManagerPath, fileManagerService, QStringLiteral("ShowItems"));
    call << uris << QString();
    // Asynchronous: a file manager that the bus must start first could take seconds.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, first] {
        watcher->deleteLater();
        if (watcher->isError())
            openFolderOf(first);
    });
    return true;
}

bool XdgDesktopOpener::openFolderOf(const QUrl &fileUrl)
{
    const QFileInfo file(fileUrl.toLocalFile());
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
}

} // namespace pellora
