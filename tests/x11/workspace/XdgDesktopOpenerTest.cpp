// Revealing files through org.freedesktop.FileManager1 on the test session's bus, and the
// fallback to opening the folder when no file manager offers that service.
#include "platform/workspace/XdgDesktopOpener.h"
#include "support/EventLoop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <gtest/gtest.h>

namespace pellora {
namespace {

// Stands in for a file manager on the session bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shownItems;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shownItems.append(uris);
    }
};

// Receives what QDesktopServices would have handed to the desktop.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

const QString service = QStringLiteral("org.freedesktop.FileManager1");

TEST(XdgDesktopOpenerTest, FilesAreShownByTheFileManagerOnTheSessionBus)
{
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                        QStringLiteral("fake-file-manager"));
    ASSERT_TRUE(bus.isConnected());
    FakeFileManager fileManager;
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(service));

    XdgDesktopOpener opener;
    EXPECT_TRUE(opener.revealFiles({QUrl::fromLocalFile("/tmp/a folder/100%.txt"),
                                    QUrl("https://example.com/not-a-file"),
                                    QUrl::fromLocalFile("/tmp/b/../c.png")}));
    EXPECT_TRUE(test::processEventsUntil([&] { return !fileManager.shownItems.isEmpty(); }));
    ASSERT_EQ(fileManager.shownItems.size(), 1);
    EXPECT_EQ(fileManager.shownItems.first(),
              (QStringList{"file:///tmp/a%20folder/100%25.txt", "file:///tmp/c.png"}));
    EXPECT_FALSE(opener.revealFiles({QUrl("https://example.com/")}));

    bus.unregisterService(service);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
}

TEST(XdgDesktopOpenerTest, WithoutAFileManagerServiceTheFolderIsOpened)
{
    const QDBusConnectionInterface *names = QDBusConnection::sessionBus().interface();
    ASSERT_TRUE(names);
    if (names->activatableServiceNames().value().contains(service))
        GTEST_SKIP() << "a file manager on this machine offers " << service.toStdString();
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "open");

    XdgDesktopOpener opener;
    EXPECT_TRUE(opener.revealFiles({QUrl::fromLocalFile("/tmp/a folder/x.txt")}));
    EXPECT_TRUE(test::processEventsUntil([&] { return !opened.urls.isEmpty(); }));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile("/tmp/a folder")});

    EXPECT_TRUE(opener.openUrl(QUrl("https://example.com/page")));
    EXPECT_EQ(opened.urls.last(), QUrl("https://example.com/page"));
    EXPECT_FALSE(opener.openUrl(QUrl()));

    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

} // namespace
} // namespace pellora

#include "XdgDesktopOpenerTest.moc"
