#pragma once

#include "backup/BackupImportPlan.h"
#include "backup/PortableBackupService.h"
#include "model/ClipboardCaptureWorker.h"
#include "model/ClipboardImageAnalysis.h"
#include "model/ClipboardItem.h"
#include "model/ClipboardItemAction.h"
#include "model/ClipboardSearchFilters.h"
#include "model/ExcludedApplication.h"
#include "model/GlobalShortcut.h"
#include "model/HoldTriggerKey.h"
#include "model/PasteQueueState.h"
#include "model/PrivacyModels.h"
#include "model/SearchRanking.h"
#include "model/SmartContent.h"
#include "platform/clock/Scheduler.h"
#include "platform/foundation/Date.h"
#include "platform/workspace/RunningApplication.h"
#include "services/AnalyticsEvent.h"
#include "storage/ClipboardHistoryStore.h"
#include "storage/HistoryClearRange.h"
#include "storage/HistoryLimits.h"
#include "storage/HistoryRetentionPeriod.h"
#include "viewmodel/HistoryOpening.h"
#include "viewmodel/ImageAnalysisTask.h"
#include "viewmodel/IntentTextLimit.h"
#include "viewmodel/PelloraAppearance.h"
#include "viewmodel/PelloraIntentItemDescriptor.h"
#include "viewmodel/PermissionClosures.h"
#include "viewmodel/UserDefaultsKeys.h"
#include "viewmodel/ViewModelSettings.h"
#include "viewmodel/VisibleClipList.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pellora {

class AccessibilityAnnouncer;
class KeyEventPaster;
class Clock;
class DefaultsStore;
class DesktopOpener;
class FileSystem;
class LoginItem;
class Pasteboard;
class PelloraAnalytics;
class PrivateCloudSyncCoordinator;
class RunningApplications;
class Scheduler;
class Workspace;

// The desktop and process services the view model works through besides those its
// initializer names: the clocks, the file system the history lives on, analytics, the
// screen-reader announcer, the installed and running applications, the desktop's opener and
// the login item. Each must outlive the view model.
struct ViewModelEnvironment {
    const Clock &clock;
    Scheduler &scheduler;
    FileSystem &fileSystem;
    PelloraAnalytics &analytics;
    AccessibilityAnnouncer &announcer;
    Workspace &workspace;
    RunningApplications &runningApplications;
    DesktopOpener &desktopOpener;
    LoginItem &loginItem;
};

// The one object that holds the application's state: the history as loaded from the store,
// the list the picker shows, search text and filters, the picker's transient state, the
// settings, the privacy state, the paste queue, image analysis, backup and sync status, and the
// text of every failure the interface shows. Every interface part reads its properties and
// calls its operations; nothing else keeps application state. Main thread only.
//
// Every property has a change signal. An assignment always stores, announces and runs the
// property's observer, also when the value equals the current one: a setting is written and
// reported again, a search refreshes the list again. Before a value is stored
// objectWillChange() is emitted, after it the property's own signal.
class ViewModel final : public QObject {
    Q_OBJECT

public:
    // The older history kept in the defaults store, read once for migration.
    static const QString storedClipsKey;
    // Stored while the first-run onboarding has been shown but not finished; completing the
    // onboarding removes it.
    static const QString pendingOnboardingKey;

    // historyStore: the history on disk, or none to open the default store at start-up.
    // startsObservers: whether the pasteboard, activation and polling observers and the
    // pending image analysis start; test runs clear it. Never fails: every problem ends as
    // published text.
    ViewModel(std::unique_ptr<ClipboardHistoryStore> historyStore, DefaultsStore &defaults,
              Pasteboard &systemPasteboard, bool startsObservers,
              PrivateCloudSyncCoordinator &cloudSyncCoordinator,
              PermissionSnapshotProvider permissionSnapshotProvider,
              PermissionRequestHandler permissionRequestHandler,
              PostEventAccessRequestHandler postEventAccessRequestHandler,
              std::unique_ptr<ClipboardImageAnalyzing> imageAnalyzer,
              ViewModelEnvironment environment, QObject *parent = nullptr);
    // Cancels every running image analysis; nothing is saved.
    ~ViewModel() override;

    // Published properties -------------------------------------------------------------------

