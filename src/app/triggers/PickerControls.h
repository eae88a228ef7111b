#pragma once

#include <functional>

namespace pellora {

// What the keyboard gestures need of the tray controller that owns the picker. The gestures
// begin the view model's picker session themselves; `show` only presents the picker.
struct PickerControls {
    std::function<bool()> isPresented;
    // The gesture began the picker session and reported it; fromHold: opened by holding the
    // trigger key (else by a double tap).
    std::function<void(bool fromHold)> show;
    std::function<void(bool reactivatePrevious)> close;
    // The hold trigger key went down or was let go. Optional.
    std::function<void(bool held)> triggerHeldChanged = {};
};

} // namespace pellora
