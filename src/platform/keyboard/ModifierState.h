#pragma once

#include "platform/keyboard/KeyEvents.h"

namespace pellora {

// The modifier keys held down right now, as event flags (EventFlag::shift ... command).
class ModifierState {
public:
    virtual ~ModifierState() = default;
    virtual EventFlags currentModifierFlags() = 0;
};

} // namespace pellora