    const QList<ClipboardItem> &clips() const { return m_clips; }
    void setClips(QList<ClipboardItem> clips);
    // The list is made when first asked for after a change; visibleClipCount and
    // visibleClipAt read it without making it.
    const QList<ClipboardItem> &visibleClips() const { return m_visibleClips.items(); }
    qsizetype visibleClipCount() const { return m_visibleClips.size(); }
    const ClipboardItem &visibleClipAt(qsizetype index) const { return m_visibleClips.at(index); }
    // How many visible items are pinned when they all come before the others; none when
    // pinned items follow others.
    std::optional<qsizetype> visibleClipsLeadingPinnedCount() const
    {
        return m_visibleClips.leadingPinnedCount();
    }
    void setVisibleClips(QList<ClipboardItem> visibleClips);
    // Observed: every assignment refreshes the visible list; typing the first character and
    // clearing the text are reported.
    const QString &searchQuery() const { return m_searchQuery; }
    void setSearchQuery(QString searchQuery);
    // Observed: every assignment refreshes the visible list and is reported.
    const ClipboardSearchFilters &searchFilters() const { return m_searchFilters; }
    void setSearchFilters(ClipboardSearchFilters searchFilters);
    const QUuid &pickerSessionID() const { return m_pickerSessionID; }
    void setPickerSessionID(QUuid pickerSessionID);
    bool pickerSearchEnabled() const { return m_pickerSearchEnabled; }
    void setPickerSearchEnabled(bool pickerSearchEnabled);
    bool isActionMenuPresented() const { return m_isActionMenuPresented; }
    void setIsActionMenuPresented(bool isActionMenuPresented);
    bool isPreviewPresented() const { return m_isPreviewPresented; }
    void setIsPreviewPresented(bool isPreviewPresented);
    const std::optional<ClipboardItem> &editingClip() const { return m_editingClip; }
    void setEditingClip(std::optional<ClipboardItem> editingClip);
    int selectedActionIndex() const { return m_selectedActionIndex; }
    void setSelectedActionIndex(int selectedActionIndex);
    const std::optional<ClipboardItem> &pendingPinnedDeletion() const
    {
        return m_pendingPinnedDeletion;
    }
    void setPendingPinnedDeletion(std::optional<ClipboardItem> pendingPinnedDeletion);
    // The desktop-file id of the last other application that became active.
    const QString &topAppId() const { return m_topAppId; }
    void setTopAppId(QString topAppId);
    const PelloraPermissionSnapshot &permissionSnapshot() const { return m_permissionSnapshot; }
    void setPermissionSnapshot(PelloraPermissionSnapshot permissionSnapshot);
    bool allowsPickerCopyOnlyMode() const { return m_allowsPickerCopyOnlyMode; }
    void setAllowsPickerCopyOnlyMode(bool allowsPickerCopyOnlyMode);
    bool launchAtLoginEnabled() const { return m_launchAtLoginEnabled; }
    void setLaunchAtLoginEnabled(bool launchAtLoginEnabled);
    const std::optional<QString> &launchAtLoginError() const { return m_launchAtLoginError; }
    void setLaunchAtLoginError(std::optional<QString> launchAtLoginError);
    int selectedClipIndex() const { return m_selectedClipIndex; }
    void setSelectedClipIndex(int selectedClipIndex);
    const std::optional<QString> &persistenceError() const { return m_persistenceError; }
    void setPersistenceError(std::optional<QString> persistenceError);
    // Why the history could not be saved (a full disk, a folder that refuses writes), from the
    // last failed save until a save succeeds again: captures are being lost meanwhile, so the
    // picker and the status icon keep saying so. Saves made elsewhere report here too.
    const std::optional<QString> &storageError() const { return m_storageError; }
    void setStorageError(std::optional<QString> storageError);
    // After a store operation: a failure to write sets storageError, any other outcome
    // leaves it; success (no error) clears it.
    void noteStoreOutcome(const std::exception *error);
    // Why the latest copy was not kept (its size, the history's limits, a full disk), whole,
    // for the picker, where the user looks for the copy; cleared once a later copy is kept.
    const std::optional<QString> &captureRefusal() const { return m_captureRefusal; }
    void setCaptureRefusal(std::optional<QString> captureRefusal);
    const std::optional<QString> &globalShortcutError() const { return m_globalShortcutError; }
    void setGlobalShortcutError(std::optional<QString> globalShortcutError);
    const std::optional<QString> &queueShortcutError() const { return m_queueShortcutError; }
    void setQueueShortcutError(std::optional<QString> queueShortcutError);
    const GlobalShortcut &globalShortcut() const { return m_globalShortcut; }
    void setGlobalShortcut(GlobalShortcut globalShortcut);
    const std::optional<GlobalShortcut> &requestedGlobalShortcut() const
    {
        return m_requestedGlobalShortcut;
    }
    void setRequestedGlobalShortcut(std::optional<GlobalShortcut> requestedGlobalShortcut);
    const QList<ExcludedApplication> &excludedApplications() const
    {
        return m_excludedApplications;
    }
    void setExcludedApplications(QList<ExcludedApplication> excludedApplications);
    const std::optional<Date> &ignoreNextCopyDeadline() const { return m_ignoreNextCopyDeadline; }
    void setIgnoreNextCopyDeadline(std::optional<Date> ignoreNextCopyDeadline);
    const std::optional<Date> &pauseUntil() const { return m_pauseUntil; }
    void setPauseUntil(std::optional<Date> pauseUntil);
    bool isPausedIndefinitely() const { return m_isPausedIndefinitely; }
    void setIsPausedIndefinitely(bool isPausedIndefinitely);
    bool isOnboardingPresented() const { return m_isOnboardingPresented; }
    void setIsOnboardingPresented(bool isOnboardingPresented);
    // Stores the monitoring choice of the first run (or of the privacy guide), marks onboarding
    // done, hides it and reports the choice.
    void completeOnboarding(bool monitoringEnabled);
    bool hasCompletedOnboarding() const { return m_hasCompletedOnboarding; }
    void setHasCompletedOnboarding(bool hasCompletedOnboarding);
    const PasteQueueState &pasteQueue() const { return m_pasteQueue; }
    void setPasteQueue(PasteQueueState pasteQueue);
    const QSet<QUuid> &imageAnalysisInProgress() const { return m_imageAnalysisInProgress; }
    void setImageAnalysisInProgress(QSet<QUuid> imageAnalysisInProgress);
    const QHash<QUuid, QString> &imageAnalysisErrors() const { return m_imageAnalysisErrors; }
    void setImageAnalysisErrors(QHash<QUuid, QString> imageAnalysisErrors);
    const std::optional<ClipboardItem> &transformingClip() const { return m_transformingClip; }
    void setTransformingClip(std::optional<ClipboardItem> transformingClip);
    const std::optional<ClipboardItem> &snippetEditingClip() const { return m_snippetEditingClip; }
    void setSnippetEditingClip(std::optional<ClipboardItem> snippetEditingClip);
    const QList<ExcludedApplication> &snippetExpansionExcludedApplications() const
    {
        return m_snippetExpansionExcludedApplications;
    }
    void setSnippetExpansionExcludedApplications(QList<ExcludedApplication> applications);
    const std::optional<BackupImportPlan> &backupImportPlan() const { return m_backupImportPlan; }
    void setBackupImportPlan(std::optional<BackupImportPlan> backupImportPlan);
    const std::optional<QString> &ecosystemMessage() const { return m_ecosystemMessage; }
    void setEcosystemMessage(std::optional<QString> ecosystemMessage);
    const std::optional<QString> &ecosystemError() const { return m_ecosystemError; }
    void setEcosystemError(std::optional<QString> ecosystemError);
    bool isBackupOperationInProgress() const { return m_isBackupOperationInProgress; }
    void setIsBackupOperationInProgress(bool isBackupOperationInProgress);
    // The share of a running import's items done, from 0 to 1; none while no import runs.
    std::optional<double> backupImportProgress() const { return m_backupImportProgress; }
    void setBackupImportProgress(std::optional<double> backupImportProgress);
    bool privateCloudSyncEnabled() const { return m_privateCloudSyncEnabled; }
    void setPrivateCloudSyncEnabled(bool privateCloudSyncEnabled);
    const QString &privateCloudSyncStatus() const { return m_privateCloudSyncStatus; }
    void setPrivateCloudSyncStatus(QString privateCloudSyncStatus);

