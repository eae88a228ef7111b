// The controller's picker session and paste on the manual clock, over in-memory layers and an
// offscreen picker window: the destination returns to the front and receives one paste, or
// the item is only copied with the focus message.
#include "app/ClipboardMenuController.h"
#include "backup/PrivateCloudSyncCoordinator.h"
#include "platform/accessibility/RecordingAccessibilityAnnouncer.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/InMemoryDefaultsStore.h"
#include "platform/filesystem/FaultInjectingFileSystem.h"
#include "platform/loginitem/InMemoryLoginItem.h"
#include "platform/pasteboard/InMemoryPasteboard.h"
#include "platform/pasteboard/PasteboardType.h"
#include "platform/workspace/InMemoryRunningApplications.h"
#include "platform/workspace/InMemoryWorkspace.h"
#include "platform/workspace/RecordingDesktopOpener.h"
#include "services/AppleScriptRunner.h"
#include "services/PelloraAnalytics.h"
#include "services/PelloraNetworkActivityMonitor.h"
#include "viewmodel/ViewModel.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

class NoImageAnalysis final : public ClipboardImageAnalyzing {
public:
    QFuture<ClipboardImageAnalysis> analyzeImages(QList<ClipboardRepresentation>,
                                                  OCRRecognitionMode, bool) override
    {
        return {};
    }
};

class ControllerTest : public ::testing::Test {
protected:
    ControllerTest()
        : analytics(analyticsClient, nullptr, false, [] { return std::optional<QString>(); },
                    networkMonitor)
    {
        syncCoordinator = std::make_unique<PrivateCloudSyncCoordinator>();
        viewModel = std::make_unique<ViewModel>(
            nullptr, defaults, pasteboard, false, *syncCoordinator,
            [] { return PelloraPermissionSnapshot{true, true, false}; }, [] {},
            [] { return true; }, std::make_unique<NoImageAnalysis>(),
            ViewModelEnvironment{clock, clock, fileSystem, analytics, announcer, workspace,
                                 applications, desktopOpener, loginItem});
        paster = std::make_unique<AppleScriptRunner>(
            [] { return true; },
            [this](const AppleScriptRunner::ClipboardWrite &write,
                   AppleScriptRunner::Completion done) {
                if (write && !write())
                    return done(false);
                ++pastesPosted;
                pastedWhileFrontmost.append(applications.frontmostApplication());
                done(true);
            },
            [](int, int, const AppleScriptRunner::ClipboardWrite &write,
               AppleScriptRunner::Completion done) { done(!write || write()); },
            [](const AppleScriptRunner::ClipboardWrite &write,
               AppleScriptRunner::Completion done) {
                const bool wrote = !write || write();
                if (done)
                    done(wrote);
            });
        ClipboardMenuController::Services services{
            clock, clock, applications, announcer, &analytics, nullptr,
            [this](bool withShift) { chords.append(withShift); }, [] {}};
        controller = std::make_unique<ClipboardMenuController>(*viewModel, *paster, services,
                                                               false, true);
        editor = applications.launch({.bundleIdentifier = u"org.gnome.TextEditor"_qs,
                                      .linuxNames = {u"gnome-text-editor"_qs},
                                      .processIdentifier = 2000});
        applications.bringToFront(editor);
    }

    ClipboardItem textItem(const QString &text)
    {
        return ClipboardItem({.id = QUuid::createUuid(),
                              .createdAt = clock.now(),
                              .title = text,
                              .items = {ClipboardPayloadItem({ClipboardRepresentation(
                                  PasteboardType::string, text.toUtf8())})}});
    }

    QString clipboardText() const
    {
        const auto items = pasteboard.items();
        if (!items || items->isEmpty())
            return {};
        return items->first().string(PasteboardType::string).value_or(QString());
    }

    void openPicker()
    {
        controller->togglePopoverFromStatusItem();
        // Pellora takes the front while the picker is shown.
        applications.bringToFront(applications.currentApplication());
    }

