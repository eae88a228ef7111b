#pragma once

#include "services/AppUpdateHost.h"

namespace pellora {

// The running application as the update controller sees it, on a Linux desktop: its windows
// brought forward, the window manager's urgency hint for attention and a message box for the
// alert. A tray icon carries no count, so the badge label is only kept (the About pane shows
// the new version itself). Main thread only.
class ShellUpdateHost final : public AppUpdateHost {
public:
    void activateIgnoringOtherApps() override;
    void setBadgeLabel(const QString &label) override { m_badgeLabel = label; }
    bool isApplicationActive() const override;
    void requestInformationalAttention() override;
    void showInformationalAlert(const QString &messageText, const QString &informativeText,
                                const QString &buttonTitle) override;

    const QString &badgeLabel() const { return m_badgeLabel; }

private:
    QString m_badgeLabel;
};

} // namespace pellora