    // Published settings: each assignment writes the key, reports the change and applies its
    // effect (settingDefinitions() holds keys, defaults and reports).

    bool isOCREnabled() const { return m_isOCREnabled; }
    void setIsOCREnabled(bool isOCREnabled);
    OCRRecognitionMode ocrRecognitionMode() const { return m_ocrRecognitionMode; }
    void setOcrRecognitionMode(OCRRecognitionMode ocrRecognitionMode);
    bool queueAppendsNewline() const { return m_queueAppendsNewline; }
    void setQueueAppendsNewline(bool queueAppendsNewline);
    bool snippetExpansionEnabled() const { return m_snippetExpansionEnabled; }
    void setSnippetExpansionEnabled(bool snippetExpansionEnabled);
    bool analyticsCollectionEnabled() const { return m_analyticsCollectionEnabled; }
    void setAnalyticsCollectionEnabled(bool analyticsCollectionEnabled);
    bool accessibilityModeEnabled() const { return m_accessibilityModeEnabled; }
    void setAccessibilityModeEnabled(bool accessibilityModeEnabled);
    PelloraAppearance appearanceMode() const { return m_appearanceMode; }
    void setAppearanceMode(PelloraAppearance appearanceMode);
    bool isMonitoringEnabled() const { return m_isMonitoringEnabled; }
    void setIsMonitoringEnabled(bool isMonitoringEnabled);
    bool isHoldToOpenEnabled() const { return m_isHoldToOpenEnabled; }
    void setIsHoldToOpenEnabled(bool isHoldToOpenEnabled);
    HoldTriggerKey holdTriggerKey() const { return m_holdTriggerKey; }
    void setHoldTriggerKey(HoldTriggerKey holdTriggerKey);
    // Seconds.
    double commandHoldDelay() const { return m_commandHoldDelay; }
    void setCommandHoldDelay(double commandHoldDelay);
    std::int64_t maximumStoredClips() const { return m_maximumStoredClips; }
    void setMaximumStoredClips(std::int64_t maximumStoredClips);
    // Bytes: the largest copy that is stored; applies to later captures only.
    std::int64_t maximumStoredBytes() const { return m_maximumStoredBytes; }
    void setMaximumStoredBytes(std::int64_t maximumStoredBytes);
    HistoryRetentionPeriod retentionPeriod() const { return m_retentionPeriod; }
    void setRetentionPeriod(HistoryRetentionPeriod retentionPeriod);
    // Bytes; 0 or less: no limit.
    std::int64_t maximumHistoryStorageBytes() const { return m_maximumHistoryStorageBytes; }
    void setMaximumHistoryStorageBytes(std::int64_t maximumHistoryStorageBytes);
    std::int64_t visibleMenuItemCount() const { return m_visibleMenuItemCount; }
    void setVisibleMenuItemCount(std::int64_t visibleMenuItemCount);
    bool storesImages() const { return m_storesImages; }
    void setStoresImages(bool storesImages);
    bool storesFiles() const { return m_storesFiles; }
    void setStoresFiles(bool storesFiles);
    bool storesRichText() const { return m_storesRichText; }
    void setStoresRichText(bool storesRichText);
    bool storesOtherContent() const { return m_storesOtherContent; }
    void setStoresOtherContent(bool storesOtherContent);

    // Plain state -------------------------------------------------------------------------------

    const UserDefaultsKeys &userDefaultsKeys() const { return m_userDefaultsKeys; }
    DefaultsStore &defaults() const { return m_defaults; }
    Pasteboard &systemPasteboard() const { return m_systemPasteboard; }
    // Absent when opening the history failed at start-up, and while only the newest clips are
    // shown (see isOpeningHistory); waitForWholeHistory waits for it then.
    ClipboardHistoryStore *historyStore() const { return m_historyStore.get(); }
    // Waits for the whole history while it is still being read (showing it), then gives the
    // store: absent when opening the history failed.
    ClipboardHistoryStore *waitForWholeHistory();
    // Whether the newest clips are shown while the history is opened on a thread of its own;
    // the whole history replaces them, on the main thread, once it is open.
    bool isOpeningHistory() const { return m_historyOpening.isShowingNewest(); }
    // How many clips the history holds, also while only the newest are shown.
    qsizetype clipCount() const
    {
        return m_historyOpening.isShowingNewest() ? m_historyOpening.clipCountWhileShowingNewest()
                                                  : m_clips.size();
    }
    // Runs action on the main thread once the history is open or opening it failed (at once
    // when that is so already), before the whole history is shown and before any change.
    void whenHistoryOpens(std::function<void()> action);
    ClipboardImageAnalyzing &imageAnalyzer() const { return *m_imageAnalyzer; }
    const PortableBackupService &backupService() const { return m_backupService; }
    PrivateCloudSyncCoordinator &cloudSyncCoordinator() const { return m_cloudSyncCoordinator; }
    // The items whose analysis task runs now.
    QList<QUuid> imageAnalysisTaskIDs() const;

    // Permissions, paste and copy -------------------------------------------------------------
    //
    // Every write of the pasteboard below keeps the change count it returned in
    // ignoredPasteboardChangeCount, so that capture passes over the program's own copy; a
    // written item is marked used. Spoken confirmations only in accessibility mode.