    FaultInjectingFileSystem fileSystem;
    ManualClock clock;
    InMemoryDefaultsStore defaults;
    InMemoryPasteboard pasteboard{QStringLiteral("pellora.controller.test")};
    RecordingAnalyticsClient analyticsClient;
    PelloraNetworkActivityMonitor networkMonitor;
    PelloraAnalytics analytics;
    RecordingAccessibilityAnnouncer announcer;
    InMemoryWorkspace workspace;
    InMemoryRunningApplications applications;
    RecordingDesktopOpener desktopOpener;
    InMemoryLoginItem loginItem;
    std::unique_ptr<PrivateCloudSyncCoordinator> syncCoordinator;
    std::unique_ptr<ViewModel> viewModel;
    std::unique_ptr<AppleScriptRunner> paster;
    std::unique_ptr<ClipboardMenuController> controller;
    RunningApplication editor;
    int pastesPosted = 0;
    QList<std::optional<RunningApplication>> pastedWhileFrontmost;
    QList<bool> chords;
};

TEST_F(ControllerTest, APasteReturnsToThePreviousWindowOnceEvenWhenCommittedTwice)
{
    openPicker();
    ASSERT_TRUE(controller->isMenuPresented());
    EXPECT_TRUE(controller->pasteSession().isOpen());
    const ClipboardItem item = textItem(u"hello"_qs);

    controller->pasteSelectedItem(item, false);
    EXPECT_FALSE(controller->isMenuPresented());
    EXPECT_TRUE(controller->isPasteInFlight());
    controller->pasteSelectedItem(item, false); // Return repeated while the paste runs
    clock.advance(0.7);

    EXPECT_EQ(pastesPosted, 1);
    ASSERT_EQ(pastedWhileFrontmost.size(), 1);
    EXPECT_EQ(pastedWhileFrontmost[0], editor);
    EXPECT_EQ(chords, QList<bool>{false});
    EXPECT_FALSE(controller->isPasteInFlight());
    EXPECT_EQ(clipboardText(), u"hello"_qs);

    // The next commit pastes again.
    openPicker();
    controller->pasteSelectedItem(item, false);
    clock.advance(0.7);
    EXPECT_EQ(pastesPosted, 2);
}

TEST_F(ControllerTest, AWindowThatDoesNotReturnGetsACopyAndTheFocusMessage)
{
    applications.activatesImmediately = false;
    openPicker();
    controller->pasteSelectedItem(textItem(u"copied only"_qs), false);
    clock.advance(0.5);
    EXPECT_TRUE(controller->isPasteInFlight()) << "still waiting within the 60 checks";
    clock.advance(0.2);
    EXPECT_FALSE(controller->isPasteInFlight());
    EXPECT_EQ(pastesPosted, 0);
    EXPECT_EQ(clipboardText(), u"copied only"_qs);
    ASSERT_TRUE(paster->error().has_value());
    EXPECT_EQ(paster->error()->errorDescription(), PasteSessionText::focusNotReturned);
}

TEST_F(ControllerTest, TerminalsGetTheShiftChordAndClosingReactivatesTheDestination)
{
    const RunningApplication terminal = applications.launch(
        {.bundleIdentifier = u"org.gnome.Terminal"_qs,
         .linuxNames = {u"org.gnome.Terminal"_qs, u"gnome-terminal-server"_qs},
         .processIdentifier = 3000});
    applications.bringToFront(terminal);
    openPicker();
    controller->pasteSelectedItem(textItem(u"ls"_qs), false);
    clock.advance(0.7);
    EXPECT_EQ(chords, QList<bool>{true});

    applications.bringToFront(editor);
    openPicker();
    applications.activationRequests.clear();
    controller->closePicker(true);
    EXPECT_FALSE(controller->pasteSession().isOpen());
    ASSERT_EQ(applications.activationRequests.size(), 1);
    EXPECT_EQ(applications.activationRequests[0].bundleIdentifier, editor.bundleIdentifier);
    // Closing again with no session open reactivates nothing.
    controller->closePicker(true);
    EXPECT_EQ(applications.activationRequests.size(), 1);
}

} // namespace
} // namespace pellora
