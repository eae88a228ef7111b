#pragma once

#include <QString>

namespace pellora {

// What the update controller needs of the running application: bringing it to the front, its
// badge, whether it is active, a request for the user's attention and an alert. The shell
// provides the desktop's forms of them (the status icon's badge, the window manager's urgency
// hint); tests record them. Main thread only.
class AppUpdateHost {
public:
    virtual ~AppUpdateHost() = default;

    // Brings Pellora to the front, even while another application is active.
    virtual void activateIgnoringOtherApps() = 0;
    // The badge on the application's icon; an empty label removes it.
    virtual void setBadgeLabel(const QString &label) = 0;
    virtual bool isApplicationActive() const = 0;
    // Asks for the user's attention in the informational (not the critical) way.
    virtual void requestInformationalAttention() = 0;
    // A modal alert of the informational style with one button.
    virtual void showInformationalAlert(const QString &messageText, const QString &informativeText,
                                        const QString &buttonTitle) = 0;
};

} // namespace pellora
