#include "viewmodel/ViewModel.h"

#include "platform/clock/Clock.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/workspace/RunningApplications.h"
#include "platform/workspace/Workspace.h"
#include "services/PelloraAnalytics.h"
#include "viewmodel/PrivacyTexts.h"

#include <QCoreApplication>
#include <algorithm>

namespace pellora {

namespace {

std::optional<QString> present(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// What the worker threads hand back for one change: the captured item (none when the
// policy or a privacy marker refused it) and, with a history store, its files staged.
struct ViewModel::PreparedCapture {
    std::optional<ClipboardItem> item;
    std::optional<ClipboardHistoryStore::PreparedRecord> prepared;
    // How many clears of the history had been made when the change was noticed.
    std::uint64_t clearsBefore = 0;
};

void ViewModel::pasteboardDidChangeNotification()
{
    if (m_observersStarted)
        handlePasteboardChange();
}

void ViewModel::handlePasteboardChange()
{
    // The cheap gates first: the pasteboard is read only for a change that will be captured.
    const std::int64_t changeCount = m_systemPasteboard.changeCount();
    // The gates hold for every change this notice folds together: one it turns away is never
    // asked for later.
    const std::int64_t firstChange =
        std::clamp(m_latestNoticedChangeCount.value_or(changeCount) + 1,
                   changeCount - Pasteboard::replacedChangesKept, changeCount);
    m_latestNoticedChangeCount = changeCount;
    if (m_ignoredPasteboardChangeCount && *m_ignoredPasteboardChangeCount == changeCount) {
        m_ignoredPasteboardChangeCount.reset();
        return;
    }
    if (!m_isMonitoringEnabled)
        return;
    // Before the pause check: an armed window is used up by the first change while monitoring
    // is on, paused or not.
    if (consumeIgnoreNextCopy(now()))
        return;
    if (privacyStatus().statusCase() != ClipboardPrivacyStatus::Case::active)
        return;

    const CaptureSource source = captureSource();
    ClipboardCapturePolicy policy = capturePolicy();
    // A user-added exclusion may name the application by any of its Linux names (a window
    // class, an application id): the capture then refuses the copy by its identifier.
    if (source.application && source.bundleIdentifier) {
        for (const ExcludedApplication &excluded : m_excludedApplications) {
            if (source.application->isNamedBy(excluded.bundleIdentifier))
                policy.excludedBundleIdentifiers.insert(*source.bundleIdentifier);
        }
    }

    ClipboardHistoryStore *store = waitForWholeHistory();
    if (store)
        policy.blockSize = store->blockSize();
    // A change between them that was replaced before anything of it was read, or that is our
    // own write, is cancelled before its capture reads anything.
    for (std::int64_t change = firstChange; change <= changeCount; ++change)
        startCapture(change, policy, source, store);
}

void ViewModel::startCapture(std::int64_t changeCount, ClipboardCapturePolicy policy,
                             const CaptureSource &source, ClipboardHistoryStore *store)
{
    // Reading the owner's data and staging the new item's files both take time (an owner may
    // answer slowly, an image is re-encoded): neither runs on the main thread.
    const std::int64_t maximumBytes = m_maximumStoredBytes;
    const std::uint64_t clearsBefore = m_historyClears.count;
    m_pendingCapture =
        m_captureWorker
            ->capture(changeCount, std::move(policy), source.name, source.bundleIdentifier,
                      source.applicationPath)
            .then(&m_capturePreparation,
                  [store, maximumBytes, clearsBefore](std::optional<ClipboardItem> item) {
                      auto capture = std::make_shared<PreparedCapture>();
                      capture->clearsBefore = clearsBefore;
                      if (item && store)
                          capture->prepared.emplace(
                              store->prepareRecord(*item, maximumBytes, maximumBytes));
                      capture->item = std::move(item);
                      return capture;
                  })
            .then(this,
                  [this](std::shared_ptr<PreparedCapture> capture) { captureDidEnd(capture); })
            .onFailed(this, [this](const std::exception &error) { captureDidFail(error); })
            .onCanceled(this, [] {});
}

bool ViewModel::mayStillRecord(const PreparedCapture &capture)
{
    // An ignore window open now was armed while this copy was already being read (one open at
    // the change would have stopped it): it is meant for the next copy, and stays armed for it.
    if (!m_isMonitoringEnabled)
        return false;
    if (privacyStatus().statusCase() != ClipboardPrivacyStatus::Case::active)
        return false;
    const bool clearedSince = m_historyClears.count != capture.clearsBefore;
    return !clearedSince ||
           (m_historyClears.cutoff && capture.item->createdAt() < *m_historyClears.cutoff);
}

void ViewModel::captureDidEnd(const std::shared_ptr<PreparedCapture> &capture)
{
    if (!capture->item) {
        sendEvent(AnalyticsEvent::clipboardCapture, {{u"result"_qs, u"rejected_by_policy"_qs}});
        return;
    }
    // Nothing is recorded that the user asked meanwhile not to store; the staged files go
    // with the capture.
    if (!mayStillRecord(*capture))
        return;
    std::optional<ClipboardHistoryStore::RecordOutcome> recorded;
    try {
        if (!waitForWholeHistory() || !capture->prepared)
            throw HistoryStoreError::cannotCreateStorage(
                PrivacyTexts::historyStoreUnavailable.toString());
        std::optional<QUuid> selectedID;
        if (const std::optional<ClipboardItem> selected = selectedClip())
            selectedID = selected->id();
        recorded = waitForWholeHistory()->record(std::move(*capture->prepared), historyLimits());
        noteStoreOutcome(nullptr);
        setCaptureRefusal(std::nullopt);
        publishStoredChange(recorded->change);
        refreshVisibleClips(selectedID);
    } catch (const std::exception &error) {
        captureDidFail(error);
        return;
    }
    const ClipboardHistoryStore::RecordOutcome &outcome = *recorded;
    publishStoreIssue();
    refreshPermissions(false, false);
    if (!outcome.wasDuplicate)
        Q_EMIT didStoreClip(outcome.clip);

    const QList<ClipboardRepresentation> representations = outcome.clip.allRepresentations();
    std::int64_t bytes = 0;
    for (const ClipboardRepresentation &representation : representations)
        bytes += representation.byteCount;
    sendEvent(AnalyticsEvent::clipboardCapture,
              {{u"result"_qs, outcome.wasDuplicate ? u"duplicate_refreshed"_qs : u"stored"_qs},
               {u"content_type"_qs, ClipboardItem::kindRawValue(outcome.clip.kind())},
               {u"size"_qs, sizeBucket(bytes)},
               {u"representation_count"_qs, analyticsCountBucket(representations.size())}});
    startImageAnalysis(outcome.clip);
}

void ViewModel::captureDidFail(const std::exception &error)
{
    setPersistenceError(describeError(error));
    setCaptureRefusal(describeError(error));
    noteStoreOutcome(&error);
    m_environment.analytics.logErrorEvent(u"clipboard"_qs, u"capture"_qs);
}

void ViewModel::waitForCapture()
{
    m_captureWorker->waitForCaptures();
    m_capturePreparation.waitForDone();
    // The outcome reaches the main thread through posted events, in two hops at most.
    for (int round = 0; round < 8 && !m_pendingCapture.isFinished(); ++round)
        QCoreApplication::sendPostedEvents();
}

ViewModel::CaptureSource ViewModel::captureSource()
{
    RunningApplications &applications = m_environment.runningApplications;
    const std::optional<RunningApplication> frontmost = applications.frontmostApplication();
    const QString own = applications.currentApplication().bundleIdentifier;

    CaptureSource source;
    if (frontmost && frontmost->bundleIdentifier == own) {
        // A copy in one of Pellora's own windows belongs to the application used before it.
        if (!m_topAppId.isEmpty()) {
            const QList<RunningApplication> running = applications.runningApplications(m_topAppId);
            if (!running.isEmpty())
                source.application = running.first();
        }
    } else {
        source.application = frontmost;
    }
    if (source.application) {
        source.bundleIdentifier = present(source.application->bundleIdentifier);
        source.applicationPath = present(source.application->applicationPath);
        // X11 gives a window that names nothing an empty name: that is no name.
        source.name = present(source.application->localizedName);
    }
    if (!source.bundleIdentifier)
        source.bundleIdentifier = present(m_topAppId);
    if (!source.applicationPath && source.bundleIdentifier)
        source.applicationPath = m_environment.workspace.applicationPath(*source.bundleIdentifier);
    if (!source.name && source.applicationPath)
        source.name = m_environment.workspace.applicationName(*source.applicationPath);
    if (!source.name)
        source.name = PrivacyTexts::unknownApplication.toString();
    return source;
}

ClipboardCapturePolicy ViewModel::capturePolicy() const
{
    ClipboardCapturePolicy policy;
    policy.maximumTransactionBytes = m_maximumStoredBytes;
    policy.maximumRepresentationBytes = m_maximumStoredBytes;
    policy.storesImages = m_storesImages;
    policy.storesFiles = m_storesFiles;
    policy.storesRichText = m_storesRichText;
    policy.storesOtherContent = m_storesOtherContent;
    // Content from another device is always refused: no setting allows it.
    for (const ExcludedApplication &excluded : m_excludedApplications)
        policy.excludedBundleIdentifiers.insert(excluded.bundleIdentifier);
    return policy;
}

void ViewModel::handleApplicationActivation(const RunningApplication &application)
{
    if (application.bundleIdentifier.isEmpty())
        return;
    if (application.bundleIdentifier ==
        m_environment.runningApplications.currentApplication().bundleIdentifier)
        return;
    setTopAppId(application.bundleIdentifier);
}

// Observers -------------------------------------------------------------------------------------

void ViewModel::startObservers()
{
    m_observersStarted = true;
    RunningApplications &applications = m_environment.runningApplications;
    connect(&applications, &RunningApplications::applicationActivated, this,
            [this](const RunningApplication &application) {
                handleApplicationActivation(application);
                // Pellora's own activation: the user may come back from granting a right.
                if (application.bundleIdentifier ==
                    m_environment.runningApplications.currentApplication().bundleIdentifier)
                    refreshPermissions(false, true);
            });
    pollPermissions();
    pollCapturePause();
}

void ViewModel::stopObservers()
{
    m_observersStarted = false;
    // The changes made until they run again are not noticed.
    m_latestNoticedChangeCount.reset();
    disconnect(&m_environment.runningApplications, nullptr, this, nullptr);
    for (std::optional<Scheduler::TaskId> *poll : {&m_permissionPoll, &m_capturePausePoll}) {
        if (*poll)
            m_environment.scheduler.cancel(**poll);
        poll->reset();
    }
}

void ViewModel::pollPermissions()
{
    refreshPermissions(false, false);
    m_permissionPoll = m_environment.scheduler.schedule(1.0, [this] {
        m_permissionPoll.reset();
        pollPermissions();
    });
}

void ViewModel::pollCapturePause()
{
    refreshCapturePause(now());
    m_capturePausePoll = m_environment.scheduler.schedule(1.0, [this] {
        m_capturePausePoll.reset();
        pollCapturePause();
    });
}

} // namespace pellora