    // Reads the permission state afresh and publishes it (always assigned). prompt: show the
    // desktop's request first. retry: ask again for the right to post key events although it
    // was asked during the current grant. That right is asked for at most once per grant.
    void refreshPermissions(bool prompt, bool retry);
    // Whether a paste can be typed into another application now, from permissionSnapshot.
    AutomaticPasteAvailability automaticPasteAvailability() const;
    // Puts the text alone on the pasteboard; item: the entry it came from, marked used. False
    // with the reason in persistenceError when the pasteboard refused.
    bool copyTextToPasteboard(const QString &text, const std::optional<ClipboardItem> &item);
    // Copies the text and has the paster type the paste; finished runs once the paster is done.
    void pasteTransformedText(const QString &text, const std::optional<ClipboardItem> &item,
                              KeyEventPaster &paster, std::function<void()> finished = {});
    // Writes the item (every representation, or its plain text alone) and has the paster type
    // the paste; finished runs once the paster is done, or at once when the write failed.
    void pasteClip(const ClipboardItem &item, bool asPlainText, KeyEventPaster &paster,
                   std::function<void()> finished = {});
    // Writes the item without pasting; false with the reason in persistenceError on failure.
    bool copyClip(const ClipboardItem &item, bool asPlainText, bool announce);
    // Makes Pellora start at login or not; a failure goes to launchAtLoginError and
    // launchAtLoginEnabled shows the real state either way.
    void setLaunchAtLogin(bool enabled);
    // Reports the request. The X11 desktop has no permission pane to open: nothing is opened.
    void openAccessibilitySettings();
    // The change count of the last own write; capture skips that change.
    const std::optional<std::int64_t> &ignoredPasteboardChangeCount() const
    {
        return m_ignoredPasteboardChangeCount;
    }

    // Picker session, selection and item actions ------------------------------------------------

    // Starts a picker session: permissions refreshed (retry), copy-only mode off, search
    // cleared, menu and preview closed, the first row selected, a new session id.
    void beginPickerSession(bool searchEnabled);
    // Moves the selection by one row; no wrap-around; nothing for an empty list.
    void selectPreviousClip();
    void selectNextClip();
    // The item numbered n (from 1) in the shortcut list, selected where it is shown; none
    // and no change when there is no such number.
    std::optional<ClipboardItem> selectClipAtShortcutNumber(int number);
    // 1 to 9 for the first nine items of the shortcut list; none otherwise.
    std::optional<int> shortcutNumber(const QUuid &id) const;
    // Appends the number's decimal digits to the search text.
    void appendSearchDigit(int number);
    // The visible items that are pinned (the "Pinned" section) and those that are not
    // ("Recent"), each in visible order.
    QList<ClipboardItem> pinnedVisibleClips() const;
    QList<ClipboardItem> unpinnedVisibleClips() const;
    // The source filter's choices: one per application in the history (its latest name), and
    // "Unknown Source" when an item has none; sorted by name, case-insensitively.
    QList<ClipboardSourceApplication> sourceApplications() const;
    // All filters back to their defaults.
    void resetFilters();
    // The item-actions menu of the selected row; nothing without a selected row.
    void toggleActionMenu();
    void selectPreviousAction();
    void selectNextAction();
    // The preview pane of the selected row; nothing without a selected row.
    void togglePreview();
    // Open a sheet for the item (and close the item-actions menu).
    void openEditor(const ClipboardItem &item);
    void openTransformer(const ClipboardItem &item);
    void openSnippetEditor(const ClipboardItem &item);
    // For the picker's dispatch: when a referenced file of the item is missing, shows which
    // in persistenceError and answers true; the caller then does nothing and the picker
    // stays open.
    bool reportMissingFiles(const ClipboardItem &item);
    // For the picker's dispatch: when the action does not apply to the item, persistenceError
    // becomes the item's missing-files text (none when no file is missing) and the answer is
    // true; the caller then does nothing else.
    bool reportUnavailableAction(ClipboardItemAction action, const ClipboardItem &item);

    void togglePin(const ClipboardItem &item);
    // Deletes without asking (pinned items too) and drops the item from the paste queue.
    void deleteClip(const ClipboardItem &item);
    // Deletes the item waiting in pendingPinnedDeletion, if any.
    void confirmPendingPinnedDeletion();
    // From the edit sheet: a blank title keeps the old one; a blank note removes it; the text
    // replaces the item's text only when it differs from it.
    void saveClipEdits(const ClipboardItem &item, const QString &title,
                       const std::optional<QString> &note,
                       const std::optional<QString> &editedText);
    void removeSnippet(const ClipboardItem &item);
    // Opens the item's web address (http and https only) in the browser.
    void openClipURL(const ClipboardItem &item);
    // Shows the item's files in the file manager.
    void revealClipFiles(const ClipboardItem &item);
    void copyRecognizedText(const ClipboardItem &item);
    // Copies the detected value, or its other written form when alternate is set and it has
    // one.
    void copySmartValue(const SmartContentMatch &match, bool alternate);
    // Opens a detected web address or QR-code address (http and https only).
    void openSmartContentURL(const SmartContentMatch &match);
    // Removes the items of the range (pinned items only with everything). False when the
    // store is missing or failed (the reason is then in persistenceError).
    bool clearHistory(HistoryClearRange range);

    // Selection and available actions ----------------------------------------------------------

    // The entry of visibleClips at selectedClipIndex; none when the index is outside.
    std::optional<ClipboardItem> selectedClip() const;
    // selectedClipIndex becomes 0 for an empty list, else at most the last index; assigned
    // also when it does not change.
    void clampSelection();
    // The actions the selected item offers, in declaration order; empty without a selection.
    QList<ClipboardItemAction> availableActions() const;
    // The entry of availableActions at selectedActionIndex; none when outside.
    std::optional<ClipboardItemAction> selectedAction() const;

    // Visible list, history limits and image analysis --------------------------------------

    // Recomputes visibleClips from clips, the search text, the filters and now. Without an
    // id the selected position is kept (clamped); with one, that item is selected (the first
    // row when it is not shown). The action index is clamped to the selected item's actions.
    void refreshVisibleClips(std::optional<QUuid> preferredID = std::nullopt);
    // The limits the settings give, built afresh with every field set.
    HistoryLimits historyLimits() const;
    // Prunes the stored history to the limits now; nothing without a store.
    void applyHistoryLimits();
    // The room the stored history takes, as its storage limit counts it (no bytes are read);
    // 0 while the whole history is not open.
    std::int64_t totalStoredBytes() const;
    // The newest item's title, or "None" for an empty history.
    QString latestClipTitle() const;
    // Marks the item used now.
    void recordClipUse(const QUuid &id);
    // Moves the store's latest notice into persistenceError; never clears it.
    void publishStoreIssue();
    // Shows the error's description in persistenceError and reloads the history, so the
    // published list matches what is stored.
    void handlePersistenceError(const std::exception &error);
    // Starts the analysis of every item not yet analysed, in list order (text recognition on).
    void startPendingImageAnalysis();
    // Starts the analysis of the item's images unless text recognition is off, it has none,
    // it is analysed or an analysis for it already runs.
    void startImageAnalysis(const ClipboardItem &item);
    // Stores an analysis result in the history.
    void applyImageAnalysis(const ClipboardImageAnalysis &analysis, const QUuid &id);
    // Forgets the item's last failure and starts its analysis again.
    void retryImageAnalysis(const ClipboardItem &item);

