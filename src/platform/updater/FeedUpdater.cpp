#include "platform/updater/FeedUpdater.h"

#include "platform/updater/UpdateFeedTransport.h"
#include "platform/updater/UpdateUserDriver.h"
#include "platform/updater/UrlOpener.h"

#include <QTimer>

namespace pellora {

Q_LOGGING_CATEGORY(pelloraUpdaterLog, "qen.pellora.Updater")

struct FeedUpdater::Outcome {
    std::optional<AvailableUpdate> update;
    std::optional<UpdaterError> error; // noUpdateFound when the feed has nothing newer
};

FeedUpdater::FeedUpdater(UpdateFeedConfiguration feed, QString runningVersion, Parts parts,
                         UpdaterDelegate &delegate, UpdateUserDriverDelegate &userDriverDelegate)
    : m_feed(std::move(feed))
    , m_runningVersion(std::move(runningVersion))
    , m_parts(parts)
    , m_delegate(delegate)
    , m_userDriverDelegate(userDriverDelegate)
    , m_self(std::make_shared<FeedUpdater *>(this))
{
}

FeedUpdater::~FeedUpdater() = default;

void FeedUpdater::startCheck(bool userInitiated)
{
    if (m_checking)
        return;
    m_checking = true;
    std::weak_ptr<FeedUpdater *> self = m_self;
    auto deliver = [self, userInitiated](const FeedFetchResult &result) {
        if (const auto updater = self.lock()) {
            FeedUpdater &that = **updater;
            that.m_checking = false;
            that.report(that.outcomeOf(result), userInitiated);
        }
    };

    const std::optional<QUrl> address = feedUrl(m_feed.feedAddress);
    if (!address || !isValidPublicKey(m_feed.publicKey)) {
        // Nothing goes on the network with a configuration that cannot be checked; the failure
        // still arrives later, like any other outcome.
        QTimer::singleShot(0, [deliver] { deliver(FeedFetchResult::failed({})); });
        return;
    }
    m_parts.transport.fetch(*address, deliver);
}

FeedUpdater::Outcome FeedUpdater::outcomeOf(const FeedFetchResult &result) const
{
    if (!feedUrl(m_feed.feedAddress) || !isValidPublicKey(m_feed.publicKey))
        return {std::nullopt, UpdaterError(UpdaterError::Kind::feedConfigurationInvalid)};
    if (!result.body) {
        qCWarning(pelloraUpdaterLog, "Update feed download failed: %s",
                  qUtf8Printable(result.failure));
        return {std::nullopt, UpdaterError(UpdaterError::Kind::feedDownloadFailed)};
    }
    try {
        const UpdateFeedDocument document = verifiedFeedDocument(*result.body, m_feed.publicKey);
        const auto running = parseVersion(m_runningVersion);
        const auto offered = parseVersion(document.version);
        if (running && offered && compareVersionComponents(*offered, *running) > 0) {
            return {AvailableUpdate{document.version, document.downloadPage, document.releaseNotes},
                    std::nullopt};
        }
        return {std::nullopt, UpdaterError(UpdaterError::Kind::noUpdateFound)};
    } catch (const UpdaterError &error) {
        qCWarning(pelloraUpdaterLog, "Update feed refused: %s",
                  qUtf8Printable(error.errorDescription()));
        return {std::nullopt, error};
    }
}

void FeedUpdater::report(const Outcome &outcome, bool userInitiated)
{
    const bool noUpdate =
        outcome.error && outcome.error->kind() == UpdaterError::Kind::noUpdateFound;
    if (outcome.update)
        m_delegate.updaterDidFindValidUpdate(*outcome.update);
    else if (noUpdate)
        m_delegate.updaterDidNotFindUpdate();

    if (userInitiated) {
        if (outcome.update) {
            showUpdate(*outcome.update);
        } else if (noUpdate) {
            showAlert([this] { m_parts.userDriver.showUpdateNotFound(m_runningVersion); });
        } else {
            const QString message = outcome.error->errorDescription();
            showAlert([this, message] { m_parts.userDriver.showUpdaterError(message); });
        }
        m_userDriverDelegate.userDriverWillFinishUpdateSession();
    }
    m_delegate.updaterDidFinishUpdateCycle(outcome.error);
}

void FeedUpdater::showUpdate(const AvailableUpdate &update)
{
    m_userDriverDelegate.userDriverWillHandleShowingUpdate(update, UpdateUserState{true});
    std::weak_ptr<FeedUpdater *> self = m_self;
    UpdateUserDriver::UpdateReplies replies;
    replies.attentionReceived = [self, update] {
        if (const auto updater = self.lock())
            (*updater)->m_userDriverDelegate.userDriverDidReceiveUserAttention(update);
    };
    replies.chosen = [self, update](UpdateChoice choice) {
        const auto updater = self.lock();
        if (!updater)
            return;
        UrlOpener &opener = (*updater)->m_parts.urlOpener;
        if (choice == UpdateChoice::openDownloadPage)
            opener.openUrl(update.downloadPage);
        else if (choice == UpdateChoice::openReleaseNotes && !update.releaseNotes.isEmpty())
            opener.openUrl(update.releaseNotes);
    };
    m_parts.userDriver.showUpdateFound(update, std::move(replies));
}

void FeedUpdater::showAlert(const std::function<void()> &show)
{
    m_userDriverDelegate.userDriverWillShowModalAlert();
    show();
    m_userDriverDelegate.userDriverDidShowModalAlert();
}

} // namespace pellora
