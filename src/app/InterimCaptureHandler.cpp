#include "app/InterimCaptureHandler.h"

#include "platform/clock/Clock.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/workspace/RunningApplications.h"
#include "viewmodel/ViewModel.h"

namespace pellora {

InterimCaptureHandler::InterimCaptureHandler(ViewModel &viewModel, const Pasteboard &pasteboard,
                                             RunningApplications &applications,
                                             const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_pasteboard(pasteboard)
    , m_applications(applications)
    , m_clock(clock)
    , m_worker(pasteboard, clock)
{
}

InterimCaptureHandler::~InterimCaptureHandler()
{
    m_worker.cancel();
    m_worker.waitForCaptures();
}

void InterimCaptureHandler::handlePasteboardChange()
{
    if (m_viewModel.ignoredPasteboardChangeCount() == m_pasteboard.changeCount())
        return;
    const Date now = m_clock.now();
    if (!m_viewModel.isMonitoringEnabled() || m_viewModel.isPausedIndefinitely()
        || (m_viewModel.pauseUntil() && *m_viewModel.pauseUntil() > now))
        return;
    if (m_viewModel.ignoreNextCopyDeadline() && *m_viewModel.ignoreNextCopyDeadline() >= now) {
        m_viewModel.setIgnoreNextCopyDeadline(std::nullopt);
        return;
    }
    if (!m_viewModel.historyStore())
        return;

    std::optional<RunningApplication> source = m_applications.frontmostApplication();
    const RunningApplication own = m_applications.currentApplication();
    if (source && source->bundleIdentifier == own.bundleIdentifier)
        source.reset();
    if (source) {
        for (const ExcludedApplication &excluded : m_viewModel.excludedApplications()) {
            if (source->isNamedBy(excluded.bundleIdentifier))
                return;
        }
    }
    ClipboardCapturePolicy policy;
    policy.maximumTransactionBytes = m_viewModel.maximumStoredBytes();
    policy.maximumRepresentationBytes = m_viewModel.maximumStoredBytes();
    policy.storesImages = m_viewModel.storesImages();
    policy.storesFiles = m_viewModel.storesFiles();
    policy.storesRichText = m_viewModel.storesRichText();
    policy.storesOtherContent = m_viewModel.storesOtherContent();

    const auto text = [](const QString &value) {
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    };
    std::optional<QString> name, identifier, icon;
    if (source) {
        name = text(source->localizedName);
        identifier = text(source->bundleIdentifier);
        icon = text(source->applicationPath);
    }
    m_worker.capture(policy, name, identifier, icon)
        .then(this, [this](QFuture<std::optional<ClipboardItem>> future) {
            try {
                if (const std::optional<ClipboardItem> item = future.result())
                    record(*item);
            } catch (const std::exception &error) {
                m_viewModel.setPersistenceError(QString::fromUtf8(error.what()));
            }
        })
        .onCanceled(this, [] {});
}

void InterimCaptureHandler::record(const ClipboardItem &item)
{
    ClipboardHistoryStore *store = m_viewModel.historyStore();
    if (!store)
        return;
    try {
        const auto outcome = store->record(item, m_viewModel.historyLimits(),
                                           m_viewModel.maximumStoredBytes(),
                                           m_viewModel.maximumStoredBytes());
        m_viewModel.setClips(store->listClips());
        m_viewModel.refreshVisibleClips();
        m_viewModel.publishStoreIssue();
        if (!outcome.wasDuplicate)
            Q_EMIT clipStored();
    } catch (const std::exception &error) {
        m_viewModel.handlePersistenceError(error);
    }
}

} // namespace pellora
