#pragma once

#include "app/HistoryFolderLock.h"
#include "app/RunModes.h"
#include "app/SingleInstance.h"
#include "automation/PelloraAutomationService.h"

#include <memory>
#include <optional>

namespace pellora {

// What a start settles before it builds anything that touches the history, the hot keys, the
// tray or the keyboard: whether it is the one copy that runs on this history.
struct LaunchClaim {
    // The bus name, while this copy owns it.
    std::unique_ptr<SingleInstance> singleInstance;
    // The actions on the bus, served under the name only: there as soon as the name is, so
    // that a caller who finds the name while the program starts waits for the answer rather
    // than being refused. Its calls are answered once the program serves them (LaunchSequence).
    std::unique_ptr<PelloraAutomationService> automation;
    // Held for the life of the process; none when the folder could not be opened (the history
    // store then says why).
    std::unique_ptr<HistoryFolderLock> historyLock;
    // A problem to show once the application runs.
    std::optional<QString> notice;
    // Set when this copy must end at once, with that exit status (the reason has been
    // written to the standard error stream).
    std::optional<int> exitCode;
};

// A normal run claims the bus name first (a later start only asks the running copy to show
// itself), with the actions already on the bus, then every run locks its history folder. Test runs
// may run side by side on folders of their own, so they claim no name.
LaunchClaim claimLaunch(const RunModes &modes, const QString &historyFolder);

} // namespace pellora
