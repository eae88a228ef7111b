// Source-application icons from untrusted references, and thumbnails made off the paint path.
#include "PickerFixture.h"
#include "picker/ClipListView.h"
#include "picker/SourceApplicationIcons.h"
#include "picker/ThumbnailCache.h"
#include "platform/image/ImageFixtures.h"
#include "platform/pasteboard/PasteboardType.h"
#include "platform/workspace/InstalledApplications.h"
#include "platform/workspace/XdgWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pellora {
namespace {

const Date now = Date::fromSecondsSinceReferenceDate(800000000.0);

class SourceApplicationIconsTest : public ::testing::Test {
protected:
    SourceApplicationIconsTest()
    {
        applications = root.filePath(u"applications"_qs);
        elsewhere = root.filePath(u"elsewhere"_qs);
        QDir().mkpath(applications);
        QDir().mkpath(elsewhere);
    }

    // A one-colour PNG at path, used as an application's icon.
    QString picture(const QString &name, QColor color)
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = root.filePath(name + u".png"_qs);
        image.save(path);
        return path;
    }
    QString desktopFile(const QString &folder, const QString &id, const QString &iconPath)
    {
        const QString path = folder + u'/' + id + u".desktop"_qs;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=" + id.toUtf8() +
                   "\nIcon=" + iconPath.toUtf8() + "\nExec=/bin/false\n");
        return path;
    }
    static ClipboardItem itemWith(std::optional<QString> reference, std::optional<QString> id)
    {
        return ClipboardItem({.id = QUuid::createUuid(),
                              .createdAt = now,
                              .sourceApplicationName = u"App"_qs,
                              .sourceApplicationBundleIdentifier = std::move(id),
                              .sourceApplicationIconReference = std::move(reference)});
    }
    // The colour the icon shows, or none.
    std::optional<QColor> colorOf(const ClipboardItem &item)
    {
        const std::optional<QPixmap> pixmap = icons.pixmap(item, QSize(8, 8));
        if (!pixmap)
            return std::nullopt;
        return pixmap->toImage().pixelColor(4, 4);
    }

    QTemporaryDir root;
    QString applications;
    QString elsewhere;
    InstalledApplications installed{{root.filePath(u"applications"_qs)}};
    XdgWorkspace workspace{{root.filePath(u"applications"_qs)}};
    SourceApplicationIcons icons{installed, workspace};
};

TEST_F(SourceApplicationIconsTest, ReferenceIsUsedOnlyInsideTheApplicationFolders)
{
    const QString inside =
        desktopFile(applications, u"org.example.Inside"_qs, picture(u"red"_qs, Qt::red));
    desktopFile(applications, u"org.example.ById"_qs, picture(u"green"_qs, Qt::green));
    const QString outside =
        desktopFile(elsewhere, u"org.example.Outside"_qs, picture(u"blue"_qs, Qt::blue));
    QFile::link(outside, applications + u"/link.desktop"_qs);
    const QString textFile = root.filePath(u"notes.txt"_qs);
    QFile(textFile).open(QIODevice::WriteOnly);
    const QString fifo = applications + u"/fifo.desktop"_qs;
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    struct Case {
        const char *name;
        std::optional<QString> reference;
        std::optional<QString> id;
        std::optional<QColor> color;
    };
    const Case cases[] = {
        {"inside the folders", inside, u"org.example.ById"_qs, QColor(Qt::red)},
        {"outside: looked up by id", outside, u"org.example.ById"_qs, QColor(Qt::green)},
        {"a link inside leading outside", applications + u"/link.desktop"_qs,
         u"org.example.ById"_qs, QColor(Qt::green)},
        {"dot-dot out of the folder",
         applications + u"/../elsewhere/org.example.Outside.desktop"_qs, std::nullopt,
         std::nullopt},
        {"not a desktop entry", textFile, u"org.example.ById"_qs, QColor(Qt::green)},
        {"a fifo is never opened", fifo, std::nullopt, std::nullopt},
        {"removed application, unknown id", applications + u"/gone.desktop"_qs,
         u"org.example.Gone"_qs, std::nullopt},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::optional<QColor> color = colorOf(itemWith(testCase.reference, testCase.id));
        ASSERT_EQ(color.has_value(), testCase.color.has_value());
        if (color) {
            EXPECT_EQ(color->rgb(), testCase.color->rgb());
        }
    }
}

