#include "viewmodel/ViewModel.h"

#include "backup/PrivateCloudSyncCoordinator.h"
#include "platform/clock/Clock.h"
#include "platform/defaults/DefaultsStore.h"
#include "platform/loginitem/LoginItem.h"
#include "storage/HistoryStoreError.h"
#include "storage/HistoryStoreTexts.h"
#include "services/PelloraAnalytics.h"
#include "viewmodel/EcosystemTexts.h"

namespace pellora {

const QString ViewModel::storedClipsKey = QStringLiteral("storedClips");
const QString ViewModel::pendingOnboardingKey = QStringLiteral("onboarding.isPending");

ViewModel::ViewModel(std::unique_ptr<ClipboardHistoryStore> historyStore,
                     DefaultsStore &defaults, Pasteboard &systemPasteboard, bool startsObservers,
                     PrivateCloudSyncCoordinator &cloudSyncCoordinator,
                     PermissionSnapshotProvider permissionSnapshotProvider,
                     PermissionRequestHandler permissionRequestHandler,
                     PostEventAccessRequestHandler postEventAccessRequestHandler,
                     std::unique_ptr<ClipboardImageAnalyzing> imageAnalyzer,
                     ViewModelEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_systemPasteboard(systemPasteboard)
    , m_permissionSnapshotProvider(std::move(permissionSnapshotProvider))
    , m_permissionRequestHandler(std::move(permissionRequestHandler))
    , m_postEventAccessRequestHandler(std::move(postEventAccessRequestHandler))
    , m_startsObservers(startsObservers)
    , m_imageAnalyzer(std::move(imageAnalyzer))
    , m_cloudSyncCoordinator(cloudSyncCoordinator)
    , m_environment(environment)
    , m_captureWorker(
          std::make_unique<ClipboardCaptureWorker>(systemPasteboard, environment.clock))
{
    m_capturePreparation.setMaxThreadCount(1);
    m_permissionSnapshot = m_permissionSnapshotProvider();
    loadSyncState();
    loadSettings();
    openHistory(std::move(historyStore));
    refreshVisibleClips();
    decideOnboarding();
    refreshCapturePause(now());
    refreshPermissions(false, false);
    m_launchAtLoginEnabled = m_environment.loginItem.status() == LoginItemStatus::enabled;
    if (m_privateCloudSyncEnabled)
        resumePrivateCloudSync();
    if (m_startsObservers) {
        startObservers();
        if (m_isOCREnabled)
            startPendingImageAnalysis();
    }
}

ViewModel::~ViewModel()
{
    // An export, a validation or a sync switch under way ends before what it uses goes; its
    // outcome is posted and finds the view model gone.
    m_backgroundWork.waitForDone();
    stopObservers();
    // A capture still reading or staging files must not outlive the store it writes into;
    // its outcome is dropped.
    m_captureWorker->cancel();
    m_captureWorker.reset();
    m_capturePreparation.waitForDone();
    m_backupImportStopped->store(true);
    m_backupImport.waitForDone();
    cancelImageAnalysisTasks();
}

QString ViewModel::storageUnavailableMessage()
{
    return QStringLiteral("Clipboard history storage is unavailable.");
}

// Start-up ------------------------------------------------------------------------------------

void ViewModel::loadSyncState()
{
    const bool provisioned = m_cloudSyncCoordinator.isProvisioned();
    m_privateCloudSyncStatus =
        (provisioned ? EcosystemTexts::syncAvailableButOff
                     : EcosystemTexts::syncRequiresProvisioning)
            .toString();
    m_privateCloudSyncEnabled =
        provisioned &&
        m_defaults.boolValue(m_userDefaultsKeys.privateCloudSyncEnabled).value_or(false);
}

void ViewModel::loadSettings()
{
    const auto load = [this](Setting setting, auto &field) {
        readSettingValue(loadSetting(m_defaults, settingDefinition(setting)), field);
    };
    load(Setting::isOCREnabled, m_isOCREnabled);
    load(Setting::ocrRecognitionMode, m_ocrRecognitionMode);
    load(Setting::queueAppendsNewline, m_queueAppendsNewline);
    load(Setting::snippetExpansionEnabled, m_snippetExpansionEnabled);
    load(Setting::analyticsCollectionEnabled, m_analyticsCollectionEnabled);
    load(Setting::accessibilityModeEnabled, m_accessibilityModeEnabled);
    load(Setting::appearanceMode, m_appearanceMode);
    load(Setting::isMonitoringEnabled, m_isMonitoringEnabled);
    load(Setting::isHoldToOpenEnabled, m_isHoldToOpenEnabled);
    load(Setting::holdTriggerKey, m_holdTriggerKey);
    load(Setting::commandHoldDelay, m_commandHoldDelay);
    load(Setting::maximumStoredClips, m_maximumStoredClips);
    load(Setting::maximumStoredBytes, m_maximumStoredBytes);
    load(Setting::retentionPeriod, m_retentionPeriod);
    load(Setting::maximumHistoryStorageBytes, m_maximumHistoryStorageBytes);
    load(Setting::visibleMenuItemCount, m_visibleMenuItemCount);
    load(Setting::storesImages, m_storesImages);
    load(Setting::storesFiles, m_storesFiles);
    load(Setting::storesRichText, m_storesRichText);
    load(Setting::storesOtherContent, m_storesOtherContent);

    const UserDefaultsKeys &keys = m_userDefaultsKeys;
    m_globalShortcut = loadGlobalShortcut(m_defaults, keys.globalShortcut);
    m_excludedApplications = loadExcludedApplications(m_defaults, keys.excludedApplications,
                                                      ExcludedApplication::builtInExclusions());
    m_snippetExpansionExcludedApplications =
        loadExcludedApplications(m_defaults, keys.snippetExpansionExcludedApplications, {});
    m_pauseUntil = m_defaults.dateValue(keys.pauseUntil);
    m_isPausedIndefinitely = m_defaults.boolValue(keys.isPausedIndefinitely).value_or(false);
    m_hasCompletedOnboarding = m_defaults.boolValue(keys.hasCompletedOnboarding).value_or(false);
}

void ViewModel::openHistory(std::unique_ptr<ClipboardHistoryStore> givenStore)
{
    if (!givenStore && openHistoryWhileShowingNewest())
        return;
    openHistoryAtOnce(std::move(givenStore));
}

void ViewModel::openHistoryAtOnce(std::unique_ptr<ClipboardHistoryStore> givenStore)
{
    m_historyOpening.openedAtOnce();
    if (givenStore) {
        m_historyStore = std::move(givenStore);
    } else {
        try {
            m_historyStore = std::make_unique<ClipboardHistoryStore>(
                ClipboardHistoryStore::defaultRootURL(), m_environment.fileSystem,
                m_environment.clock);
        } catch (const std::exception &error) {
            m_persistenceError = describeError(error);
            return;
        }
    }
    const bool hadLegacyHistory = m_defaults.contains(storedClipsKey);
    std::optional<QByteArray> legacyData = m_defaults.bytesValue(storedClipsKey);
    std::optional<QStringList> legacyStrings;
    if (!legacyData)
        legacyStrings = m_defaults.stringArrayValue(storedClipsKey);
    OpenedHistory opened =
        HistoryOpening::read([this] { return std::move(m_historyStore); }, legacyData,
                             legacyStrings, m_maximumStoredBytes, historyLimits(), now());
    if (opened.migrated && hadLegacyHistory) {
        m_defaults.remove(storedClipsKey);
        if (m_defaults.contains(storedClipsKey))
            opened.problem = describeError(
                HistoryStoreError::migrationFailed(historyStoreTexts().legacyCopyNotRemoved));
    }
    // Nothing is shown yet: the start publishes nothing.
    m_historyStore = std::move(opened.store);
    m_persistenceError = opened.problem;
    m_clips = std::move(opened.clips);
    ++m_clipsVersion;
}

bool ViewModel::openHistoryWhileShowingNewest()
{
    // An older history still to be moved in is moved at once, as it always was.
    if (m_defaults.contains(storedClipsKey))
        return false;
    QUrl root;
    try {
        root = ClipboardHistoryStore::defaultRootURL();
    } catch (const std::exception &) {
        return false;
    }
    HistoryOpening::Handover handover;
    handover.storeOpened = [this](std::unique_ptr<ClipboardHistoryStore> store,
                                  std::optional<QString> problem) {
        m_historyStore = std::move(store);
        if (problem)
            setPersistenceError(std::move(problem));
    };
    handover.wholeRead = [this](QList<ClipboardItem> clips) {
        setClips(std::move(clips));
        refreshVisibleClips();
        // Images further back than the newest clips still wait for their text.
        if (m_startsObservers)
            startPendingImageAnalysis();
    };
    // What the opening prunes with is what the newest clips are pruned with first.
    if (!m_historyOpening.startShowingNewest(root, m_environment.fileSystem, m_environment.clock,
                                             m_maximumStoredBytes, historyLimits(), now(),
                                             std::move(handover)))
        return false;
    m_clips = m_historyOpening.newestClips();
    ++m_clipsVersion;
    return true;
}

ClipboardHistoryStore *ViewModel::waitForWholeHistory()
{
    m_historyOpening.waitForWholeHistory();
    return m_historyStore.get();
}

const QList<ClipboardItem> &ViewModel::wholeHistory()
{
    m_historyOpening.waitForWholeHistory();
    return m_clips;
}

void ViewModel::whenHistoryOpens(std::function<void()> action)
{
    m_historyOpening.whenWhole(std::move(action));
}

void ViewModel::decideOnboarding()
{
    const UserDefaultsKeys &keys = m_userDefaultsKeys;
    if (m_defaults.contains(keys.hasCompletedOnboarding))
        return;
    // A user who quit during the first run has the monitoring key stored (as off) but has not
    // finished: the pending marker keeps showing the onboarding instead of starting with
    // capture silently off.
    const bool onboarded = !m_defaults.contains(pendingOnboardingKey) &&
                           (m_defaults.contains(keys.isMonitoringEnabled) || !m_clips.isEmpty());
    m_hasCompletedOnboarding = onboarded;
    m_isOnboardingPresented = !onboarded;
    if (!onboarded) {
        m_defaults.setBool(pendingOnboardingKey, true);
        setIsMonitoringEnabled(false);
    }
}

// Publishing ----------------------------------------------------------------------------------

template <typename T> void ViewModel::publish(T &field, T value, ChangeSignal changed)
{
    Q_EMIT objectWillChange();
    field = std::move(value);
    Q_EMIT(this->*changed)();
}

template <typename T>
void ViewModel::assignSetting(Setting setting, T &field, T value, ChangeSignal changed)
{
    publish(field, std::move(value), changed);
    settingDidChange(setting, settingValue(field));
}

void ViewModel::settingDidChange(Setting setting, const SettingValue &value)
{
    const SettingDefinition &definition = settingDefinition(setting);
    storeSetting(m_defaults, definition, value);
    if (const std::optional<SettingChangeEvent> event = settingChangeEvent(definition, value))
        sendEvent(event->event, event->parameters);
    switch (definition.effect) {
    case SettingEffect::none:
        break;
    case SettingEffect::startPendingImageAnalysis:
        if (std::get<bool>(value))
            startPendingImageAnalysis();
        break;
    case SettingEffect::applyHistoryLimits:
        applyHistoryLimits();
        break;
    case SettingEffect::refreshVisibleClips:
        refreshVisibleClips();
        break;
    case SettingEffect::analyticsConsent:
        m_environment.analytics.setCollectionEnabled(std::get<bool>(value), true);
        break;
    }
}

void ViewModel::sendEvent(AnalyticsEvent event, const QVariantMap &parameters)
{
    m_environment.analytics.logAnalyticsEvent(event, parameters);
}

Date ViewModel::now() const
{
    return m_environment.clock.now();
}

void ViewModel::setClips(QList<ClipboardItem> clips)
{
    ++m_clipsVersion;
    publish(m_clips, std::move(clips), &ViewModel::clipsChanged);
}

void ViewModel::publishStoredChange(const ClipListChange &change)
{
    // What the change took out was listed, and the rest of the history with it.
    const qsizetype storedBefore = waitForWholeHistory()->manifest().clips.size() +
                                   change.removed.size() - change.front.size();
    if (m_clips.size() != storedBefore) {
        setClips(waitForWholeHistory()->listClips());
        return;
    }
    if (change.isEmpty())
        return;
    // The shown list holds the clips it shows, not the history: patched in place, the history
    // is not copied.
    m_visibleClips.keepOwnEntries();
    Q_EMIT objectWillChange();
    ++m_clipsVersion;
    change.applyTo(m_clips);
    Q_EMIT clipsChanged();
}

void ViewModel::setVisibleClips(QList<ClipboardItem> visibleClips)
{
    publishVisibleClips(VisibleClipList(std::move(visibleClips)));
}

void ViewModel::publishVisibleClips(VisibleClipList visibleClips)
{
    publish(m_visibleClips, std::move(visibleClips), &ViewModel::visibleClipsChanged);
}

void ViewModel::setSearchQuery(QString searchQuery)
{
    const bool wasEmpty = m_searchQuery.isEmpty();
    publish(m_searchQuery, std::move(searchQuery), &ViewModel::searchQueryChanged);
    refreshVisibleClips();
    if (wasEmpty == m_searchQuery.isEmpty())
        return;
    sendEvent(AnalyticsEvent::searchUsed,
              {{u"action"_qs, m_searchQuery.isEmpty() ? u"query_cleared"_qs
                                                      : u"query_started"_qs}});
}

void ViewModel::setSearchFilters(ClipboardSearchFilters searchFilters)
{
    publish(m_searchFilters, std::move(searchFilters), &ViewModel::searchFiltersChanged);
    refreshVisibleClips();
    const ClipboardSearchFilters &filters = m_searchFilters;
    sendEvent(AnalyticsEvent::searchUsed,
              {{u"action"_qs, u"filters_changed"_qs},
               {u"content_filter"_qs,
                filters.kind ? ClipboardItem::kindRawValue(*filters.kind) : u"all"_qs},
               {u"source_filter_active"_qs, filters.sourceApplicationBundleIdentifier.has_value()},
               {u"age_filter"_qs, rawValue(filters.age)},
               {u"pinned_filter"_qs, rawValue(filters.pinned)}});
}

void ViewModel::setPickerSessionID(QUuid pickerSessionID)
{
    publish(m_pickerSessionID, std::move(pickerSessionID), &ViewModel::pickerSessionIDChanged);
}

void ViewModel::setPickerSearchEnabled(bool pickerSearchEnabled)
{
    publish(m_pickerSearchEnabled, pickerSearchEnabled, &ViewModel::pickerSearchEnabledChanged);
}

void ViewModel::setIsActionMenuPresented(bool isActionMenuPresented)
{
    publish(m_isActionMenuPresented, isActionMenuPresented,
            &ViewModel::isActionMenuPresentedChanged);
}

void ViewModel::setIsPreviewPresented(bool isPreviewPresented)
{
    publish(m_isPreviewPresented, isPreviewPresented, &ViewModel::isPreviewPresentedChanged);
}

void ViewModel::setEditingClip(std::optional<ClipboardItem> editingClip)
{
    publish(m_editingClip, std::move(editingClip), &ViewModel::editingClipChanged);
}

void ViewModel::setSelectedActionIndex(int selectedActionIndex)
{
    publish(m_selectedActionIndex, selectedActionIndex, &ViewModel::selectedActionIndexChanged);
}

void ViewModel::setPendingPinnedDeletion(std::optional<ClipboardItem> pendingPinnedDeletion)
{
    publish(m_pendingPinnedDeletion, std::move(pendingPinnedDeletion),
            &ViewModel::pendingPinnedDeletionChanged);
}

void ViewModel::setTopAppId(QString topAppId)
{
    publish(m_topAppId, std::move(topAppId), &ViewModel::topAppIdChanged);
}

void ViewModel::setPermissionSnapshot(PelloraPermissionSnapshot permissionSnapshot)
{
    publish(m_permissionSnapshot, permissionSnapshot, &ViewModel::permissionSnapshotChanged);
}

void ViewModel::setAllowsPickerCopyOnlyMode(bool allowsPickerCopyOnlyMode)
{
    publish(m_allowsPickerCopyOnlyMode, allowsPickerCopyOnlyMode,
            &ViewModel::allowsPickerCopyOnlyModeChanged);
}

void ViewModel::setLaunchAtLoginEnabled(bool launchAtLoginEnabled)
{
    publish(m_launchAtLoginEnabled, launchAtLoginEnabled,
            &ViewModel::launchAtLoginEnabledChanged);
}

void ViewModel::setLaunchAtLoginError(std::optional<QString> launchAtLoginError)
{
    publish(m_launchAtLoginError, std::move(launchAtLoginError),
            &ViewModel::launchAtLoginErrorChanged);
}

void ViewModel::setSelectedClipIndex(int selectedClipIndex)
{
    publish(m_selectedClipIndex, selectedClipIndex, &ViewModel::selectedClipIndexChanged);
}

void ViewModel::setPersistenceError(std::optional<QString> persistenceError)
{
    publish(m_persistenceError, std::move(persistenceError), &ViewModel::persistenceErrorChanged);
}

void ViewModel::setStorageError(std::optional<QString> storageError)
{
    publish(m_storageError, std::move(storageError), &ViewModel::storageErrorChanged);
}

void ViewModel::setCaptureRefusal(std::optional<QString> captureRefusal)
{
    publish(m_captureRefusal, std::move(captureRefusal), &ViewModel::captureRefusalChanged);
}

void ViewModel::noteStoreOutcome(const std::exception *error)
{
    if (!error) {
        if (m_storageError)
            setStorageError(std::nullopt);
        return;
    }
    const auto *storeError = dynamic_cast<const HistoryStoreError *>(error);
    if (!storeError)
        return;
    switch (storeError->errorCase()) {
    case HistoryStoreError::Case::cannotWriteManifest:
    case HistoryStoreError::Case::cannotWriteRepresentation:
        setStorageError(storeError->errorDescription());
        break;
    default:
        break;
    }
}

void ViewModel::setGlobalShortcutError(std::optional<QString> globalShortcutError)
{
    publish(m_globalShortcutError, std::move(globalShortcutError),
            &ViewModel::globalShortcutErrorChanged);
}

void ViewModel::setQueueShortcutError(std::optional<QString> queueShortcutError)
{
    publish(m_queueShortcutError, std::move(queueShortcutError),
            &ViewModel::queueShortcutErrorChanged);
}

void ViewModel::setGlobalShortcut(GlobalShortcut globalShortcut)
{
    publish(m_globalShortcut, std::move(globalShortcut), &ViewModel::globalShortcutChanged);
}

void ViewModel::setRequestedGlobalShortcut(std::optional<GlobalShortcut> requestedGlobalShortcut)
{
    publish(m_requestedGlobalShortcut, std::move(requestedGlobalShortcut),
            &ViewModel::requestedGlobalShortcutChanged);
}

void ViewModel::setExcludedApplications(QList<ExcludedApplication> excludedApplications)
{
    publish(m_excludedApplications, std::move(excludedApplications),
            &ViewModel::excludedApplicationsChanged);
}

void ViewModel::setIgnoreNextCopyDeadline(std::optional<Date> ignoreNextCopyDeadline)
{
    publish(m_ignoreNextCopyDeadline, ignoreNextCopyDeadline,
            &ViewModel::ignoreNextCopyDeadlineChanged);
}

void ViewModel::setPauseUntil(std::optional<Date> pauseUntil)
{
    publish(m_pauseUntil, pauseUntil, &ViewModel::pauseUntilChanged);
}

void ViewModel::setIsPausedIndefinitely(bool isPausedIndefinitely)
{
    publish(m_isPausedIndefinitely, isPausedIndefinitely,
            &ViewModel::isPausedIndefinitelyChanged);
}

void ViewModel::setIsOnboardingPresented(bool isOnboardingPresented)
{
    publish(m_isOnboardingPresented, isOnboardingPresented,
            &ViewModel::isOnboardingPresentedChanged);
}

void ViewModel::completeOnboarding(bool monitoringEnabled)
{
    setIsMonitoringEnabled(monitoringEnabled);
    m_defaults.setBool(m_userDefaultsKeys.hasCompletedOnboarding, true);
    m_defaults.remove(pendingOnboardingKey);
    setHasCompletedOnboarding(true);
    setIsOnboardingPresented(false);
    sendEvent(AnalyticsEvent::onboardingCompleted, {{u"monitoring_enabled"_qs, monitoringEnabled}});
}

void ViewModel::setHasCompletedOnboarding(bool hasCompletedOnboarding)
{
    publish(m_hasCompletedOnboarding, hasCompletedOnboarding,
            &ViewModel::hasCompletedOnboardingChanged);
}

void ViewModel::setPasteQueue(PasteQueueState pasteQueue)
{
    publish(m_pasteQueue, std::move(pasteQueue), &ViewModel::pasteQueueChanged);
}

void ViewModel::setImageAnalysisInProgress(QSet<QUuid> imageAnalysisInProgress)
{
    publish(m_imageAnalysisInProgress, std::move(imageAnalysisInProgress),
            &ViewModel::imageAnalysisInProgressChanged);
}

void ViewModel::setImageAnalysisErrors(QHash<QUuid, QString> imageAnalysisErrors)
{
    publish(m_imageAnalysisErrors, std::move(imageAnalysisErrors),
            &ViewModel::imageAnalysisErrorsChanged);
}

void ViewModel::setTransformingClip(std::optional<ClipboardItem> transformingClip)
{
    publish(m_transformingClip, std::move(transformingClip), &ViewModel::transformingClipChanged);
}

void ViewModel::setSnippetEditingClip(std::optional<ClipboardItem> snippetEditingClip)
{
    publish(m_snippetEditingClip, std::move(snippetEditingClip),
            &ViewModel::snippetEditingClipChanged);
}

void ViewModel::setSnippetExpansionExcludedApplications(QList<ExcludedApplication> applications)
{
    publish(m_snippetExpansionExcludedApplications, std::move(applications),
            &ViewModel::snippetExpansionExcludedApplicationsChanged);
}

void ViewModel::setBackupImportPlan(std::optional<BackupImportPlan> backupImportPlan)
{
    publish(m_backupImportPlan, std::move(backupImportPlan), &ViewModel::backupImportPlanChanged);
}

void ViewModel::setEcosystemMessage(std::optional<QString> ecosystemMessage)
{
    publish(m_ecosystemMessage, std::move(ecosystemMessage), &ViewModel::ecosystemMessageChanged);
}

void ViewModel::setEcosystemError(std::optional<QString> ecosystemError)
{
    publish(m_ecosystemError, std::move(ecosystemError), &ViewModel::ecosystemErrorChanged);
}

void ViewModel::setIsBackupOperationInProgress(bool isBackupOperationInProgress)
{
    publish(m_isBackupOperationInProgress, isBackupOperationInProgress,
            &ViewModel::isBackupOperationInProgressChanged);
}

void ViewModel::setBackupImportProgress(std::optional<double> backupImportProgress)
{
    publish(m_backupImportProgress, backupImportProgress, &ViewModel::backupImportProgressChanged);
}

void ViewModel::setPrivateCloudSyncEnabled(bool privateCloudSyncEnabled)
{
    publish(m_privateCloudSyncEnabled, privateCloudSyncEnabled,
            &ViewModel::privateCloudSyncEnabledChanged);
}

void ViewModel::setPrivateCloudSyncStatus(QString privateCloudSyncStatus)
{
    publish(m_privateCloudSyncStatus, std::move(privateCloudSyncStatus),
            &ViewModel::privateCloudSyncStatusChanged);
}

// Settings --------------------------------------------------------------------------------------

void ViewModel::setIsOCREnabled(bool isOCREnabled)
{
    assignSetting(Setting::isOCREnabled, m_isOCREnabled, isOCREnabled,
                  &ViewModel::isOCREnabledChanged);
}

void ViewModel::setOcrRecognitionMode(OCRRecognitionMode ocrRecognitionMode)
{
    assignSetting(Setting::ocrRecognitionMode, m_ocrRecognitionMode, ocrRecognitionMode,
                  &ViewModel::ocrRecognitionModeChanged);
}

void ViewModel::setQueueAppendsNewline(bool queueAppendsNewline)
{
    assignSetting(Setting::queueAppendsNewline, m_queueAppendsNewline, queueAppendsNewline,
                  &ViewModel::queueAppendsNewlineChanged);
}

void ViewModel::setSnippetExpansionEnabled(bool snippetExpansionEnabled)
{
    assignSetting(Setting::snippetExpansionEnabled, m_snippetExpansionEnabled,
                  snippetExpansionEnabled, &ViewModel::snippetExpansionEnabledChanged);
}

void ViewModel::setAnalyticsCollectionEnabled(bool analyticsCollectionEnabled)
{
    assignSetting(Setting::analyticsCollectionEnabled, m_analyticsCollectionEnabled,
                  analyticsCollectionEnabled, &ViewModel::analyticsCollectionEnabledChanged);
}

void ViewModel::setAccessibilityModeEnabled(bool accessibilityModeEnabled)
{
    assignSetting(Setting::accessibilityModeEnabled, m_accessibilityModeEnabled,
                  accessibilityModeEnabled, &ViewModel::accessibilityModeEnabledChanged);
}

void ViewModel::setAppearanceMode(PelloraAppearance appearanceMode)
{
    assignSetting(Setting::appearanceMode, m_appearanceMode, appearanceMode,
                  &ViewModel::appearanceModeChanged);
}

void ViewModel::setIsMonitoringEnabled(bool isMonitoringEnabled)
{
    assignSetting(Setting::isMonitoringEnabled, m_isMonitoringEnabled, isMonitoringEnabled,
                  &ViewModel::isMonitoringEnabledChanged);
}

void ViewModel::setIsHoldToOpenEnabled(bool isHoldToOpenEnabled)
{
    assignSetting(Setting::isHoldToOpenEnabled, m_isHoldToOpenEnabled, isHoldToOpenEnabled,
                  &ViewModel::isHoldToOpenEnabledChanged);
}

void ViewModel::setHoldTriggerKey(HoldTriggerKey holdTriggerKey)
{
    assignSetting(Setting::holdTriggerKey, m_holdTriggerKey, holdTriggerKey,
                  &ViewModel::holdTriggerKeyChanged);
}

void ViewModel::setCommandHoldDelay(double commandHoldDelay)
{
    assignSetting(Setting::commandHoldDelay, m_commandHoldDelay, commandHoldDelay,
                  &ViewModel::commandHoldDelayChanged);
}

void ViewModel::setMaximumStoredClips(std::int64_t maximumStoredClips)
{
    assignSetting(Setting::maximumStoredClips, m_maximumStoredClips, maximumStoredClips,
                  &ViewModel::maximumStoredClipsChanged);
}

void ViewModel::setMaximumStoredBytes(std::int64_t maximumStoredBytes)
{
    assignSetting(Setting::maximumStoredBytes, m_maximumStoredBytes, maximumStoredBytes,
                  &ViewModel::maximumStoredBytesChanged);
}

void ViewModel::setRetentionPeriod(HistoryRetentionPeriod retentionPeriod)
{
    assignSetting(Setting::retentionPeriod, m_retentionPeriod, retentionPeriod,
                  &ViewModel::retentionPeriodChanged);
}

void ViewModel::setMaximumHistoryStorageBytes(std::int64_t maximumHistoryStorageBytes)
{
    assignSetting(Setting::maximumHistoryStorageBytes, m_maximumHistoryStorageBytes,
                  maximumHistoryStorageBytes, &ViewModel::maximumHistoryStorageBytesChanged);
}

void ViewModel::setVisibleMenuItemCount(std::int64_t visibleMenuItemCount)
{
    assignSetting(Setting::visibleMenuItemCount, m_visibleMenuItemCount, visibleMenuItemCount,
                  &ViewModel::visibleMenuItemCountChanged);
}

void ViewModel::setStoresImages(bool storesImages)
{
    assignSetting(Setting::storesImages, m_storesImages, storesImages,
                  &ViewModel::storesImagesChanged);
}

void ViewModel::setStoresFiles(bool storesFiles)
{
    assignSetting(Setting::storesFiles, m_storesFiles, storesFiles,
                  &ViewModel::storesFilesChanged);
}

void ViewModel::setStoresRichText(bool storesRichText)
{
    assignSetting(Setting::storesRichText, m_storesRichText, storesRichText,
                  &ViewModel::storesRichTextChanged);
}

void ViewModel::setStoresOtherContent(bool storesOtherContent)
{
    assignSetting(Setting::storesOtherContent, m_storesOtherContent, storesOtherContent,
                  &ViewModel::storesOtherContentChanged);
}

QList<QUuid> ViewModel::imageAnalysisTaskIDs() const
{
    QList<QUuid> ids;
    for (const auto &[id, task] : m_imageAnalysisTasks)
        ids.append(id);
    return ids;
}

} // namespace pellora
