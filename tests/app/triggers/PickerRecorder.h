#pragma once

#include "app/triggers/PickerControls.h"

#include <vector>

namespace pellora::test {

// Stands for the tray controller: whether the picker is shown, and what was asked of it.
struct PickerRecorder {
    bool presented = false;
    int shows = 0;
    // The reactivatePrevious of each close.
    std::vector<bool> closes;
    // Each report of the hold trigger key going down (true) or up (false).
    std::vector<bool> triggerHeld;

    PickerControls controls()
    {
        return PickerControls{[this] { return presented; },
                              [this](bool) {
                                  presented = true;
                                  ++shows;
                              },
                              [this](bool reactivatePrevious) {
                                  presented = false;
                                  closes.push_back(reactivatePrevious);
                              },
                              [this](bool held) { triggerHeld.push_back(held); }};
    }
};

} // namespace pellora::test