    // Paste queue and snippets -----------------------------------------------------------------

    // One queued item with its entry.
    struct QueuedClip {
        PasteQueueEntry entry;
        ClipboardItem item;
    };

    // Pastes the item at the head of the queue (dropping entries whose item is gone) and, once
    // the paster posted the keystroke, removes that entry; any other outcome keeps it at the
    // head. finished runs once the paster is done, or at once when nothing was pasted.
    void pasteNextQueuedClip(KeyEventPaster &paster, std::function<void()> finished = {});
    // Enqueues the item unless a referenced file is missing (then persistenceError says which);
    // reports "item_added" also when it was queued already.
    void enqueueClip(const ClipboardItem &item);
    // The live entries in queue order with their items; entries whose item is gone are passed
    // over (they stay in the queue).
    QList<QueuedClip> queuedClips() const;
    // Reports a queue edit with the bucket of the current entry count.
    void logPasteQueueAction(const QString &action);
    // The items that carry a snippet, newest first.
    QList<ClipboardItem> snippetClips() const;
    // The newest item whose enabled snippet has this keyword, compared case-insensitively in
    // the user's language. Reads state only.
    std::optional<ClipboardItem> snippetForKeyword(const QString &keyword) const;
    // Whether the item's snippet may be expanded in the frontmost application (its desktop-file
    // id, none when unknown) and the focused field. Reads state only.
    bool isSnippetExpansionAllowed(const ClipboardItem &item,
                                   const std::optional<QString> &bundleIdentifier,
                                   bool focusedElementIsSecureTextField) const;
    // Adds the application of a .desktop file the user chose at the end of the list; an
    // application listed already changes nothing. A file that is no readable desktop entry
    // sets persistenceError.
    void addSnippetExpansionExclusion(const QString &desktopFilePath);
    // Removes every entry with the application's identifier; stores and reports also when
    // none was listed.
    void removeSnippetExpansionExclusion(const ExcludedApplication &application);
    void saveSnippetExpansionExclusions();

    // Capture, application activation, privacy controls and start-up observers -------------
    //
    // Capture reads the pasteboard and prepares the files of a new item on a worker thread;
    // the gates before it, recording and publishing run on the main thread.

    // The shell's notice that the pasteboard changed: handled only while the observers run
    // (never in test runs, whose view model starts none).
    void pasteboardDidChangeNotification();
    // Decides whether the change is captured (own write, monitoring, ignore-next-copy window,
    // pause, in this order), then captures it from the frontmost application's copy under
    // capturePolicy, records it and announces it. Each change is captured once, and the copies
    // are recorded in the order they were made, dated when they were made: a newer change
    // waits for the capture before it, which stands if its copy was read before it was
    // replaced. The changes made since the last notice that this notice folds together are
    // each asked for too, in their order, as the pasteboard may have kept one of them read.
    void handlePasteboardChange();
    // Remembers the last other application that became active (the source of copies made in
    // Pellora's own windows); Pellora's own activation refreshes the permissions instead when
    // the observers run.
    void handleApplicationActivation(const RunningApplication &application);
    // The capture settings now: the size limits, the four content switches, no content from
    // other devices, the excluded applications' identifiers.
    ClipboardCapturePolicy capturePolicy() const;
    // Waits until the captures in progress have been read and prepared, then applies their
    // outcomes (for tests and for shutting down).
    void waitForCapture();
    // A copy is being read, prepared or recorded: its outcome is still to come.
    bool isCapturing() const { return !m_pendingCapture.isFinished(); }

    // Whether capture runs now (the clock is read), and if not, why.
    ClipboardPrivacyStatus privacyStatus() const;
    // The status as the one line the picker shows.
    QString privacyStatusText() const;
    // Drops an ignore window that ended before now and a timed pause that ended by now; always
    // announces a change so a shown remaining time redraws.
    void refreshCapturePause(Date now);
    void pauseCapture(CapturePauseChoice choice, Date now);
    // Ends any pause (monitoring and the ignore window are left alone).
    void resumeCapture();
    void persistCapturePause();
    // Arms (or restarts) the ten-minute window in which the next copy is not stored.
    void ignoreNextCopy(Date now);
    // Cancels a window still open at now, otherwise arms one.
    void toggleIgnoreNextCopy(Date now);
    // Uses the window up: true when it was still open at now.
    bool consumeIgnoreNextCopy(Date now);
    // Adds an application whose copies are never stored; an identifier listed already
    // (exactly) changes nothing. The list stays sorted by name.
    void addExcludedApplication(const QString &bundleIdentifier, const QString &name,
                                const QString &applicationPath);
    // Removes every entry with the application's identifier; stores and reports also when
    // none was listed.
    void removeExcludedApplication(const ExcludedApplication &application);
    // Adds the application of a .desktop file the user chose (never run); a file that is no
    // readable desktop entry sets persistenceError.
    void chooseExcludedApplication(const QString &desktopFilePath);
    void saveExcludedApplications();
    // Shows the onboarding again as the privacy guide.
    void openPrivacyGuide();

    // Picker sheets and the paste-queue panel -----------------------------------------------

