#pragma once

#include "app/RunModes.h"

#include <memory>

namespace pellora {

// The application: builds every long-lived object once, in a fixed order, wires them together
// and keeps them until the process ends. A test run builds the same graph over test instances:
// its own history folder and defaults suite, an in-memory pasteboard (never the user's
// clipboard), fixed permission answers, no update check and no capture.
class PelloraApp {
public:
    explicit PelloraApp(RunModes modes);
    ~PelloraApp();
    PelloraApp(const PelloraApp &) = delete;
    PelloraApp &operator=(const PelloraApp &) = delete;

    // The launch work; false when another copy runs and this one must end at once.
    bool finishLaunching();
    // The exit work; a history folder made up for a test run is removed.
    void terminate();

    const RunModes &modes() const { return m_modes; }

private:
    struct Objects;
    RunModes m_modes;
    std::unique_ptr<Objects> m_objects;
};

} // namespace pellora
