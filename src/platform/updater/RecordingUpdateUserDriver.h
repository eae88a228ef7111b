#pragma once

#include "platform/updater/UpdateUserDriver.h"

#include <QStringList>
#include <vector>

namespace pellora {

// Records the windows it was asked to show; a test answers for the user through `replies`.
class RecordingUpdateUserDriver final : public UpdateUserDriver {
public:
    std::vector<AvailableUpdate> updatesShown;
    QStringList upToDateAlerts; // the running version of each "up to date" alert
    QStringList errorAlerts;    // the text of each error alert
    UpdateReplies replies;      // of the last update window

    int windowCount() const
    {
        return static_cast<int>(updatesShown.size()) + upToDateAlerts.size() + errorAlerts.size();
    }

    void showUpdateFound(const AvailableUpdate &update, UpdateReplies newReplies) override
    {
        updatesShown.push_back(update);
        replies = std::move(newReplies);
    }
    void showUpdateNotFound(const QString &runningVersion) override
    {
        upToDateAlerts.append(runningVersion);
    }
    void showUpdaterError(const QString &message) override { errorAlerts.append(message); }
};

} // namespace pellora
