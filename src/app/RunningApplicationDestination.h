#pragma once

#include "app/PasteDestination.h"
#include "platform/workspace/RunningApplication.h"

namespace pellora {

class RunningApplications;

// A window of a running application as a paste destination, activated through the desktop
// (_NET_ACTIVE_WINDOW on X11). The applications must outlive it.
class RunningApplicationDestination final : public ActivatablePasteDestination {
public:
    RunningApplicationDestination(RunningApplication application,
                                  RunningApplications &applications);

    const RunningApplication &application() const { return m_application; }

    qint64 processIdentifier() const override { return m_application.processIdentifier; }
    std::optional<QString> bundleIdentifier() const override;
    bool isTerminated() const override;
    bool activate() override;
    bool isActiveAndFrontmost() override;
    bool isOnAnotherWorkspace() override;
    PasteChord pasteChord() const override;

    static PasteDestination make(const std::optional<RunningApplication> &application,
                                 RunningApplications &applications);

private:
    RunningApplication m_application;
    RunningApplications &m_applications;
};

} // namespace pellora