    // What the snippet sheet's fields hold when Save is pressed.
    struct SnippetEdits {
        QString title;
        QString folder;
        QString keyword;
        QString templateText;
        bool expansionEnabled = true;
    };
    // Stores the item's title and snippet in one write (a blank title keeps the item's title,
    // folder and keyword are trimmed, the template is kept as typed, expansion only with a
    // keyword), closes the snippet sheet and reports "created" or "updated". The note and edited
    // text stay as stored at the time of saving. False with the reason in persistenceError
    // when nothing was stored (no store, or the write failed): the sheet stays open.
    bool saveSnippetDefinition(const ClipboardItem &item, const SnippetEdits &edits);
    // Queue edits from the paste-queue panel, each reported as one "paste_queue_action".
    // Back to the order of adding.
    void resetPasteQueueOrder();
    // Empties the queue; numbering starts again at 0.
    void cancelPasteQueue();
    // Moves the entry (found by its id, never by row) by offset places, clamped to the ends.
    void moveQueueEntry(const QUuid &entryID, int offset);
    void removeQueueEntry(const QUuid &entryID);
    // The actions an item offers, in declaration order (the selected item's are
    // availableActions()).
    static QList<ClipboardItemAction> availableActions(const ClipboardItem &item);

    // Backup, private sync and the picker shortcut -------------------------------------------

    using Completion = std::function<void()>;

    // Writes the whole history to the file at path on a worker thread (created 0600, replaced
    // in one step); the outcome arrives in ecosystemMessage or ecosystemError. A non-empty
    // password encrypts it; the password is used for this export only. Dropped while another
    // backup operation runs.
    void exportPortableBackup(const QString &path, std::optional<QString> password);
    // Reads and checks the backup file at path on a worker thread; a valid one becomes
    // backupImportPlan. Dropped while another backup operation runs.
    void validatePortableBackup(const QString &path, std::optional<QString> password);
    // Stores the whole pending plan (item size limits raised to its largest item), or nothing
    // and the error in ecosystemError with the plan kept. Refused while another backup
    // operation runs.
    void importValidatedBackup();
    // Drops the pending plan.
    void cancelBackupImport();
    // Switches private sync through the coordinator on a worker thread and publishes the
    // outcome; done runs afterwards on the main thread (not when the view model is gone).
    void changePrivateCloudSyncEnabled(bool enabled, Completion done = {});
    void deletePrivateCloudData(Completion done = {});
    // Validates the shortcut; a valid one waits in requestedGlobalShortcut for registration.
    void requestGlobalShortcut(const GlobalShortcut &shortcut);
    // The shell registered the shortcut: it becomes globalShortcut and is stored.
    void saveGlobalShortcut(const GlobalShortcut &shortcut);
    // The shell could not register the shortcut; the registered one stays.
    void rejectRequestedGlobalShortcut(const GlobalShortcut &shortcut, const QString &message);
    void reportGlobalShortcutFailure(const QString &message);
    void reportQueueShortcutFailure(const QString &message);

    // Automation requests ---------------------------------------------------------------------
    //
    // Each sends "app_intent" first (failed requests too), then raises PelloraIntentError or
    // passes the history store's errors through unchanged. No content is ever logged.

    // Now, by the view model's clock: the date requests that take the current date use.
    Date currentDate() const { return now(); }
    // The largest text (UTF-8 bytes) an automation request may hand in.
    static constexpr qsizetype maximumIntentTextBytes = pellora::maximumIntentTextBytes;
    // The plain text of the newest item.
    QString latestClipText();
    // At most 50 items: those with the identifiers (history order) when a list is given, else
    // those the query matches (ranking order) when one is given, else the newest.
    QList<PelloraIntentItemDescriptor> intentItems(const std::optional<QList<QUuid>> &identifiers,
                                                   const std::optional<QString> &query);
    // Writes the item with every representation, as the picker's copy does. A write that
    // fails is operationFailed, with the clipboard's own words on what failed.
    void copyClipByID(const QUuid &id);
    // Copies the item and has the paster post the paste into whatever window is frontmost.
    // done gets null on success, else the PelloraIntentError; it runs once the paster is done
    // (at once for an unknown identifier).
    using IntentCompletion = std::function<void(std::exception_ptr)>;
    void pasteClipByID(const QUuid &id, KeyEventPaster &paster, IntentCompletion done);
    // Stores a new pinned text item (with a snippet when asSnippet is set); content already in
    // the history is pinned and given the title and snippet instead. A text over
    // maximumIntentTextBytes is textTooLong.
    void createPinnedClip(const QString &text, const std::optional<QString> &title, bool asSnippet,
                          const std::optional<QString> &folder,
                          const std::optional<QString> &keyword);

    // The text shown whenever an operation needs the history store and there is none.
    static QString storageUnavailableMessage();

Q_SIGNALS:
    // Before any published property is stored.
    void objectWillChange();
    // A copy was stored as a new item (not a refreshed duplicate).
    void didStoreClip(const pellora::ClipboardItem &item);

    void clipsChanged();
    void visibleClipsChanged();
    void searchQueryChanged();
    void searchFiltersChanged();
    void pickerSessionIDChanged();
    void pickerSearchEnabledChanged();
    void isActionMenuPresentedChanged();
    void isPreviewPresentedChanged();
    void editingClipChanged();
    void selectedActionIndexChanged();
    void pendingPinnedDeletionChanged();
    void topAppIdChanged();
    void permissionSnapshotChanged();
    void allowsPickerCopyOnlyModeChanged();
    void launchAtLoginEnabledChanged();
    void launchAtLoginErrorChanged();
    void selectedClipIndexChanged();
    void persistenceErrorChanged();
    void storageErrorChanged();
    void captureRefusalChanged();
    void globalShortcutErrorChanged();
    void queueShortcutErrorChanged();
    void globalShortcutChanged();
    void requestedGlobalShortcutChanged();
    void excludedApplicationsChanged();
    void ignoreNextCopyDeadlineChanged();
    void pauseUntilChanged();
    void isPausedIndefinitelyChanged();
    void isOnboardingPresentedChanged();
    void hasCompletedOnboardingChanged();
    void pasteQueueChanged();
    void imageAnalysisInProgressChanged();
    void imageAnalysisErrorsChanged();
    void transformingClipChanged();
    void snippetEditingClipChanged();
    void snippetExpansionExcludedApplicationsChanged();
    void backupImportPlanChanged();
    void ecosystemMessageChanged();
    void ecosystemErrorChanged();
    void isBackupOperationInProgressChanged();
    void backupImportProgressChanged();
    void privateCloudSyncEnabledChanged();
    void privateCloudSyncStatusChanged();

