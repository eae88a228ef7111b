#pragma once

#include "model/GlobalShortcut.h"
#include "model/HoldTriggerKey.h"

#include <QLocale>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace pellora {

// Every fixed text of the Shortcuts pane.
namespace shortcutSettingsTexts {
inline constexpr QStringView globalShortcut = u"Global Shortcut";
inline constexpr QStringView pressShortcut = u"Press Shortcut…";
inline constexpr QStringView enableHoldToOpen = u"Enable Hold to Open";
inline constexpr QStringView holdTrigger = u"Hold Trigger";
inline constexpr QStringView holdDelay = u"Hold Delay";
inline constexpr QStringView holdExplanation =
    u"Hold mode is on by default and keeps search inactive while the trigger is pressed. "
    u"Double-tap Ctrl to open a persistent searchable picker; press Escape or double-tap Ctrl "
    u"again to close it. Arrow, Return, and number keys are only reserved while Pellora is "
    u"visible.";
inline constexpr QStringView visibleMenuItems = u"Visible Menu Items: %1";
} // namespace shortcutSettingsTexts

// The hold trigger choices in their order, with their titles the Linux way (Command is Ctrl,
// Option is Alt, Control is Super).
struct HoldTriggerChoice {
    HoldTriggerKey key;
    QStringView title;
};
inline constexpr std::array<HoldTriggerChoice, 6> holdTriggerChoices = {{
    {HoldTriggerKey::command, u"Ctrl (Either Side)"},
    {HoldTriggerKey::option, u"Alt (Either Side)"},
    {HoldTriggerKey::control, u"Super (Either Side)"},
    {HoldTriggerKey::rightOption, u"Right Alt"},
    {HoldTriggerKey::rightControl, u"Right Super"},
    {HoldTriggerKey::rightCommand, u"Right Ctrl"},
}};

// The hold delay's range and step, in seconds, and the slider positions that stand for them.
namespace holdDelay {
inline constexpr double minimum = 0.2;
inline constexpr double maximum = 2.0;
inline constexpr double step = 0.05;
// The slider's position for a delay (the nearest step, kept in range) and back.
int sliderPosition(double seconds);
double seconds(int sliderPosition);
inline constexpr int minimumPosition = 4;
inline constexpr int maximumPosition = 40;
} // namespace holdDelay

inline constexpr qint64 minimumVisibleMenuItems = 3;
inline constexpr qint64 maximumVisibleMenuItems = 100;

// The delay with exactly two decimals in the locale, then "s": "0.35s".
QString holdDelayLabel(double seconds, const QLocale &locale = QLocale());

// The recorder button's title: "Press Shortcut…" while recording, else the shortcut the Linux
// way ("Ctrl+Shift+V").
QString recorderTitle(bool isRecording, const GlobalShortcut &shortcut);

QString visibleMenuItemsLabel(qint64 count);

// The position of the key among the choices.
int holdTriggerIndex(HoldTriggerKey key);

} // namespace pellora
