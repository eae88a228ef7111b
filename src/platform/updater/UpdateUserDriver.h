#pragma once

#include "platform/updater/Updater.h"

#include <functional>

namespace pellora {

// What the user may do with an announced update. Pellora offers the download page only.
enum class UpdateChoice { openDownloadPage, openReleaseNotes, later };

// The updater's own windows for user-visible checks. None of them blocks: each call shows its
// window and returns. Main thread only.
class UpdateUserDriver {
public:
    struct UpdateReplies {
        // The user turned to the update window (it became the active window).
        std::function<void()> attentionReceived;
        // The user pressed one of its buttons; the window stays open for openReleaseNotes.
        std::function<void(UpdateChoice)> chosen;
    };

    virtual ~UpdateUserDriver() = default;
    // Shows the newer version, replacing any update window shown before.
    virtual void showUpdateFound(const AvailableUpdate &update, UpdateReplies replies) = 0;
    // An alert that the running version is the newest.
    virtual void showUpdateNotFound(const QString &runningVersion) = 0;
    // An alert with the failure's text.
    virtual void showUpdaterError(const QString &message) = 0;
};

} // namespace pellora