    void isOCREnabledChanged();
    void ocrRecognitionModeChanged();
    void queueAppendsNewlineChanged();
    void snippetExpansionEnabledChanged();
    void analyticsCollectionEnabledChanged();
    void accessibilityModeEnabledChanged();
    void appearanceModeChanged();
    void isMonitoringEnabledChanged();
    void isHoldToOpenEnabledChanged();
    void holdTriggerKeyChanged();
    void commandHoldDelayChanged();
    void maximumStoredClipsChanged();
    void maximumStoredBytesChanged();
    void retentionPeriodChanged();
    void maximumHistoryStorageBytesChanged();
    void visibleMenuItemCountChanged();
    void storesImagesChanged();
    void storesFilesChanged();
    void storesRichTextChanged();
    void storesOtherContentChanged();

private:
    using ChangeSignal = void (ViewModel::*)();

    // Start-up ------------------------------------------------------------------------------
    void loadSettings();
    void loadSyncState();
    void openHistory(std::unique_ptr<ClipboardHistoryStore> givenStore);
    // Opens the given store or the default one, migrates the older history, applies the limits
    // and loads the items, showing nothing yet.
    void openHistoryAtOnce(std::unique_ptr<ClipboardHistoryStore> givenStore);
    // Starts opening the history on a thread of its own when its newest clips can be shown
    // meanwhile; false when it cannot (it is then opened at once).
    bool openHistoryWhileShowingNewest();
    // Every clip: an answer naming items waits for the history still being opened, where the
    // newest alone would leave older ones out.
    const QList<ClipboardItem> &wholeHistory();
    // The first-run rule: whether the onboarding is shown (and capture off until it is done).
    void decideOnboarding();

    // Stores value, announcing it before and after: always, also for an equal value.
    template <typename T> void publish(T &field, T value, ChangeSignal changed);
    template <typename T>
    void assignSetting(Setting setting, T &field, T value, ChangeSignal changed);
    // A setting's observer: write, report, then the follow-up.
    void settingDidChange(Setting setting, const SettingValue &value);

    void sendEvent(AnalyticsEvent event, const QVariantMap &parameters = {});
    Date now() const;

    // Brings the published clips up to date with a change the store made, in time that follows
    // the change: the clips are patched, not listed again. Should they not match the store's
    // history (published from elsewhere), they are listed again. Throws what listing throws.
    void publishStoredChange(const ClipListChange &change);
    void publishVisibleClips(VisibleClipList visibleClips);
    // Runs a store change and publishes what it did (publishStoredChange). Without a store, or
    // when the change or its publishing throws, the failure is published (handlePersistenceError)
    // and nothing else changes; false then. The visible list is the caller's to refresh.
    bool changeHistory(const std::function<ClipListChange(ClipboardHistoryStore &)> &operation);

    // A Paste Next whose write succeeded: the paster's answer for the entry.
    void pasteNextDidEnd(const QUuid &entryID, const QString &kind, bool posted);
    // Starts an export or validation with the messages cleared; false, changing nothing,
    // while another backup operation runs.
    bool beginBackupOperation();
    // Backup and sync outcomes, applied on the main thread.
    void backupExportDidEnd(qsizetype itemCount, bool encrypted, const std::exception_ptr &error);
    void backupImportDidEnd(std::optional<ClipboardHistoryStore::PreparedImport> prepared,
                            const std::exception_ptr &error);
    void backupValidationDidEnd(std::optional<BackupImportPlan> plan, bool encrypted,
                                const std::exception_ptr &error);
    void privateCloudSyncDidSwitch(bool enabled, const std::exception_ptr &error);
    void privateCloudDataDeletionDidEnd(const std::exception_ptr &error);

    void imageAnalysisDidEnd(const QUuid &id, const QFuture<ClipboardImageAnalysis> &future);
    void finishImageAnalysisTask(const QUuid &id);
    void cancelImageAnalysisTasks();

    // Capture and the observers.
    struct CaptureSource {
        std::optional<RunningApplication> application;
        std::optional<QString> name;
        std::optional<QString> bundleIdentifier;
        std::optional<QString> applicationPath;
    };
    struct PreparedCapture;
    CaptureSource captureSource();
    void startCapture(std::int64_t changeCount, ClipboardCapturePolicy policy,
                      const CaptureSource &source, ClipboardHistoryStore *store);
    void captureDidEnd(const std::shared_ptr<PreparedCapture> &capture);
    // The gates again when the read copy is about to be recorded: the user may have paused,
    // turned monitoring off, asked to ignore the next copy or cleared the recent history while
    // it was read.
    bool mayStillRecord(const PreparedCapture &capture);
    void captureDidFail(const std::exception &error);
    // Starts the sync that was left on (step of start-up); its outcome is shown.
    void resumePrivateCloudSync();
    void startObservers();
    void stopObservers();
    void pollPermissions();
    void pollCapturePause();

    // Permissions, paste and copy.
    PelloraPermissionSnapshot resolvedPermissionSnapshot(const PelloraPermissionSnapshot &read,
                                                         bool retry);
    // Writes the item; the change count on success, none with the reason published.
    std::optional<std::int64_t> writeClip(const ClipboardItem &item, bool asPlainText);
    void ownPasteboardWrite(std::int64_t changeCount, const std::optional<ClipboardItem> &item);
    // Speaks only in accessibility mode.
    void announceInAccessibilityMode(const QString &message, int priority);
    // The search and filters state that paste and copy events report.
    QVariantMap searchStateParameters() const;
    // The list number shortcuts count in: the visible list while searching or filtering,
    // else the whole history. Read by position: only the first few entries have numbers, and
    // a large visible list is not copied for them.
    qsizetype shortcutListSize() const;
    const ClipboardItem &shortcutListAt(qsizetype index) const;

