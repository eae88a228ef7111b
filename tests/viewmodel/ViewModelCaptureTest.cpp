// Capture: the gates before a copy is read, the source application, recording, and what each
// outcome reports.
#include "viewmodel/ViewModelFixture.h"

#include "platform/pasteboard/PasteboardType.h"
#include "viewmodel/PrivacyTexts.h"

#include <QDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

class ViewModelCaptureTest : public ViewModelTest {
protected:
    // Another application copies the text; the view model hears of it and the capture ends.
    void copy(const QString &text)
    {
        pasteboard.copyStringFromOtherApplication(text);
        notify();
    }
    void notify()
    {
        viewModel->handlePasteboardChange();
        viewModel->waitForCapture();
    }
    // The "clipboard_capture" events sent since the last call, other events dropped.
    std::vector<Event> captureEvents()
    {
        std::vector<Event> captures;
        for (Event &event : takeEvents()) {
            if (event.name == u"clipboard_capture"_qs)
                captures.push_back(std::move(event));
        }
        return captures;
    }
    static Event rejected()
    {
        return {u"clipboard_capture"_qs, {{u"result"_qs, u"rejected_by_policy"_qs}}};
    }
    // The clip folders in the history's blob folder.
    QStringList storedFolders() const
    {
        return QDir(store->blobsURL().toLocalFile()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    RunningApplication application(const QString &identifier, const QString &name,
                                   QStringList linuxNames = {})
    {
        RunningApplication app;
        app.bundleIdentifier = identifier;
        app.localizedName = name;
        app.linuxNames = linuxNames.isEmpty() ? QStringList{identifier} : linuxNames;
        app.applicationPath = u"/usr/share/applications/"_qs + identifier + u".desktop"_qs;
        return runningApplications.launch(app);
    }
};

TEST_F(ViewModelCaptureTest, OwnWriteIsSkippedAndTheNextCopiesAreCaptured)
{
    ViewModel &model = makeViewModel();
    ASSERT_TRUE(model.copyTextToPasteboard(u"own"_qs, std::nullopt));
    notify();
    EXPECT_TRUE(model.clips().isEmpty());
    EXPECT_FALSE(model.ignoredPasteboardChangeCount());
    copy(u"first"_qs);
    copy(u"second"_qs);
    EXPECT_EQ(titles(model.clips()), (QStringList{"second", "first"}));
    EXPECT_EQ(titles(store->listClips()), (QStringList{"second", "first"}));
}

TEST_F(ViewModelCaptureTest, AForeignCopyFoldedWithAnOwnWriteIsCapturedAndTheCountStaysArmed)
{
    ViewModel &model = makeViewModel();
    ASSERT_TRUE(model.copyTextToPasteboard(u"own"_qs, std::nullopt));
    const std::optional<std::int64_t> own = model.ignoredPasteboardChangeCount();
    copy(u"foreign"_qs); // both changes fall into one poll interval
    EXPECT_EQ(titles(model.clips()), (QStringList{"foreign"}));
    EXPECT_EQ(model.ignoredPasteboardChangeCount(), own);
}

TEST_F(ViewModelCaptureTest, StoresAndAnnouncesANewCopyAndRefreshesADuplicate)
{
    ViewModel &model = makeViewModel();
    QStringList stored;
    QObject::connect(&model, &ViewModel::didStoreClip,
                     [&](const ClipboardItem &item) { stored.append(item.title()); });
    copy(u"hello"_qs);
    EXPECT_EQ(stored, QStringList{u"hello"_qs});
    const Event storedEvent{u"clipboard_capture"_qs,
                            {{u"result"_qs, u"stored"_qs},
                             {u"content_type"_qs, u"Text"_qs},
                             {u"size"_qs, u"under_1kb"_qs},
                             {u"representation_count"_qs, u"1"_qs}}};
    EXPECT_EQ(captureEvents(), std::vector<Event>{storedEvent});
    EXPECT_EQ(model.visibleClipCount(), 1);

    clock.advance(5);
    copy(u"hello"_qs);
    EXPECT_EQ(stored.size(), 1);
    Event duplicate = storedEvent;
    duplicate.parameters[u"result"_qs] = u"duplicate_refreshed"_qs;
    EXPECT_EQ(captureEvents(), std::vector<Event>{duplicate});
    ASSERT_EQ(model.clips().size(), 1);
    EXPECT_EQ(model.clips().first().lastCopiedAt(), clock.now());
}

// Copies each told late: the history keeps them dated when they were made, and a copy of an
// earlier text moves it to the top with the date of that copy.
TEST_F(ViewModelCaptureTest, CopiesAreRecordedInTheOrderAndAtTheTimeTheyWereMade)
{
    ViewModel &model = makeViewModel();
    pasteboard.dateChangesWith([this] { return clock.now(); });
    const auto copyToldLate = [&](const QString &text) {
        const Date madeAt = clock.now();
        pasteboard.copyStringFromOtherApplication(text);
        clock.advance(0.3);
        model.handlePasteboardChange();
        clock.advance(0.012);
        model.waitForCapture();
        return madeAt;
    };
    const Date first = copyToldLate(u"first"_qs);
    const Date second = copyToldLate(u"second"_qs);
    const Date again = copyToldLate(u"first"_qs);

    ASSERT_EQ(titles(model.clips()), (QStringList{"first", "second"}));
    EXPECT_EQ(model.clips()[0].createdAt(), first);
    EXPECT_EQ(model.clips()[0].lastCopiedAt(), again);
    EXPECT_EQ(model.clips()[1].createdAt(), second);
    EXPECT_EQ(model.clips()[1].lastCopiedAt(), second);
}

// Three copies told as one: the first was replaced before anything of it was read, the second
// answered a read meant for the first and was replaced before its own capture. The second and
// the third are kept, once each, dated and ordered as they were made.
TEST_F(ViewModelCaptureTest, ACopyReadBeforeItsTurnIsKeptBetweenTheCopiesAroundIt)
{
    ViewModel &model = makeViewModel();
    pasteboard.dateChangesWith([this] { return clock.now(); });
    copy(u"earlier"_qs);
    const auto copyAt = [&](const QString &text) {
        clock.advance(0.004);
        pasteboard.copyStringFromOtherApplication(text);
        return clock.now();
    };
    copyAt(u"replaced unread"_qs);
    const Date readEarly = copyAt(u"read early"_qs);
    pasteboard.markCurrentCopyReadEarly();
    const Date holding = copyAt(u"holding"_qs);
    clock.advance(0.3);
    notify();
    notify(); // told again: nothing is kept twice

    ASSERT_EQ(titles(model.clips()), (QStringList{"holding", "read early", "earlier"}));
    EXPECT_EQ(model.clips()[0].createdAt(), holding);
    EXPECT_EQ(model.clips()[1].createdAt(), readEarly);
    EXPECT_EQ(titles(store->listClips()), titles(model.clips()));

    // A notice turned away while monitoring is off turns away every change it folds: none of
    // them is captured by the next notice.
    model.setIsMonitoringEnabled(false);
    copyAt(u"read while off"_qs);
    pasteboard.markCurrentCopyReadEarly();
    copyAt(u"held while off"_qs);
    notify();
    model.setIsMonitoringEnabled(true);
    copy(u"after"_qs);
    EXPECT_EQ(titles(model.clips()), (QStringList{"after", "holding", "read early", "earlier"}));
}

TEST_F(ViewModelCaptureTest, TheSelectedRowStaysOnItsItemWhenACopyArrives)
{
    storeItems({textItem(u"older"_qs, clock.now()), textItem(u"newer"_qs, clock.now())});
    ViewModel &model = makeViewModel();
    model.setSelectedClipIndex(1); // "older"
    copy(u"newest"_qs);
    EXPECT_EQ(model.selectedClip()->title(), u"older"_qs);
}

TEST_F(ViewModelCaptureTest, ACopyOverTheSizeLimitStoresNothingAndSaysWhy)
{
    ViewModel &model = makeViewModel();
    model.setMaximumStoredBytes(4);
    takeEvents();
    copy(u"far too long"_qs);
    EXPECT_TRUE(model.clips().isEmpty());
    EXPECT_TRUE(store->listClips().isEmpty());
    EXPECT_TRUE(storedFolders().isEmpty());
    ASSERT_TRUE(model.persistenceError());
    EXPECT_TRUE(model.persistenceError()->contains(u"4"_qs))
        << model.persistenceError()->toStdString();
    const std::vector<Event> events = takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().name, u"error_occurred"_qs);
    EXPECT_EQ(events.front().parameters.value(u"area"_qs), u"clipboard"_qs);
    EXPECT_EQ(events.front().parameters.value(u"operation"_qs), u"capture"_qs);
}

TEST_F(ViewModelCaptureTest, RefusedCopiesLeaveNothingOnDiskAndAreNotAFailure)
{
    struct Case {
        const char *name;
        std::function<void(ViewModel &)> arrange;
        std::function<void()> copyIt;
        bool contentRead;
    };
    const auto copyText = [this] { pasteboard.copyStringFromOtherApplication(u"secret"_qs); };
    const Case cases[] = {
        {"built-in password manager by its Linux desktop-file id",
         [this](ViewModel &) {
             runningApplications.bringToFront(
                 application(u"org.keepassxc.KeePassXC"_qs, u"KeePassXC"_qs,
                             {u"org.keepassxc.KeePassXC"_qs, u"keepassxc"_qs}));
         },
         copyText, false},
        {"user-added exclusion by the window class",
         [this](ViewModel &model) {
             model.addExcludedApplication(u"gnome-text-editor"_qs, u"Text Editor"_qs,
                                          u"/tmp/gnome-text-editor.desktop"_qs);
             runningApplications.bringToFront(
                 application(u"org.gnome.TextEditor"_qs, u"Text Editor"_qs,
                             {u"org.gnome.TextEditor"_qs, u"gnome-text-editor"_qs}));
         },
         copyText, false},
        {"concealed content", [](ViewModel &) {},
         [this] {
             pasteboard.copyFromOtherApplication(QList<InMemoryPasteboard::ForeignItem>{
                 {{PasteboardType::string, QByteArray("pin")},
                  {PasteboardType::concealed, QByteArray("secret")}}});
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewModel &model = makeViewModel();
        c.arrange(model);
        takeEvents();
        const int readsBefore = pasteboard.contentReadCount();
        c.copyIt();
        notify();
        EXPECT_TRUE(store->listClips().isEmpty());
        EXPECT_TRUE(storedFolders().isEmpty());
        EXPECT_FALSE(model.persistenceError());
        EXPECT_EQ(takeEvents(), std::vector<Event>{rejected()});
        if (!c.contentRead) {
            EXPECT_EQ(pasteboard.contentReadCount(), readsBefore);
        }
        runningApplications.bringToFront(std::nullopt);
    }
}

TEST_F(ViewModelCaptureTest, MonitoringOffKeepsAnArmedIgnoreWindowForTheNextCopy)
{
    ViewModel &model = makeViewModel();
    model.setIsMonitoringEnabled(false);
    model.ignoreNextCopy(clock.now());
    copy(u"while off"_qs);
    EXPECT_TRUE(model.clips().isEmpty());
    EXPECT_TRUE(model.ignoreNextCopyDeadline());

    model.setIsMonitoringEnabled(true);
    copy(u"ignored"_qs);
    EXPECT_TRUE(model.clips().isEmpty());
    EXPECT_FALSE(model.ignoreNextCopyDeadline());
    copy(u"kept"_qs);
    EXPECT_EQ(titles(model.clips()), (QStringList{"kept"}));
}

TEST_F(ViewModelCaptureTest, APauseUsesUpTheIgnoreWindowAndStillCapturesNothing)
{
    ViewModel &model = makeViewModel();
    model.pauseCapture(CapturePauseChoice::oneHour, clock.now());
    model.ignoreNextCopy(clock.now());
    copy(u"first"_qs);
    EXPECT_FALSE(model.ignoreNextCopyDeadline());
    copy(u"second"_qs);
    EXPECT_TRUE(model.clips().isEmpty());
    EXPECT_TRUE(captureEvents().empty());
    // The pause ends exactly now: capture runs again.
    clock.advance(3600);
    copy(u"after"_qs);
    EXPECT_EQ(titles(model.clips()), (QStringList{"after"}));
}

// A slow owner: the copy is still being read when the user acts. What the user asked for
// meanwhile holds when the copy is recorded.
struct ActionDuringRead {
    const char *name;
    std::function<void(ViewModel &, Date)> act;
    bool copyIsKept = false;
};

class RecordTimeGateTest : public ViewModelCaptureTest,
                           public ::testing::WithParamInterface<ActionDuringRead> {};

TEST_P(RecordTimeGateTest, TheCopyIsRecordedOnlyIfTheUserStillWantsIt)
{
    storeItems({textItem(u"earlier"_qs, clock.now().adding(-3600))});
    ViewModel &model = makeViewModel();
    pasteboard.holdReads();
    pasteboard.copyStringFromOtherApplication(u"slow"_qs);
    model.handlePasteboardChange();
    ASSERT_TRUE(pasteboard.waitForHeldRead());
    clock.advance(0.5);
    GetParam().act(model, clock.now());
    pasteboard.releaseReads();
    model.waitForCapture();

    const QStringList kept =
        GetParam().copyIsKept ? QStringList{"slow", "earlier"} : QStringList{"earlier"};
    EXPECT_EQ(titles(model.clips()), kept);
    EXPECT_EQ(titles(store->listClips()), kept);
    EXPECT_EQ(storedFolders().size(), kept.size()) << "staged files of a dropped copy stay";
}

TEST_F(ViewModelCaptureTest, IgnoreNextCopyArmedDuringAReadSkipsTheCopyAfterIt)
{
    ViewModel &model = makeViewModel();
    pasteboard.holdReads();
    pasteboard.copyStringFromOtherApplication(u"already copied"_qs);
    model.handlePasteboardChange();
    ASSERT_TRUE(pasteboard.waitForHeldRead());
    model.ignoreNextCopy(clock.now());
    pasteboard.releaseReads();
    model.waitForCapture();
    EXPECT_EQ(titles(model.clips()), QStringList{"already copied"});
    EXPECT_TRUE(model.ignoreNextCopyDeadline()) << "the window waits for the next copy";

    copy(u"the one to skip"_qs);
    copy(u"kept again"_qs);
    EXPECT_EQ(titles(model.clips()), (QStringList{"kept again", "already copied"}));
    EXPECT_FALSE(model.ignoreNextCopyDeadline());
}

INSTANTIATE_TEST_SUITE_P(
    ActionsDuringARead, RecordTimeGateTest,
    ::testing::Values(ActionDuringRead{"Nothing", [](ViewModel &, Date) {}, true},
                      ActionDuringRead{"Paused",
                                       [](ViewModel &m, Date now) {
                                           m.pauseCapture(CapturePauseChoice::indefinitely, now);
                                       }},
                      ActionDuringRead{"MonitoringOff",
                                       [](ViewModel &m, Date) { m.setIsMonitoringEnabled(false); }},
                      ActionDuringRead{"LastFiveMinutesCleared",
                                       [](ViewModel &m, Date) {
                                           EXPECT_TRUE(
                                               m.clearHistory(HistoryClearRange::lastFiveMinutes));
                                       }},
                      ActionDuringRead{"OwnWrite",
                                       [](ViewModel &m, Date) {
                                           EXPECT_TRUE(
                                               m.copyTextToPasteboard(u"own"_qs, std::nullopt));
                                       }}),
    [](const ::testing::TestParamInfo<ActionDuringRead> &info) { return info.param.name; });

TEST_F(ViewModelCaptureTest, AFullDiskIsShownUntilASaveSucceedsAndDeletingStillWorks)
{
    storeItems({textItem(u"older"_qs, clock.now().adding(-60))});
    ViewModel &model = makeViewModel();
    // No room for a new item's files.
    fileSystem.failAlways(FileSystemStep::newFile, ENOSPC, u"Blobs"_qs);
    copy(u"lost"_qs);
    ASSERT_TRUE(model.storageError());
    EXPECT_EQ(model.storageError(), u"Clipboard content could not be saved: The disk is full."_qs);
    EXPECT_EQ(model.persistenceError(), model.storageError());
    EXPECT_EQ(titles(store->listClips()), QStringList{"older"});

    // Deleting still saves the smaller history, and frees room: the error goes with it.
    model.deleteClip(clipTitled(u"older"_qs));
    EXPECT_TRUE(store->listClips().isEmpty());
    EXPECT_FALSE(model.storageError());

    // No room for the history file itself.
    fileSystem.clearFaults();
    fileSystem.failNext(FileSystemStep::writeData, ENOSPC, u"History.json"_qs);
    copy(u"unsaved"_qs);
    ASSERT_TRUE(model.storageError());
    EXPECT_EQ(model.storageError(),
              u"Clipboard history metadata could not be saved: The disk is full."_qs);
    copy(u"saved"_qs);
    EXPECT_EQ(titles(store->listClips()), QStringList{"saved"});
    EXPECT_FALSE(model.storageError());
}

// The capture and the history measure a copy alike, as the room it takes on disk: a copy of
// exactly the item size limit is kept, and one over it is refused saying so, with nothing
// stored.
TEST_F(ViewModelCaptureTest, ACopyOfExactlyTheItemSizeLimitIsKept)
{
    ViewModel &model = makeViewModel();
    model.setMaximumStoredBytes(8192);
    copy(QString(8192, u'a'));
    EXPECT_FALSE(model.persistenceError()) << model.persistenceError()->toStdString();
    ASSERT_EQ(store->listClips().size(), 1);
    EXPECT_EQ(store->listClips().first().allRepresentations().first().byteCount, 8192);

    copy(QString(8193, u'b'));
    EXPECT_EQ(model.persistenceError(),
              u"The text takes more than the maximum item size of 8 KB on disk."_qs);
    EXPECT_EQ(model.captureRefusal(), model.persistenceError());
    EXPECT_EQ(store->listClips().size(), 1);
}

TEST_F(ViewModelCaptureTest, WithoutAHistoryStoreACopyReportsTheUnavailableStore)
{
    ViewModel &model = makeViewModelWithoutHistory();
    takeEvents();
    copy(u"text"_qs);
    EXPECT_EQ(model.persistenceError(),
              u"Clipboard history storage could not be created: The history store is "
              u"unavailable."_qs);
    EXPECT_EQ(takeEvents().size(), 1u); // "error_occurred"
}

TEST_F(ViewModelCaptureTest, TheSourceIsTheFrontmostApplicationOrTheOneUsedBeforePellora)
{
    ViewModel &model = makeViewModel();
    const RunningApplication editor = application(u"org.gnome.TextEditor"_qs, u"Text Editor"_qs);
    const RunningApplication own = runningApplications.currentApplication();
    runningApplications.bringToFront(editor);
    model.handleApplicationActivation(editor);
    copy(u"from the editor"_qs);
    ClipboardItem item = model.clips().first();
    EXPECT_EQ(item.sourceApplicationBundleIdentifier(), u"org.gnome.TextEditor"_qs);
    EXPECT_EQ(item.sourceApplicationName(), u"Text Editor"_qs);

    // Pellora's own activation and a window that names nothing leave topAppId alone.
    model.handleApplicationActivation(own);
    model.handleApplicationActivation(RunningApplication{});
    EXPECT_EQ(model.topAppId(), u"org.gnome.TextEditor"_qs);

    // Copied in Pellora's window: the editor it came from; after the editor quit, its
    // identifier still, with the location and name the workspace knows.
    runningApplications.bringToFront(own);
    copy(u"inside pellora"_qs);
    EXPECT_EQ(model.clips().first().sourceApplicationName(), u"Text Editor"_qs);
    runningApplications.terminate(editor);
    workspace.installApplication(u"org.gnome.TextEditor"_qs, u"/apps/editor.desktop"_qs);
    workspace.setApplicationName(u"/apps/editor.desktop"_qs, u"Editor"_qs);
    copy(u"after it quit"_qs);
    item = model.clips().first();
    EXPECT_EQ(item.sourceApplicationBundleIdentifier(), u"org.gnome.TextEditor"_qs);
    EXPECT_EQ(item.sourceApplicationName(), u"Editor"_qs);
    EXPECT_EQ(item.sourceApplicationIconReference(), u"/apps/editor.desktop"_qs);

    // No window in front and nothing known of the application: "Unknown Application".
    runningApplications.bringToFront(std::nullopt);
    model.setTopAppId(u"gone.app"_qs);
    copy(u"nobody"_qs);
    item = model.clips().first();
    EXPECT_EQ(item.sourceApplicationBundleIdentifier(), u"gone.app"_qs);
    EXPECT_EQ(item.sourceApplicationName(), PrivacyTexts::unknownApplication.toString());
}

TEST_F(ViewModelCaptureTest, ThePolicyFollowsTheSettings)
{
    ViewModel &model = makeViewModel();
    model.setMaximumStoredBytes(1234);
    model.setStoresImages(false);
    model.setStoresOtherContent(true);
    const ClipboardCapturePolicy policy = model.capturePolicy();
    EXPECT_EQ(policy.maximumTransactionBytes, 1234);
    EXPECT_EQ(policy.maximumRepresentationBytes, 1234);
    EXPECT_FALSE(policy.storesImages);
    EXPECT_TRUE(policy.storesFiles);
    EXPECT_TRUE(policy.storesRichText);
    EXPECT_TRUE(policy.storesOtherContent);
    EXPECT_EQ(policy.excludedBundleIdentifiers.size(), model.excludedApplications().size());
    EXPECT_TRUE(policy.excludedBundleIdentifiers.contains(u"org.keepassxc.KeePassXC"_qs));
}

} // namespace
} // namespace pellora::viewmodeltest
