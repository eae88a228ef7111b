#pragma once

#include "platform/json/Json.h"

#include <QString>
#include <QStringView>
#include <array>
#include <functional>
#include <optional>

namespace pellora {

// The modifier key that opens the picker while it is held.
enum class HoldTriggerKey { command, option, control, rightOption, rightControl, rightCommand };

inline constexpr std::array<HoldTriggerKey, 6> allHoldTriggerKeys = {
    HoldTriggerKey::command,     HoldTriggerKey::option,       HoldTriggerKey::control,
    HoldTriggerKey::rightOption, HoldTriggerKey::rightControl, HoldTriggerKey::rightCommand,
};

// The stored name: the case name ("rightOption").
QString rawValue(HoldTriggerKey key);
// Exactly the six names, case-sensitive; none for anything else.
std::optional<HoldTriggerKey> holdTriggerKeyFromRawValue(QStringView raw);

// The hot-key modifier bit the key stands for.
quint32 hotKeyModifier(HoldTriggerKey key);
// The event modifier flag that shows a key held on either side; none for the right-side keys,
// which are told apart from their left twins only by key state.
std::optional<quint64> eventModifierFlag(HoldTriggerKey key);
// The virtual key code whose key state shows a right-side key held; none for the others.
std::optional<quint32> rightSideKeyCode(HoldTriggerKey key);

// Whether the key is held, given the current event modifier flags and the key state of a
// virtual key code.
bool isHoldTriggerKeyHeld(HoldTriggerKey key, quint64 modifierFlags,
                          const std::function<bool(quint32 keyCode)> &isKeyDown);

// JSON form: the raw value as a string. Decoding throws json::JsonDecodingError for anything
// else.
json::Value toJson(HoldTriggerKey key);
HoldTriggerKey holdTriggerKeyFromJson(const json::Value &value);

} // namespace pellora