    // Published state, in declaration order.
    QList<ClipboardItem> m_clips;
    VisibleClipList m_visibleClips;
    QString m_searchQuery;
    ClipboardSearchFilters m_searchFilters;
    QUuid m_pickerSessionID = QUuid::createUuid();
    bool m_pickerSearchEnabled = true;
    bool m_isActionMenuPresented = false;
    bool m_isPreviewPresented = false;
    std::optional<ClipboardItem> m_editingClip;
    int m_selectedActionIndex = 0;
    std::optional<ClipboardItem> m_pendingPinnedDeletion;
    QString m_topAppId;
    PelloraPermissionSnapshot m_permissionSnapshot;
    bool m_allowsPickerCopyOnlyMode = false;
    bool m_launchAtLoginEnabled = false;
    std::optional<QString> m_launchAtLoginError;
    int m_selectedClipIndex = 0;
    std::optional<QString> m_persistenceError;
    std::optional<QString> m_storageError;
    std::optional<QString> m_captureRefusal;
    std::optional<QString> m_globalShortcutError;
    std::optional<QString> m_queueShortcutError;
    GlobalShortcut m_globalShortcut = defaultGlobalShortcut();
    std::optional<GlobalShortcut> m_requestedGlobalShortcut;
    QList<ExcludedApplication> m_excludedApplications;
    std::optional<Date> m_ignoreNextCopyDeadline;
    std::optional<Date> m_pauseUntil;
    bool m_isPausedIndefinitely = false;
    bool m_isOnboardingPresented = false;
    bool m_hasCompletedOnboarding = false;
    PasteQueueState m_pasteQueue;
    QSet<QUuid> m_imageAnalysisInProgress;
    QHash<QUuid, QString> m_imageAnalysisErrors;
    std::optional<ClipboardItem> m_transformingClip;
    std::optional<ClipboardItem> m_snippetEditingClip;
    QList<ExcludedApplication> m_snippetExpansionExcludedApplications;
    std::optional<BackupImportPlan> m_backupImportPlan;
    std::optional<QString> m_ecosystemMessage;
    std::optional<QString> m_ecosystemError;
    bool m_isBackupOperationInProgress = false;
    std::optional<double> m_backupImportProgress;
    bool m_privateCloudSyncEnabled = false;
    QString m_privateCloudSyncStatus;

    // Published settings, in declaration order (values until loadSettings: the defaults).
    bool m_isOCREnabled = false;
    OCRRecognitionMode m_ocrRecognitionMode = OCRRecognitionMode::fast;
    bool m_queueAppendsNewline = false;
    bool m_snippetExpansionEnabled = false;
    bool m_analyticsCollectionEnabled = false;
    bool m_accessibilityModeEnabled = false;
    PelloraAppearance m_appearanceMode = PelloraAppearance::system;
    bool m_isMonitoringEnabled = true;
    bool m_isHoldToOpenEnabled = true;
    HoldTriggerKey m_holdTriggerKey = HoldTriggerKey::command;
    double m_commandHoldDelay = 0.35;
    std::int64_t m_maximumStoredClips = 100;
    std::int64_t m_maximumStoredBytes = 8388608;
    HistoryRetentionPeriod m_retentionPeriod = HistoryRetentionPeriod::oneMonth;
    std::int64_t m_maximumHistoryStorageBytes = 262144000;
    std::int64_t m_visibleMenuItemCount = 20;
    bool m_storesImages = true;
    bool m_storesFiles = true;
    bool m_storesRichText = true;
    bool m_storesOtherContent = false;

    // Plain state.
    const UserDefaultsKeys m_userDefaultsKeys;
    DefaultsStore &m_defaults;
    Pasteboard &m_systemPasteboard;
    PermissionSnapshotProvider m_permissionSnapshotProvider;
    PermissionRequestHandler m_permissionRequestHandler;
    PostEventAccessRequestHandler m_postEventAccessRequestHandler;
    std::unique_ptr<ClipboardHistoryStore> m_historyStore;
    HistoryOpening m_historyOpening;
    bool m_startsObservers = false;
    bool m_didRequestPostEventAccessForCurrentGrant = false;
    bool m_didConfirmPostEventAccessForCurrentGrant = false;
    std::optional<std::int64_t> m_ignoredPasteboardChangeCount;
    // The change count at the last notice of a change while the observers ran.
    std::optional<std::int64_t> m_latestNoticedChangeCount;
    std::unique_ptr<ClipboardImageAnalyzing> m_imageAnalyzer;
    const PortableBackupService m_backupService{.maximumArchiveBytes = 1'500'000'000,
                                                .maximumRepresentationBytes = 104'857'600};
    PrivateCloudSyncCoordinator &m_cloudSyncCoordinator;
    std::map<QUuid, std::unique_ptr<ImageAnalysisTask>> m_imageAnalysisTasks;
    ViewModelEnvironment m_environment;

    // Capture: the reading worker, the one thread that prepares new items' files, the
    // newest outcome on its way to the main thread (the earlier ones come before it). The
    // observers' state.
    std::unique_ptr<ClipboardCaptureWorker> m_captureWorker;
    QThreadPool m_capturePreparation;
    // The one thread that writes an import's files; set when the view model goes, so that a
    // running import stops (removing what it wrote) before the store it writes into is gone.
    QThreadPool m_backupImport;
    std::shared_ptr<std::atomic<bool>> m_backupImportStopped =
        std::make_shared<std::atomic<bool>>(false);
    QFuture<void> m_pendingCapture;
    // Backup export and validation, cloud sync switches: waited for before the view model
    // goes, as they use the file system, the coordinator and analytics given to it.
    QThreadPool m_backgroundWork;
    // The clears of the history made so far, and the earliest copy date the latest one
    // removed (none: every date), so a copy read meanwhile is not recorded after it.
    struct HistoryClearMark {
        std::uint64_t count = 0;
        std::optional<Date> cutoff;
    };
    HistoryClearMark m_historyClears;
    bool m_observersStarted = false;
    std::optional<Scheduler::TaskId> m_permissionPoll;
    std::optional<Scheduler::TaskId> m_capturePausePoll;

    // Identifies the contents of m_clips for the search's reuse of earlier matches.
    std::uint64_t m_clipsVersion = 0;
    IncrementalSearchRanking m_search;
};

} // namespace pellora
