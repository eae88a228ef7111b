#pragma once

#include "services/AppUpdateHost.h"

#include <QStringList>
#include <vector>

namespace pellora {

// Records what the update controller asked of the application; a test sets whether the
// application is active.
class RecordingAppUpdateHost final : public AppUpdateHost {
public:
    struct Alert {
        QString messageText;
        QString informativeText;
        QString buttonTitle;
        bool operator==(const Alert &) const = default;
    };

    bool isActive = false;
    int activations = 0;
    int attentionRequests = 0;
    QStringList badgeLabels; // every label set, "" for a cleared badge
    std::vector<Alert> alerts;

    QString badgeLabel() const { return badgeLabels.isEmpty() ? QString() : badgeLabels.last(); }

    void activateIgnoringOtherApps() override { ++activations; }
    void setBadgeLabel(const QString &label) override { badgeLabels.append(label); }
    bool isApplicationActive() const override { return isActive; }
    void requestInformationalAttention() override { ++attentionRequests; }
    void showInformationalAlert(const QString &messageText, const QString &informativeText,
                                const QString &buttonTitle) override
    {
        alerts.push_back({messageText, informativeText, buttonTitle});
    }
};

} // namespace pellora
