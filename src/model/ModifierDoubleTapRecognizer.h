#pragma once

#include <optional>

namespace pellora {

// Recognizes a double tap of one modifier key from sampled key states: each tap at most
// maximumTapDuration long, the release of the second tap at most maximumInterval after the
// release of the first, and any other key pressed in between cancels the pair. Times are
// readings of one monotonic clock in seconds. A waiting tap never expires by itself: it is
// judged at the next release.
struct ModifierDoubleTapRecognizer {
    double maximumTapDuration = 0.25;
    double maximumInterval = 0.35;
    bool isPressed = false;
    std::optional<double> pressStartedAt;
    std::optional<double> previousTapEndedAt;
    bool currentPressWasInterrupted = false;

    ModifierDoubleTapRecognizer() = default;
    ModifierDoubleTapRecognizer(double tapDuration, double interval)
        : maximumTapDuration(tapDuration)
        , maximumInterval(interval)
    {
    }

    // Reports the watched modifier's state at time; true exactly when this report completes a
    // double tap.
    bool recordModifierState(bool pressed, double time);
    // Another key went down.
    void interruptCurrentPress();

    friend bool operator==(const ModifierDoubleTapRecognizer &,
                           const ModifierDoubleTapRecognizer &) = default;

private:
    void endPress();
};

} // namespace pellora
