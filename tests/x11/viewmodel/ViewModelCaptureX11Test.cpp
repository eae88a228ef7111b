// Capture on a real X server: copies of another process (xclip) reach the history, a copy
// made while a password manager's window is in front does not, the view model's own write
// never comes back as a new item, and a copy whose owner exits right after answering is kept.
// Long file lists take about what their bytes take on disk, come back whole, and a copy made
// after one follows it.
#include "app/AppDelegate.h"
#include "backup/PrivateCloudSyncCoordinator.h"
#include "platform/accessibility/RecordingAccessibilityAnnouncer.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Scheduler.h"
#include "platform/defaults/InMemoryDefaultsStore.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "platform/json/Json.h"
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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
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
        delegate.reset();
        viewModel.reset();
        for (QProcess *process : {&xclip, &window})
            test::stopProcess(*process);
        for (const std::unique_ptr<QProcess> &process : owners)
            test::stopProcess(*process);
        // stress-ng ends its workers when it is asked to end, not when it is killed.
        load.terminate();
        if (!load.waitForFinished(10000))
            test::stopProcess(load);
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
        // The count may have seen an earlier copy only after `before` was read: wait for the
        // new copy itself.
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

    // A window of another application (its window class only, no desktop entry) in front:
    // the source of the copies made meanwhile, known by `name`.
    void bringWindowToFront(const QString &windowClass, const QString &name)
    {
        window.start(QStringLiteral(PELLORA_WORKSPACE_FIXTURE_WINDOW),
                     {windowClass.toLower(), windowClass});
        ASSERT_TRUE(test::processEventsUntil(
            [&] {
                const std::optional<RunningApplication> front = applications.frontmostApplication();
                return front && front->isNamedBy(name);
            },
            10))
            << windowClass.toStdString() << "'s window never came to the front";
    }

    // The application's poll and change listener tell the view model of each change, as in
    // the running application: every change starts a capture of its own, which cancels the
    // one in progress.
    void watchAsTheApplicationDoes()
    {
        delegate = std::make_unique<AppDelegate>(RunModes{}, pasteboard, scheduler, defaults,
                                                 nullptr, AppDelegate::SingleInstanceCheck());
        QObject::connect(delegate.get(), &AppDelegate::pasteboardDidChange, viewModel.get(),
                         &ViewModel::handlePasteboardChange);
        QObject::connect(viewModel.get(), &ViewModel::didStoreClip, viewModel.get(),
                         [this](const ClipboardItem &clip) {
                             stored.append(
                                 clip.title() + u" from "_qs +
                                 clip.sourceApplicationBundleIdentifier().value_or(u"nowhere"_qs));
                         });
        ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    }

    QProcess &startOwner(const QString &program, const QStringList &arguments,
                         const QByteArray &input = {})
    {
        owners.push_back(std::make_unique<QProcess>());
        QProcess &owner = *owners.back();
        owner.start(program, arguments);
        EXPECT_TRUE(owner.waitForStarted(5000)) << program.toStdString();
        if (!input.isNull()) {
            owner.write(input);
            owner.closeWriteChannel();
        }
        return owner;
    }

    // xclip offering the text for one paste only: it exits once it has served it.
    QProcess &xclipForOnePaste(const QByteArray &text)
    {
        return startOwner(u"xclip"_qs,
                          {u"-selection"_qs, u"clipboard"_qs, u"-quiet"_qs, u"-loops"_qs, u"1"_qs},
                          text);
    }

    QProcess &ownerOfTheTest(const QStringList &arguments)
    {
        return startOwner(QStringLiteral(PELLORA_CLIPBOARD_OWNER), arguments);
    }

    // An owner that ends on its own once our capture has asked it what it had to answer: the
    // capture has started by then, and this returns once it has ended.
    void captureOnceItExits(QProcess &owner, const QString &what)
    {
        EXPECT_TRUE(
            test::processEventsUntil([&] { return owner.state() == QProcess::NotRunning; }, 15))
            << what.toStdString() << " never exited";
        viewModel->waitForCapture();
    }

    // Copies whose owners leave at once, `rounds` times over, each kind after the other: xclip
    // for one paste, an owner that answers once and exits, one that exits between the list of
    // its formats and the text (which nobody can read), and a copy replacing one that is being
    // read. Every copy that could be read is stored, in order, with the application in front
    // as its source; nothing else is, and no error is shown.
    void copiesWhoseOwnersLeave(int rounds)
    {
        bringWindowToFront(u"Mousepad"_qs, u"mousepad"_qs);
        const QString source = applications.frontmostApplication()->bundleIdentifier;
        viewModel->setMaximumStoredClips(4 * rounds);
        watchAsTheApplicationDoes();
        QStringList expected;
        for (int round = 0; round < rounds; ++round) {
            const QString number = QString::number(round);
            captureOnceItExits(xclipForOnePaste("xclip " + number.toUtf8()), u"xclip"_qs);
            expected.append(u"xclip "_qs + number + u" from "_qs + source);

            captureOnceItExits(ownerOfTheTest({u"once"_qs, u"once "_qs + number}), u"once"_qs);
            expected.append(u"once "_qs + number + u" from "_qs + source);

            captureOnceItExits(ownerOfTheTest({u"targets-only"_qs, u"unreadable "_qs + number}),
                               u"targets-only"_qs);

            QProcess &held = ownerOfTheTest({u"hold"_qs, u"held "_qs + number});
            QByteArray said;
            EXPECT_TRUE(test::processEventsUntil(
                [&] {
                    said += held.readAllStandardOutput();
                    return said.contains("asked UTF8_STRING");
                },
                15))
                << "the held copy was never read";
            captureOnceItExits(xclipForOnePaste("replacing " + number.toUtf8()), u"xclip"_qs);
            expected.append(u"replacing "_qs + number + u" from "_qs + source);
            test::stopProcess(held);

            ASSERT_FALSE(viewModel->persistenceError())
                << viewModel->persistenceError()->toStdString();
        }
        EXPECT_EQ(stored.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        QStringList newestFirst;
        for (const QString &copy : std::as_const(expected))
            newestFirst.prepend(copy.section(u" from "_qs, 0, 0));
        EXPECT_EQ(titles().join(u'\n').toStdString(), newestFirst.join(u'\n').toStdString());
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
    std::unique_ptr<AppDelegate> delegate;
    QStringList stored;
    QProcess load;
    QProcess xclip;
    QProcess window;
    std::vector<std::unique_ptr<QProcess>> owners;
};

TEST_F(ViewModelCaptureX11Test, ForeignCopiesAreStoredButNotAPasswordManagersOrOurOwn)
{
    copyElsewhere("first copy");
    ASSERT_EQ(titles(), QStringList{QStringLiteral("first copy")});
    EXPECT_EQ(storedClipFolders().size(), 1);

    // A password manager's window in front.
    bringWindowToFront(u"keepassxc"_qs, u"org.keepassxc.keepassxc"_qs);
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

TEST_F(ViewModelCaptureX11Test, CopiesWhoseOwnersLeaveRightAfterAnsweringAreKept)
{
    copiesWhoseOwnersLeave(50);
}

TEST_F(ViewModelCaptureX11Test, CopiesWhoseOwnersLeaveAreKeptBesideEightBusyProcessors)
{
    const QString stress = QStandardPaths::findExecutable(u"stress-ng"_qs);
    ASSERT_FALSE(stress.isEmpty()) << "stress-ng is not installed (scripts/packages.txt)";
    // The time limit only ends a load that this test, killed, could not end itself.
    load.start(stress, {u"--cpu"_qs, u"8"_qs, u"--timeout"_qs, u"900"_qs, u"--quiet"_qs});
    ASSERT_TRUE(load.waitForStarted(5000));
    copiesWhoseOwnersLeave(50);
    EXPECT_EQ(load.state(), QProcess::Running) << "the load ended before the copies";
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

// A file manager's select-all in a large folder: `count` files made in the folder, listed
// CRLF-ended as the URI list format has it (a list is written back only while its files exist).
QByteArray uriList(const QString &folder, int count)
{
    QDir().mkpath(folder);
    QByteArray list;
    for (int index = 0; index < count; ++index) {
        const QString path = folder + u"/IMG_"_qs + QString::number(index) + u".jpg"_qs;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        list += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
    }
    return list;
}

// Under the default limits (an item of 8 MB), a list of thousands of files takes about what its
// bytes take on disk (a few blocks, not a file each), is kept, comes back whole when written to
// the clipboard again, and the copy made after it is stored after it.
TEST_F(ViewModelCaptureX11Test, LongFileListsTakeWhatTheirBytesTakeAndComeBackWhole)
{
    for (const int count : {1'700, 10'000, 100'000}) {
        const QString files = folder.filePath(u"Pictures"_qs + QString::number(count));
        const QByteArray list = uriList(files, count);
        const QByteArray first = QUrl::fromLocalFile(files + u"/IMG_0.jpg"_qs).toEncoded();
        offerElsewhere(list, QStringLiteral("text/uri-list"),
                       [&] { return firstItemData(PasteboardType::fileURL) == first; });
        notify();
        ASSERT_FALSE(viewModel->persistenceError()) << viewModel->persistenceError()->toStdString();
        ASSERT_FALSE(viewModel->captureRefusal());
        const ClipboardItem stored = viewModel->clips().first();
        ASSERT_EQ(stored.items().size(), count);

        // The list's names in whole blocks, and the clip's folder itself.
        const std::int64_t bytes = list.size() - 2 * count; // without the line ends
        const QString clipFolder = folder.filePath(u"History/Blobs/"_qs + json::uuidString(stored.id()));
        EXPECT_LE(sizeOnDisk(clipFolder), (bytes + 4095) / 4096 * 4096 + 4096) << count;
        EXPECT_EQ(QDir(clipFolder).entryList(QDir::Files).size(), 1) << count;

        // Written back, the clipboard offers the whole list again.
        test::stopProcess(xclip);
        ASSERT_TRUE(viewModel->copyClip(stored, false, false))
            << viewModel->persistenceError().value_or(QString()).toStdString();
        QProcess reader;
        reader.start(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-o"_qs, u"-t"_qs,
                                   u"text/uri-list"_qs});
        QByteArray pasted;
        ASSERT_TRUE(test::processEventsUntil(
            [&] {
                pasted += reader.readAllStandardOutput();
                return reader.state() == QProcess::NotRunning;
            },
            60));
        pasted += reader.readAllStandardOutput();
        EXPECT_EQ(pasted.split('\n').size() - (pasted.endsWith('\n') ? 1 : 0), count);
        EXPECT_EQ(QString::fromUtf8(pasted).remove(u'\r').trimmed(),
                  QString::fromUtf8(list).remove(u'\r').trimmed());
        notify();

        const QByteArray after = "copied after " + QByteArray::number(count) + " files";
        copyElsewhere(after);
        EXPECT_EQ(viewModel->clips().first().title(), QString::fromUtf8(after));
        EXPECT_FALSE(viewModel->persistenceError());
    }
}

} // namespace
} // namespace pellora
