// Capture on a real X server: copies of another process (xclip) reach the history, a copy
// made while a password manager's window is in front does not, and the view model's own
// write never comes back as a new item. Long file lists are stored whole, within the history's
// storage limit, and a copy made after one follows it.
#include "backup/PrivateCloudSyncCoordinator.h"
#include "platform/accessibility/RecordingAccessibilityAnnouncer.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Scheduler.h"
#include "platform/defaults/InMemoryDefaultsStore.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "platform/loginitem/InMemoryLoginItem.h"
#include "platform/pasteboard/PasteboardType.h"
#include "platform/pasteboard/X11Pasteboard.h"
#include "platform/workspace/InMemoryWorkspace.h"
#include "platform/workspace/RecordingDesktopOpener.h"
#include "platform/workspace/X11RunningApplications.h"
#include "services/PelloraAnalytics.h"
#include "services/PelloraNetworkActivityMonitor.h"
#include "support/EventLoop.h"
#include "support/Processes.h"
#include "viewmodel/ControlledImageAnalyzer.h"
#include "viewmodel/ViewModel.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace pellora {
namespace {

class ViewModelCaptureX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(pasteboard.isAvailable());
        ASSERT_TRUE(applications.isConnected());
        defaults.setBool(QStringLiteral("onboarding.hasCompleted"), true);
        analytics.configureAnalytics(true);
        auto store = std::make_unique<ClipboardHistoryStore>(
            QUrl::fromLocalFile(folder.filePath(QStringLiteral("History"))), fileSystem, clock);
        viewModel = std::make_unique<ViewModel>(
            std::move(store), defaults, pasteboard, false, syncCoordinator,
            [] {
                return PelloraPermissionSnapshot{true, true, false};
            },
            [] {}, [] { return true; }, std::make_unique<viewmodeltest::ControlledImageAnalyzer>(),
            ViewModelEnvironment{clock, scheduler, fileSystem, analytics, announcer, workspace,
                                 applications, desktopOpener, loginItem});
    }

    void TearDown() override
    {
        viewModel.reset();
        for (QProcess *process : {&xclip, &window})
            test::stopProcess(*process);
    }

    // Another process copies the text (xclip keeps owning it); the view model is told of the
    // change, as the application's poll tells it, and its capture ends.
    void copyElsewhere(const QByteArray &text)
    {
        offerElsewhere(text, {}, [&] { return clipboardText() == text; });
        notify();
    }

    // Another process (xclip) owns the clipboard with the bytes as the MIME type (its default
    // when empty), once copied() says the copy is there.
    void offerElsewhere(const QByteArray &bytes, const QString &mimeType,
                        const std::function<bool()> &copied)
    {
        test::stopProcess(xclip);
        const std::int64_t before = pasteboard.changeCount();
        QStringList arguments{QStringLiteral("-selection"), QStringLiteral("clipboard"),
                              QStringLiteral("-quiet")};
        if (!mimeType.isEmpty())
            arguments << QStringLiteral("-t") << mimeType;
        xclip.start(QStringLiteral("xclip"), arguments);
        ASSERT_TRUE(xclip.waitForStarted(5000));
        xclip.write(bytes);
        xclip.closeWriteChannel();
        // The old owner's exit is a change too, and it may be seen only after `before` was
        // read: wait for the new copy itself.
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return pasteboard.changeCount() > before && copied(); }, 30));
    }

    QByteArray clipboardText() const { return firstItemData(PasteboardType::string); }

    QByteArray firstItemData(const QString &type) const
    {
        const std::optional<QList<PasteboardItem>> items = pasteboard.items();
        if (!items || items->isEmpty())
            return {};
        return items->first().data(type).value_or(QByteArray());
    }

    void notify()
    {
        viewModel->handlePasteboardChange();
        viewModel->waitForCapture();
    }

    QStringList titles() const
    {
        QStringList result;
        for (const ClipboardItem &clip : viewModel->clips())
            result.append(clip.title());
        return result;
    }

    QStringList storedClipFolders() const
    {
        return QDir(folder.filePath(QStringLiteral("History/Blobs")))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
    SystemClock clock;
    QtScheduler scheduler;
    PosixFileSystem fileSystem;
    InMemoryDefaultsStore defaults;
    X11Pasteboard pasteboard;
    X11RunningApplications applications;
    InMemoryWorkspace workspace;
    RecordingDesktopOpener desktopOpener;
    InMemoryLoginItem loginItem;
    RecordingAccessibilityAnnouncer announcer;
    RecordingAnalyticsClient analyticsClient;
    PelloraNetworkActivityMonitor networkMonitor;
    PelloraAnalytics analytics{analyticsClient, nullptr, true,
                               [] { return std::optional<QString>(QStringLiteral("/none")); },
                               networkMonitor};
    PrivateCloudSyncCoordinator syncCoordinator{
        std::make_shared<UnavailablePrivateCloudSyncTransport>(false)};
    std::unique_ptr<ViewModel> viewModel;
    QProcess xclip;
    QProcess window;
};

