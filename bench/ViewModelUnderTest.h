#pragma once

// A view model as a test run builds it, over in-memory layers, the manual clock and a store in a
// folder of its own, given a history (or opening it from disk): what the benchmarks of the
// main thread's work start from.

#include "HistoryFiles.h"
#include "RealisticHistory.h"
#include "backup/PrivateCloudSyncCoordinator.h"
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
#include "services/PelloraNetworkActivityMonitor.h"
#include "storage/HistoryRetentionPeriod.h"
#include "viewmodel/UserDefaultsKeys.h"
#include "viewmodel/ViewModel.h"

#include <memory>

namespace pellora::benchhistory {

class NoImageAnalysis final : public ClipboardImageAnalyzing {
public:
    QFuture<ClipboardImageAnalysis> analyzeImages(QList<ClipboardRepresentation>,
                                                  OCRRecognitionMode, bool) override
    {
        return {};
    }
};

// Whether the history is given to the view model only (an empty store beneath it) or written to
// disk first, so that the store holds it and the view model lists it at start.
enum class History { published, stored };

// A view model as a test run builds it, over a store in a folder of its own, then given the
// history (or opening it from disk).
struct ViewModelUnderTest {
    FaultInjectingFileSystem fileSystem;
    ManualClock clock{now};
    InMemoryDefaultsStore defaults;
    InMemoryPasteboard pasteboard;
    RecordingAnalyticsClient analyticsClient;
    PelloraNetworkActivityMonitor monitor;
    PelloraAnalytics analytics{analyticsClient, nullptr, false, [] { return std::nullopt; },
                               monitor};
    RecordingAccessibilityAnnouncer announcer;
    InMemoryWorkspace workspace;
    InMemoryRunningApplications runningApplications;
    RecordingDesktopOpener opener;
    InMemoryLoginItem loginItem;
    PrivateCloudSyncCoordinator coordinator;
    ViewModel model;

    explicit ViewModelUnderTest(const QList<ClipboardItem> &clips,
                             History history = History::published)
        : model(
              openStore(clips, history), defaults, pasteboard, false, coordinator,
              [] {
                  return PelloraPermissionSnapshot{true, true, false};
              },
              [] {}, [] { return true; }, std::make_unique<NoImageAnalysis>(),
              ViewModelEnvironment{clock, clock, fileSystem, analytics, announcer, workspace,
                                   runningApplications, opener, loginItem})
    {
        if (history == History::published)
            model.setClips(clips);
        else
            model.historyStore()->saveInBackground({});
        model.refreshVisibleClips();
    }

private:
    std::unique_ptr<ClipboardHistoryStore> openStore(const QList<ClipboardItem> &clips,
                                                     History history)
    {
        const QString root = fileSystem.path(QStringLiteral("History"));
        if (history == History::stored) {
            writeHistoryFiles(root, clips);
            // Limits that keep the whole history.
            const UserDefaultsKeys keys;
            defaults.setInteger(keys.maximumStoredClips, std::int64_t(1) << 40);
            defaults.setInteger(keys.maximumHistoryStorageBytes, std::int64_t(1) << 40);
            defaults.setString(keys.retentionPeriod, rawValue(HistoryRetentionPeriod::forever));
        }
        return std::make_unique<ClipboardHistoryStore>(QUrl::fromLocalFile(root), fileSystem,
                                                       clock);
    }
};

} // namespace pellora::benchhistory
