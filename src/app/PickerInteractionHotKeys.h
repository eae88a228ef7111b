#pragma once

#include "platform/hotkeys/HotKeyCenter.h"

#include <optional>
#include <vector>

namespace pellora {

// One of the picker's keys: its id, key code and hot-key modifier bits.
struct HotKeyBinding {
    HotKeyCenter::HotKeyId id = 0;
    quint32 keyCode = 0;
    quint32 modifiers = 0;
    bool operator==(const HotKeyBinding &) const = default;
};

// Which keys the open picker takes: all of them; only Escape while paste is not permitted and
// copy-only was not chosen; none in accessibility mode, where the picker's widgets handle their
// keys themselves.
enum class PickerKeyMode { normal, restricted, handledByPicker };

// The ids of the picker's keys.
namespace PickerHotKeyId {
inline constexpr HotKeyCenter::HotKeyId firstDigit = 101;       // 101-109: digit n
inline constexpr HotKeyCenter::HotKeyId firstKeypadDigit = 201; // 201-209: keypad n
inline constexpr HotKeyCenter::HotKeyId firstAltDigit = 251;    // 251-259: Alt + digit n
inline constexpr HotKeyCenter::HotKeyId up = 301;
inline constexpr HotKeyCenter::HotKeyId down = 302;
inline constexpr HotKeyCenter::HotKeyId commit = 303;
inline constexpr HotKeyCenter::HotKeyId keypadCommit = 304;
inline constexpr HotKeyCenter::HotKeyId escape = 305;
inline constexpr HotKeyCenter::HotKeyId pastePlainText = 306;
inline constexpr HotKeyCenter::HotKeyId copyAndClose = 307;
inline constexpr HotKeyCenter::HotKeyId togglePin = 308;
inline constexpr HotKeyCenter::HotKeyId deleteItem = 309;
inline constexpr HotKeyCenter::HotKeyId toggleActionMenu = 310;
inline constexpr HotKeyCenter::HotKeyId space = 311;
} // namespace PickerHotKeyId

// The picker's keys for the mode, in a fixed order. With `holdModifier` (the hot-key bit of the
// hold trigger key, while hold to open is on) the navigation keys and Escape are listed a
// second time with it, so they also act while that key is held.
std::vector<HotKeyBinding> pickerInteractionHotKeys(PickerKeyMode mode,
                                                    std::optional<quint32> holdModifier);

// The id of the picker's key pressed with exactly these modifiers; none for any other key.
std::optional<HotKeyCenter::HotKeyId> pickerKeyId(PickerKeyMode mode,
                                                  std::optional<quint32> holdModifier,
                                                  quint32 keyCode, quint32 modifiers);

// The keys a picker opened by holding the trigger takes while the trigger is still held: the
// arrows, Return, keypad Enter and Escape (with the trigger's modifier) and Alt+digit (when Alt
// is the trigger). Any other chord made with the trigger held belongs to the application
// behind the picker.
bool isTakenWhileTriggerHeld(HotKeyCenter::HotKeyId id);

// A key pressed in the picker's window, in the stored encoding.
struct PickerKeyPress {
    quint32 keyCode = 0;
    quint32 modifiers = 0; // hot-key bits
    bool isAutoRepeat = false;
    // The search field or the list has the focus (or nothing does): the picker's keys apply.
    // Elsewhere in the window (the preview's text, a button) keys keep their ordinary meaning.
    bool inSearchOrList = true;
};

// The item number 1 to 9 that a digit, keypad digit or Alt+digit id stands for.
std::optional<int> pickerItemNumber(HotKeyCenter::HotKeyId id);

} // namespace pellora
