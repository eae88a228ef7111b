#include "model/ModifierDoubleTapRecognizer.h"

namespace pellora {

bool ModifierDoubleTapRecognizer::recordModifierState(bool pressed, double time)
{
    if (pressed == isPressed)
        return false;
    isPressed = pressed;
    if (pressed) {
        pressStartedAt = time;
        currentPressWasInterrupted = false;
        return false;
    }

    const bool wasTap = pressStartedAt && !currentPressWasInterrupted &&
                        time - *pressStartedAt <= maximumTapDuration;
    if (!wasTap) {
        previousTapEndedAt.reset();
        endPress();
        return false;
    }
    if (previousTapEndedAt && time - *previousTapEndedAt <= maximumInterval) {
        previousTapEndedAt.reset();
        endPress();
        return true;
    }
    previousTapEndedAt = time;
    endPress();
    return false;
}

void ModifierDoubleTapRecognizer::interruptCurrentPress()
{
    previousTapEndedAt.reset();
    if (isPressed)
        currentPressWasInterrupted = true;
}

void ModifierDoubleTapRecognizer::endPress()
{
    pressStartedAt.reset();
    currentPressWasInterrupted = false;
}

} // namespace pellora
