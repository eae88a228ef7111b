#pragma once

#include "app/triggers/PickerControls.h"
#include "model/ModifierDoubleTapRecognizer.h"
#include "platform/clock/Scheduler.h"

#include <QtGlobal>
#include <optional>

namespace pellora {

class Clock;
class KeyMonitor;
class PelloraAnalytics;
class ViewModel;
struct RawInputEvent;

// The two gestures that open the picker with modifier keys alone: a double tap of Ctrl (each
// tap at most 0.25 s, the second released at most 0.35 s after the first), and holding the
// chosen trigger key for the hold delay, the picker closing again when it is let go. Both read
// the key state of the raw key monitor: at every press and release it reports (so a tap of a
// few milliseconds counts) and in a 50 ms poll (which also follows the settings). A press of
// any other key or mouse button, in any window, cancels the tap in progress and the hold, so
// Ctrl+C, Ctrl+click and Ctrl+scroll never open the picker; the held key has to be let go and
// pressed again to open it. Main thread only.
class ModifierTriggers final {
public:
    static constexpr double pollInterval = 0.05;
    static constexpr double maximumTapDuration = 0.25;
    static constexpr double maximumTapInterval = 0.35;

    // Everything given must outlive the triggers.
    ModifierTriggers(ViewModel &viewModel, KeyMonitor &keys, const Clock &clock,
                     Scheduler &scheduler, PelloraAnalytics *analytics, PickerControls picker);
    ~ModifierTriggers();
    ModifierTriggers(const ModifierTriggers &) = delete;
    ModifierTriggers &operator=(const ModifierTriggers &) = delete;

    // Starts the poll (idempotent); stop() ends it and forgets the gestures in progress.
    void start();
    void stop();

    // A key or button event of the raw key monitor.
    void handleInputEvent(const RawInputEvent &event);
    // Another key went down (a hot key, a key typed anywhere): the tap in progress no longer
    // counts and a pending hold is cancelled.
    void interrupt();

    // The hold delay in whole milliseconds: at least 200, at most 2000; 200 for not a number.
    static int holdDelayMilliseconds(double seconds);

    bool isTriggerModifierHeld() const { return m_isTriggerModifierHeld; }
    bool isHoldTimerRunning() const { return m_menuHoldTask.has_value(); }
    bool openedFromHold() const { return m_openedFromHold; }
    bool openedFromCommandDoubleTap() const { return m_openedFromCommandDoubleTap; }
    const ModifierDoubleTapRecognizer &recognizer() const { return m_recognizer; }

private:
    void sample(double now);
    void poll();
    void sampleDoubleTap(double now);
    void sampleHold();
    void openFromCommandDoubleTap();
    void startHoldTimer();
    void cancelHoldTimer();
    void openFromHold();
    bool isTriggerKeyHeld();
    bool isHoldTriggerKey(quint32 keyCode);
    void sendOpened(const char *trigger);
    void reportTriggerHeld(bool held);

    ViewModel &m_viewModel;
    KeyMonitor &m_keys;
    const Clock &m_clock;
    Scheduler &m_scheduler;
    PelloraAnalytics *m_analytics;
    PickerControls m_picker;
    ModifierDoubleTapRecognizer m_recognizer{maximumTapDuration, maximumTapInterval};
    std::optional<Scheduler::TaskId> m_pollTask;
    std::optional<Scheduler::TaskId> m_menuHoldTask;
    bool m_isTriggerModifierHeld = false;
    // Another key went down while the trigger was held: nothing opens until it is let go.
    bool m_holdCancelled = false;
    bool m_openedFromHold = false;
    bool m_openedFromCommandDoubleTap = false;
};

} // namespace pellora
