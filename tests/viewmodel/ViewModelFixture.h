#pragma once

#include "backup/PrivateCloudSyncCoordinator.h"
#include "model/ClipboardItem.h"
#include "platform/accessibility/RecordingAccessibilityAnnouncer.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/InMemoryDefaultsStore.h"
#include "platform/filesystem/FaultInjectingFileSystem.h"
#include "platform/loginitem/InMemoryLoginItem.h"
#include "platform/pasteboard/InMemoryPasteboard.h"
#include "platform/workspace/InMemoryRunningApplications.h"
#include "platform/workspace/InMemoryWorkspace.h"
#include "platform/workspace/RecordingDesktopOpener.h"
#include "services/PelloraAnalytics.h"
#include "services/KeyEventPaster.h"
#include "services/PelloraNetworkActivityMonitor.h"
#include "viewmodel/ControlledImageAnalyzer.h"
#include "viewmodel/ViewModel.h"

#include <QString>
#include <QUuid>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

namespace pellora::viewmodeltest {

// A text item copied at date (its title is the text).
ClipboardItem textItem(const QString &text, Date date, QUuid id = QUuid::createUuid());
// An item holding one PNG representation (bytes that are not decoded by the tests).
ClipboardItem imageItem(const QString &title, Date date, QUuid id = QUuid::createUuid());

// A file item referring to these paths, one payload item each.
ClipboardItem fileItem(const QString &title, const QStringList &paths, Date date,
                       QUuid id = QUuid::createUuid());

// The analytics events sent, as (name, parameters after cleaning).
using Event = RecordingAnalyticsClient::Event;

// A view model built as test runs build it, past the first run ("onboarding.hasCompleted" is
// stored): a history store in a temporary folder whose file
// operations can be made to fail, in-memory defaults and pasteboard, the observers off,
// permissions and an image analyzer the test controls, analytics on into a recording client,
// a recording announcer and the manual clock.
class ViewModelTest : public ::testing::Test {
protected:
    ViewModelTest();
    ~ViewModelTest() override;

    FaultInjectingFileSystem fileSystem;
    ManualClock clock;
    InMemoryDefaultsStore defaults;
    InMemoryPasteboard pasteboard{QStringLiteral("pellora.viewmodel.test")};
    RecordingAnalyticsClient analyticsClient;
    PelloraNetworkActivityMonitor networkMonitor;
    PelloraAnalytics analytics;
    RecordingAccessibilityAnnouncer announcer;
    InMemoryWorkspace workspace;
    InMemoryRunningApplications runningApplications;
    RecordingDesktopOpener desktopOpener;
    InMemoryLoginItem loginItem;
    // Whether the sync transport of the next view model reports itself provisioned.
    bool syncProvisioned = false;
    // When set, the sync transport of the next view model (syncProvisioned is then not used).
    std::shared_ptr<PrivateCloudSyncTransport> syncTransport;
    std::unique_ptr<PrivateCloudSyncCoordinator> syncCoordinator;
    PelloraPermissionSnapshot permissions{true, true, false};
    // The permission closures: how often the desktop's prompt was shown and post-event access
    // asked for, the answer to that request, and what it does to `permissions` (a grant that
    // the desktop reports only after a restart changes nothing).
    int permissionPrompts = 0;
    int postEventAccessRequests = 0;
    bool postEventAccessAnswer = true;
    std::function<void()> onPostEventAccessRequest;
    // The paster: whether it may type (access) and whether the key strokes get posted; with
    // holdsPastes set, each paste waits in heldPastes until the test completes it.
    bool pasteAccessGranted = true;
    bool pasteKeystrokePosted = true;
    bool holdsPastes = false;
    int pastesPosted = 0;
    std::vector<KeyEventPaster::Completion> heldPastes;
    KeyEventPaster paster{
        [this] { return pasteAccessGranted; },
        [this](PasteChord, const KeyEventPaster::ClipboardWrite &write,
               KeyEventPaster::Completion done) { postPaste(write, done); },
        [](int, int, PasteChord, const KeyEventPaster::ClipboardWrite &write,
           KeyEventPaster::Completion done) { done(write()); },
        [](const KeyEventPaster::ClipboardWrite &write, KeyEventPaster::Completion done) {
            const bool wrote = write();
            if (done)
                done(wrote);
        }};
    // Whether the next view model starts its observers (pasteboard, activations, the polls).
    bool startsObservers = false;
    // The login item the next view model is given.
    LoginItem *environmentLoginItem = &loginItem;
    // The pasteboard the next view model is given (a real clipboard in tests under X11).
    Pasteboard *environmentPasteboard = &pasteboard;
    // Whether the next view model reads images with the application's own analyzer
    // (Tesseract and zxing-cpp) instead of one the test controls (analyzer is then null).
    bool analysesImagesForReal = false;
    ControlledImageAnalyzer *analyzer = nullptr; // owned by the view model
    ClipboardHistoryStore *store = nullptr;      // owned by the view model
    std::unique_ptr<ViewModel> viewModel;

    // Builds the view model over the current defaults, with a store (or without one: the
    // default store is then opened, which the test environment points at a temporary folder).
    ViewModel &makeViewModel(bool withStore = true);
    // Builds the view model without a history store: the default one cannot be created.
    ViewModel &makeViewModelWithoutHistory();
    // Opens the test store (the one makeViewModel passes) to put items in before start-up.
    ClipboardHistoryStore &openStore();
    // Records items into the store, oldest first (so the last is newest).
    void storeItems(const QList<ClipboardItem> &items);
    // A model over stored items, oldest first in the argument, with the start-up's events
    // dropped.
    ViewModel &makeModelWith(const QList<ClipboardItem> &oldestFirst);

    // Another application copies the items; the view model hears of it and the capture ends.
    void copyAndCapture(const QList<InMemoryPasteboard::ForeignItem> &items);
    // The bytes of a file under tests/fixtures (a test failure when it cannot be read).
    static QByteArray fixtureBytes(const QString &relativePath);
    // Runs the main loop until no image analysis is in progress (false when one still is after
    // a minute: real recognition takes its time on a busy machine).
    bool waitForImageAnalyses();

    // The view model's item with this title (a test failure when there is none).
    ClipboardItem clipTitled(const QString &title) const;
    // Accessibility mode on with a screen reader running, and the events so far dropped.
    void speakInAccessibilityMode();

    // The events sent since the last call.
    std::vector<Event> takeEvents();
    // Runs the events posted to the main thread (finished analyses).
    static void deliverPostedEvents();

private:
    void postPaste(const KeyEventPaster::ClipboardWrite &write,
                   const KeyEventPaster::Completion &done);

    std::unique_ptr<ClipboardHistoryStore> m_pendingStore;
};

QStringList titles(const QList<ClipboardItem> &items);

// Filters that choose by one field only.
inline ClipboardSearchFilters pinnedFilter(ClipboardPinnedFilter pinned)
{
    ClipboardSearchFilters filters;
    filters.pinned = pinned;
    return filters;
}

inline ClipboardSearchFilters kindFilter(ClipboardItem::Kind kind)
{
    ClipboardSearchFilters filters;
    filters.kind = kind;
    return filters;
}

} // namespace pellora::viewmodeltest
