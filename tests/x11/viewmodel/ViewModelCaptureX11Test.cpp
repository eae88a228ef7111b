// Capture on a real X server: copies of another process (xclip) reach the history, a copy
// made while a password manager's window is in front does not, and the view model's own
// write never comes back as a new item.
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
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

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
        test::stopProcess(xclip);
        const std::int64_t before = pasteboard.changeCount();
        xclip.start(
            QStringLiteral("xclip"),
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-quiet")});
        ASSERT_TRUE(xclip.waitForStarted(5000));
        xclip.write(text);
        xclip.closeWriteChannel();
        // The old owner's exit is a change too, and it may be seen only after `before` was
        // read: wait for the new copy itself.
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return pasteboard.changeCount() > before && clipboardText() == text; }, 10));
        notify();
    }

    QByteArray clipboardText() const
    {
        const std::optional<QList<PasteboardItem>> items = pasteboard.items();
        if (!items || items->isEmpty())
            return {};
        return items->first().data(PasteboardType::string).value_or(QByteArray());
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

} // namespace
} // namespace pellora