TEST_F(ViewModelCaptureX11Test, ForeignCopiesAreStoredButNotAPasswordManagersOrOurOwn)
{
    copyElsewhere("first copy");
    ASSERT_EQ(titles(), QStringList{QStringLiteral("first copy")});
    EXPECT_EQ(storedClipFolders().size(), 1);

    // A password manager's window (its window class only, no desktop entry) in front.
    window.start(QStringLiteral(PELLORA_WORKSPACE_FIXTURE_WINDOW),
                 {QStringLiteral("keepassxc"), QStringLiteral("keepassxc")});
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            const std::optional<RunningApplication> front = applications.frontmostApplication();
            return front && front->isNamedBy(QStringLiteral("org.keepassxc.keepassxc"));
        },
        10))
        << "the password manager's window never came to the front";
    copyElsewhere("hunter2");
    EXPECT_EQ(titles(), QStringList{QStringLiteral("first copy")});
    EXPECT_EQ(storedClipFolders().size(), 1);
    EXPECT_FALSE(viewModel->persistenceError());
    test::stopProcess(window);

    // Our own copy: its change is passed over, and nothing new is stored.
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            return !applications.frontmostApplication() ||
                   !applications.frontmostApplication()->isNamedBy(u"keepassxc"_qs);
        },
        10));
    copyElsewhere("second copy");
    ASSERT_EQ(titles(), (QStringList{u"second copy"_qs, u"first copy"_qs}));
    const ClipboardItem older = viewModel->clips().last();
    ASSERT_TRUE(viewModel->copyClip(older, false, false));
    ASSERT_TRUE(viewModel->ignoredPasteboardChangeCount());
    notify();
    EXPECT_FALSE(viewModel->ignoredPasteboardChangeCount());
    EXPECT_EQ(viewModel->clips().size(), 2);
    EXPECT_EQ(storedClipFolders().size(), 2);
}

// What the files under the folder take on disk.
std::int64_t sizeOnDisk(const QString &folder)
{
    std::int64_t bytes = 0;
    QDirIterator files(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        struct stat status;
        if (::lstat(QFile::encodeName(files.next()).constData(), &status) == 0)
            bytes += std::int64_t(status.st_blocks) * 512;
    }
    return bytes;
}

// A file manager's select-all in a large folder: a list of 100,000 files, CRLF-ended as the
// URI list format has it.
QByteArray uriList(const QByteArray &folder)
{
    QByteArray list;
    for (int index = 0; index < 100'000; ++index)
        list += "file:///home/user/" + folder + "/IMG_" + QByteArray::number(index) + ".jpg\r\n";
    return list;
}

// Each list takes over 400 MB on disk (a block a file), though its bytes are 4 MB: the limits
// let one in, not two. A text copied after the second list is stored after it, and the
// history folder stays within the storage limit.
TEST_F(ViewModelCaptureX11Test, LongFileListsAreStoredWithinTheStorageLimit)
{
    constexpr std::int64_t limit = 700'000'000;
    viewModel->setMaximumStoredBytes(limit);
    viewModel->setMaximumHistoryStorageBytes(limit);
    for (const QByteArray &folderName :
         {QByteArrayLiteral("Pictures"), QByteArrayLiteral("Music")}) {
        const QByteArray first = "file:///home/user/" + folderName + "/IMG_0.jpg";
        offerElsewhere(uriList(folderName), QStringLiteral("text/uri-list"),
                       [&] { return firstItemData(PasteboardType::fileURL) == first; });
        notify();
        ASSERT_FALSE(viewModel->persistenceError()) << viewModel->persistenceError()->toStdString();
    }
    copyElsewhere("copied after the lists");

    const QList<ClipboardItem> clips = viewModel->clips();
    ASSERT_EQ(clips.size(), 2);
    EXPECT_EQ(clips[0].title(), QStringLiteral("copied after the lists"));
    ASSERT_EQ(clips[1].items().size(), 100'000);
    EXPECT_EQ(clips[1].items().last().representations.first().loadData(),
              "file:///home/user/Music/IMG_99999.jpg");
    // The first list's folder is deleted off the main thread: waited for.
    viewModel->waitForWholeHistory()->waitUntilSaved();
    EXPECT_EQ(storedClipFolders().size(), 2);
    EXPECT_LE(sizeOnDisk(folder.filePath(QStringLiteral("History"))), limit);
}

} // namespace
} // namespace pellora
