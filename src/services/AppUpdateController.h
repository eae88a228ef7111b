#pragma once

#include "platform/clock/Scheduler.h"
#include "platform/updater/UpdateFeed.h"
#include "platform/updater/Updater.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace pellora {

class AppUpdateHost;
class PelloraAnalytics;
class PelloraNetworkActivityMonitor;
class UpdateFeedTransport;
class UpdateUserDriver;
class UrlOpener;

// Keeps Pellora up to date through the updater: a silent check 2 s after launch and whenever
// the About pane asks, the user-initiated check with the updater's own windows, retries while
// the updater is busy with a known update, a published status with its texts, the badge for a
// newly found version and an "update_action" event for every step. A silent check never shows
// a window or brings Pellora to the front. Main thread only.
class AppUpdateController final : public QObject,
                                  private UpdaterDelegate,
                                  private UpdateUserDriverDelegate {
    Q_OBJECT

public:
    class UpdateStatus {
    public:
        enum class Kind { available, failed, idle, checking, upToDate };

        static UpdateStatus available(QString version) { return {Kind::available, version}; }
        static UpdateStatus failed(QString text) { return {Kind::failed, text}; }
        static UpdateStatus idle() { return {Kind::idle, {}}; }
        static UpdateStatus checking() { return {Kind::checking, {}}; }
        static UpdateStatus upToDate() { return {Kind::upToDate, {}}; }

        Kind kind() const { return m_kind; }
        // available: the version's display text; failed: the text shown as the detail.
        const QString &text() const { return m_text; }
        bool operator==(const UpdateStatus &) const = default;

    private:
        UpdateStatus(Kind kind, QString text)
            : m_kind(kind)
            , m_text(std::move(text))
        {
        }
        Kind m_kind;
        QString m_text;
    };

    // Makes the updater, started at once, with the controller as both of its delegates.
    using UpdaterFactory = std::function<std::unique_ptr<Updater>(
        UpdaterDelegate &delegate, UpdateUserDriverDelegate &userDriverDelegate)>;

    struct Services {
        AppUpdateHost &host;
        Scheduler &scheduler;
        PelloraAnalytics &analytics;
        PelloraNetworkActivityMonitor &monitor;
    };

    static constexpr int noUpdateErrorCode = UpdaterError::noUpdateFoundCode; // 1001
    static constexpr double launchCheckDelaySeconds = 2.0;
    static constexpr double retryDelaySeconds = 0.3;
    static constexpr int maximumRetryAttempts = 21;

    // `allowsUpdateChecks` false (a UI test run) turns every check into a no-op; otherwise the
    // first silent check is scheduled 2 s from now. The services must outlive the controller.
    AppUpdateController(bool allowsUpdateChecks, UpdateFeedConfiguration feed,
                        UpdaterFactory makeUpdater, Services services, QObject *parent = nullptr);
    ~AppUpdateController() override;

    // The updater the application uses: the signed feed (normally
    // UpdateFeedConfiguration::fromBuild()) fetched through the transport, with the given
    // windows and URL opener, which must outlive every updater it makes.
    static UpdaterFactory feedUpdaterFactory(UpdateFeedConfiguration feed,
                                             UpdateFeedTransport &transport,
                                             UpdateUserDriver &userDriver, UrlOpener &urlOpener);

    const UpdateStatus &status() const { return m_status; }
    bool isPreparingUserInitiatedUpdate() const { return m_isPreparingUserInitiatedUpdate; }
    bool allowsUpdateChecks() const { return m_allowsUpdateChecks; }
    const std::optional<QString> &notifiedVersion() const { return m_notifiedVersion; }
    bool hasPendingUserInitiatedUpdate() const { return m_pendingUserInitiatedUpdate; }
    int pendingUserInitiatedUpdateAttempts() const { return m_pendingUserInitiatedUpdateAttempts; }

    // A silent check: the launch timer, the About pane opening and its refresh button.
    void startBackgroundUpdateCheck();
    // The About pane's update button.
    void startUserUpdateCheck();
    // Whether the About pane enables its update button.
    bool canStartUpdateCheck();

    // A build without a feed has nothing to check: while idle it says so, not "Ready".
    bool showsFeedNotConfigured() const;
    QString statusTitle() const;
    QString statusDetail() const;
    QString checkButtonTitle() const;

    // Both the feed address and its public key are set.
    bool isUpdateFeedConfigured() const { return m_feed.isConfigured(); }
    // The updater, made on first use.
    Updater &updaterController();
    bool hasUpdaterController() const { return m_updaterController != nullptr; }

Q_SIGNALS:
    // Emitted on every assignment, also of an equal value.
    void statusChanged();
    void isPreparingUserInitiatedUpdateChanged();

private:
    // UpdaterDelegate
    void updaterDidFindValidUpdate(const AvailableUpdate &update) override;
    void updaterDidNotFindUpdate() override;
    void updaterDidFinishUpdateCycle(const std::optional<UpdaterError> &error) override;
    // UpdateUserDriverDelegate
    void userDriverWillShowModalAlert() override;
    void userDriverDidShowModalAlert() override;
    void userDriverWillHandleShowingUpdate(const AvailableUpdate &update,
                                           const UpdateUserState &state) override;
    void userDriverDidReceiveUserAttention(const AvailableUpdate &update) override;
    void userDriverWillFinishUpdateSession() override;

    void showFeedNotConfiguredAlert();
    void schedulePendingUpdateCheck();
    void retryPendingUserUpdateCheck();
    void startUserVisibleCheck();
    void notifyAvailableUpdate(const QString &version);
    void endPendingRetries();
    void endUpdatePreparation() { setPreparing(false); }
    void clearBadge();
    void sendUpdateAction(const QString &action, const QString &result = {});

    void setStatus(UpdateStatus status);
    void setPreparing(bool preparing);

    UpdateStatus m_status = UpdateStatus::idle();
    bool m_isPreparingUserInitiatedUpdate = false;
    const bool m_allowsUpdateChecks;
    std::optional<QString> m_notifiedVersion;
    bool m_pendingUserInitiatedUpdate = false;
    std::optional<Scheduler::TaskId> m_pendingUserInitiatedUpdateTask;
    int m_pendingUserInitiatedUpdateAttempts = 0;
    std::unique_ptr<Updater> m_updaterController;

    const UpdateFeedConfiguration m_feed;
    UpdaterFactory m_makeUpdater;
    Services m_services;
    std::optional<Scheduler::TaskId> m_launchCheck;
};

} // namespace pellora