TEST_F(SourceApplicationIconsTest, IconsAreLookedUpOnceUntilCleared)
{
    const QString inside =
        desktopFile(applications, u"org.example.Inside"_qs, picture(u"red"_qs, Qt::red));
    const ClipboardItem item = itemWith(inside, std::nullopt);
    ASSERT_TRUE(colorOf(item));
    QFile::remove(inside);
    EXPECT_TRUE(colorOf(item)) << "kept from the first look-up";
    icons.clear();
    EXPECT_FALSE(colorOf(item));
}

// The picker's rows draw the application's own icon where it is installed, and the dashed
// symbol where it is not.
class PickerRowIconsTest : public pickertest::PickerTest {
protected:
    QTemporaryDir root;
    QString folder = root.filePath(u"applications"_qs);
    InstalledApplications installed{{folder}};
    XdgWorkspace workspace{{folder}};
    SourceApplicationIcons sourceIcons{installed, workspace};
};

TEST_F(PickerRowIconsTest, RowsShowTheInstalledApplicationsIcon)
{
    QDir().mkpath(folder);
    QImage magenta(32, 32, QImage::Format_ARGB32);
    magenta.fill(Qt::magenta);
    const QString picture = root.filePath(u"editor.png"_qs);
    ASSERT_TRUE(magenta.save(picture));
    QFile entry(folder + u"/org.example.Editor.desktop"_qs);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=/bin/false\nIcon=" +
                picture.toUtf8() + "\n");
    entry.close();

    setHistory({{.title = u"from the editor"_qs,
                 .application = u"Editor"_qs,
                 .applicationId = u"org.example.Editor"_qs}});
    icons = &sourceIcons;
    showColumn();
    QCoreApplication::processEvents();
    const QImage rows = column->list->viewport()->grab().toImage();
    int magentaPixels = 0;
    for (int y = 0; y < rows.height(); ++y) {
        for (int x = 0; x < rows.width(); ++x)
            magentaPixels += rows.pixelColor(x, y) == QColor(Qt::magenta);
    }
    EXPECT_GE(magentaPixels, 16) << "the row shows no application icon";
}

ClipboardItem imageItem(const QByteArray &bytes)
{
    return ClipboardItem(
        {.id = QUuid::createUuid(),
         .createdAt = now,
         .kind = ClipboardItem::Kind::image,
         .items = {ClipboardPayloadItem({ClipboardRepresentation(PasteboardType::png, bytes)})}});
}

ThumbnailCache::Thumbnail settled(ThumbnailCache &cache, const ClipboardItem &item)
{
    cache.waitForPending();
    QCoreApplication::sendPostedEvents();
    return cache.thumbnail(item);
}

TEST(ThumbnailCacheTest, MadeOnAWorkerScaledOnceToTheTile)
{
    ThumbnailCache cache(QSize(48, 48));
    std::vector<QUuid> ready;
    QObject::connect(&cache, &ThumbnailCache::thumbnailReady,
                     [&](const QUuid &id) { ready.push_back(id); });

    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const ClipboardItem picture = imageItem(imagefixtures::encoded(wide, "PNG"));
    EXPECT_EQ(cache.thumbnail(picture).state, ThumbnailCache::State::pending);
    EXPECT_EQ(cache.thumbnail(picture).state, ThumbnailCache::State::pending);
    const ThumbnailCache::Thumbnail thumbnail = settled(cache, picture);
    ASSERT_EQ(thumbnail.state, ThumbnailCache::State::ready);
    EXPECT_EQ(thumbnail.image.size(), QSize(48, 48));
    EXPECT_EQ(ready, std::vector<QUuid>{picture.id()});

    const ClipboardItem broken = imageItem("not a picture");
    cache.thumbnail(broken);
    EXPECT_EQ(settled(cache, broken).state, ThumbnailCache::State::none);

    const ClipboardItem text = pickertest::makeItem({.title = u"t"_qs}, now);
    EXPECT_EQ(cache.thumbnail(text).state, ThumbnailCache::State::none);
}

} // namespace
} // namespace pellora
