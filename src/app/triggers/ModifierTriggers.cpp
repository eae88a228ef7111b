#include "app/triggers/ModifierTriggers.h"

#include "model/HoldTriggerKey.h"
#include "platform/clock/Clock.h"
#include "platform/keyboard/VirtualKeyMapping.h"
#include "platform/keymonitor/KeyMonitor.h"
#include "services/PelloraAnalytics.h"
#include "viewmodel/ViewModel.h"

#include <cmath>

namespace pellora {

namespace {

// The Ctrl keys (Command in the stored encoding) make the double tap, on either side.
bool isDoubleTapKey(quint32 keyCode)
{
    return eventFlagForModifierKey(keyCode) == EventFlag::command;
}

} // namespace

ModifierTriggers::ModifierTriggers(ViewModel &viewModel, KeyMonitor &keys, const Clock &clock,
                                   Scheduler &scheduler, PelloraAnalytics *analytics,
                                   PickerControls picker)
    : m_viewModel(viewModel)
    , m_keys(keys)
    , m_clock(clock)
    , m_scheduler(scheduler)
    , m_analytics(analytics)
    , m_picker(std::move(picker))
{
}

ModifierTriggers::~ModifierTriggers()
{
    stop();
}

void ModifierTriggers::start()
{
    if (m_pollTask)
        return;
    m_pollTask = m_scheduler.schedule(pollInterval, [this] {
        m_pollTask.reset();
        poll();
    });
}

void ModifierTriggers::stop()
{
    if (m_pollTask)
        m_scheduler.cancel(*m_pollTask);
    m_pollTask.reset();
    cancelHoldTimer();
    m_recognizer = ModifierDoubleTapRecognizer(maximumTapDuration, maximumTapInterval);
    m_isTriggerModifierHeld = false;
    m_holdCancelled = false;
}

void ModifierTriggers::reportTriggerHeld(bool held)
{
    if (m_picker.triggerHeldChanged)
        m_picker.triggerHeldChanged(held);
}

void ModifierTriggers::poll()
{
    sample(m_clock.monotonicSeconds());
    start();
}

int ModifierTriggers::holdDelayMilliseconds(double seconds)
{
    if (std::isnan(seconds) || seconds < 0.2)
        return 200;
    if (seconds > 2.0)
        return 2000;
    return static_cast<int>(seconds * 1000);
}

void ModifierTriggers::handleInputEvent(const RawInputEvent &event)
{
    switch (event.kind) {
    case RawInputEvent::Kind::buttonPress:
        interrupt();
        return;
    case RawInputEvent::Kind::keyRelease:
        sample(event.time);
        return;
    case RawInputEvent::Kind::keyPress:
        break;
    }
    if (!event.keyCode || !isDoubleTapKey(*event.keyCode))
        m_recognizer.interruptCurrentPress();
    if (!event.keyCode || !isHoldTriggerKey(*event.keyCode)) {
        cancelHoldTimer();
        m_holdCancelled = m_isTriggerModifierHeld;
    }
    sample(event.time);
}

void ModifierTriggers::interrupt()
{
    m_recognizer.interruptCurrentPress();
    cancelHoldTimer();
    m_holdCancelled = m_isTriggerModifierHeld;
}

void ModifierTriggers::sample(double now)
{
    // A picker closed in any way (an item chosen, Escape, the tray icon) ends what the gestures
    // opened.
    if (!m_picker.isPresented()) {
        m_openedFromHold = false;
        m_openedFromCommandDoubleTap = false;
    }
    sampleDoubleTap(now);
    sampleHold();
}

void ModifierTriggers::sampleDoubleTap(double now)
{
    const bool down = (m_keys.currentModifierFlags() & EventFlag::command) != 0;
    if (down != m_recognizer.isPressed && m_recognizer.recordModifierState(down, now))
        openFromCommandDoubleTap();
}

void ModifierTriggers::sampleHold()
{
    const bool held = m_viewModel.isHoldToOpenEnabled() && isTriggerKeyHeld();
    if (held && !m_isTriggerModifierHeld) {
        m_isTriggerModifierHeld = true;
        m_holdCancelled = false;
        reportTriggerHeld(true);
        startHoldTimer();
    } else if (!held && m_isTriggerModifierHeld) {
        m_isTriggerModifierHeld = false;
        m_holdCancelled = false;
        reportTriggerHeld(false);
        const bool wasOpenedFromHold = m_openedFromHold;
        cancelHoldTimer();
        if (wasOpenedFromHold && m_picker.isPresented()) {
            m_openedFromHold = false;
            m_picker.close(true);
        }
    }
}

void ModifierTriggers::openFromCommandDoubleTap()
{
    cancelHoldTimer();
    if (m_picker.isPresented()) {
        m_picker.close(true);
        return;
    }
    m_viewModel.beginPickerSession(true);
    m_openedFromHold = false;
    m_openedFromCommandDoubleTap = true;
    sendOpened("command_double_tap");
    m_picker.show(false);
}

void ModifierTriggers::startHoldTimer()
{
    if (m_picker.isPresented())
        return;
    cancelHoldTimer();
    const int delay = holdDelayMilliseconds(m_viewModel.commandHoldDelay());
    m_menuHoldTask = m_scheduler.schedule(delay / 1000.0, [this] {
        m_menuHoldTask.reset();
        if (m_isTriggerModifierHeld && !m_holdCancelled)
            openFromHold();
    });
}

void ModifierTriggers::cancelHoldTimer()
{
    if (m_menuHoldTask)
        m_scheduler.cancel(*m_menuHoldTask);
    m_menuHoldTask.reset();
}

void ModifierTriggers::openFromHold()
{
    // In accessibility mode the picker stays open after the key is let go, search ready.
    const bool accessibilityMode = m_viewModel.accessibilityModeEnabled();
    m_viewModel.beginPickerSession(accessibilityMode);
    m_openedFromHold = !accessibilityMode;
    m_openedFromCommandDoubleTap = false;
    sendOpened("hold");
    m_picker.show(true);
}

bool ModifierTriggers::isTriggerKeyHeld()
{
    return isHoldTriggerKeyHeld(m_viewModel.holdTriggerKey(), m_keys.currentModifierFlags(),
                                [this](quint32 keyCode) { return m_keys.isKeyDown(keyCode); });
}

bool ModifierTriggers::isHoldTriggerKey(quint32 keyCode)
{
    const HoldTriggerKey trigger = m_viewModel.holdTriggerKey();
    if (const std::optional<quint32> rightSide = rightSideKeyCode(trigger))
        return keyCode == *rightSide;
    return eventFlagForModifierKey(keyCode) == eventModifierFlag(trigger);
}

void ModifierTriggers::sendOpened(const char *trigger)
{
    if (!m_analytics)
        return;
    m_analytics->logAnalyticsEvent(AnalyticsEvent::pickerSession,
                                   {{QStringLiteral("action"), QStringLiteral("opened")},
                                    {QStringLiteral("trigger"), QString::fromLatin1(trigger)}});
}

} // namespace pellora
