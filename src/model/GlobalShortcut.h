#pragma once

#include "model/KeyboardModifiers.h"
#include "platform/json/Json.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace pellora {

// A key press as the shortcut recorder sees it, in the stored encodings: the virtual key code,
// the characters the key types without modifiers and the event modifier flags.
struct ShortcutKeyEvent {
    quint32 keyCode = 0;
    QString charactersIgnoringModifiers;
    quint64 modifierFlags = 0;
};

// The global hot key that opens the picker. keyCode and modifiers are stored exactly as
// recorded (virtual key code, hot-key modifier bits); keyLabel is the key as the user sees it.
struct GlobalShortcut {
    quint32 keyCode = 0;
    quint32 modifiers = 0;
    QString keyLabel;

    // The whole shortcut as shown to the user: "Ctrl+Shift+V".
    QString displayString() const;

    friend bool operator==(const GlobalShortcut &, const GlobalShortcut &) = default;
};

// The texts of shortcut validation, in one place so tests can check them.
namespace ShortcutValidationText {
inline constexpr QStringView missingModifier =
    u"Choose at least one modifier and one non-modifier key.";
// Alt+Tab is the window switcher of every Linux desktop; Ctrl+Tab and Ctrl+Space are taken by
// no desktop there (applications use them inside their own windows), so they stay allowed.
inline constexpr QStringView windowSwitcherReserved =
    u"Alt+Tab is reserved by the window switcher.";
} // namespace ShortcutValidationText

// Why a shortcut cannot be used; none when it can.
std::optional<QString> shortcutValidationMessage(quint32 keyCode, quint32 modifiers);

// The modifiers of a shortcut the Linux way, each followed by "+", in the order Ctrl, Alt,
// Shift, Super ("Ctrl+Shift+"); the empty text without modifiers. Callers append the key label
// upper-cased, which gives "Ctrl+Shift+V".
QString shortcutDisplayString(quint32 modifiers);

// The label of the pressed key, possibly empty: a name for Return, Tab, Space, Delete and the
// arrows, else the typed characters trimmed and upper-cased.
QString keyLabelForEvent(const ShortcutKeyEvent &event);

// The shortcut a recorded key press stands for, unvalidated; none without a modifier or a label.
std::optional<GlobalShortcut> shortcutFromEvent(const ShortcutKeyEvent &event);

// JSON form {"keyCode", "modifiers", "keyLabel"}. Decoding throws json::JsonDecodingError for a
// missing key, a wrong type or a number outside the unsigned 32-bit range.
json::Value toJson(const GlobalShortcut &shortcut);
GlobalShortcut globalShortcutFromJson(const json::Value &value);

} // namespace pellora
