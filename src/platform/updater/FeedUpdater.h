#pragma once

#include "platform/updater/UpdateFeed.h"
#include "platform/updater/Updater.h"

#include <QLoggingCategory>
#include <functional>
#include <memory>

namespace pellora {

struct FeedFetchResult;
class UpdateFeedTransport;
class UpdateUserDriver;
class UrlOpener;

Q_DECLARE_LOGGING_CATEGORY(pelloraUpdaterLog)

// Pellora's updater on Linux: reads the signed update feed (see UpdateFeed.h), believes it
// only once its Ed25519 signature checks out, and compares its version with the running one.
// A newer version is offered through its download page, opened by the desktop's URL opener
// when the user asks; nothing is downloaded, installed or run.
//
// A check is busy from its request until the feed's answer; the delegates then learn the
// outcome (found / not found, then the end of the cycle). A silent check shows nothing. A
// user-visible check shows its window through the user driver and ends its session at once;
// the window outlives the session and its buttons still work.
class FeedUpdater final : public Updater {
public:
    struct Parts {
        UpdateFeedTransport &transport;
        UpdateUserDriver &userDriver;
        UrlOpener &urlOpener;
    };

    // Every part and delegate must outlive the updater.
    FeedUpdater(UpdateFeedConfiguration feed, QString runningVersion, Parts parts,
                UpdaterDelegate &delegate, UpdateUserDriverDelegate &userDriverDelegate);
    ~FeedUpdater() override;

    bool canCheckForUpdates() const override { return !m_checking; }
    void checkForUpdates() override { startCheck(true); }
    void checkForUpdateInformation() override { startCheck(false); }

private:
    struct Outcome;

    void startCheck(bool userInitiated);
    Outcome outcomeOf(const FeedFetchResult &result) const;
    void report(const Outcome &outcome, bool userInitiated);
    void showUpdate(const AvailableUpdate &update);
    void showAlert(const std::function<void()> &show);

    UpdateFeedConfiguration m_feed;
    QString m_runningVersion;
    Parts m_parts;
    UpdaterDelegate &m_delegate;
    UpdateUserDriverDelegate &m_userDriverDelegate;
    bool m_checking = false;
    // Lets callbacks that outlive the updater (the transport's, the window's) notice it is gone.
    std::shared_ptr<FeedUpdater *> m_self;
};

} // namespace pellora
