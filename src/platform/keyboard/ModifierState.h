#pragma once

#include "platform/keyboard/KeyEvents.h"

namespace pellora {

// The modifier keys held down right now, as event flags (EventFlag::shift ... command).
class ModifierState {
public:
    virtual ~ModifierState() = default;
    virtual EventFlags currentModifierFlags() = 0;
    // Whether a key that is no modifier is held down now, such as the V of a shortcut that
    // has not been let go yet. False where the state cannot be read.
    virtual bool isOrdinaryKeyDown() { return false; }
};

} // namespace pellora
