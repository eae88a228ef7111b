#include "app/PickerInteractionHotKeys.h"

#include "platform/keyboard/KeyEvents.h"

#include <array>

namespace pellora {

namespace {

// The digits 1 to 9 above the letters and on the keypad, in the order of their numbers.
constexpr std::array<quint32, 9> digitKeyCodes = {18, 19, 20, 21, 23, 22, 26, 28, 25};
constexpr std::array<quint32, 9> keypadDigitKeyCodes = {83, 84, 85, 86, 87, 88, 89, 91, 92};
constexpr quint32 keypadEnter = 76;
constexpr quint32 escapeKey = 53;
constexpr quint32 cKey = 8;
constexpr quint32 pKey = 35;
constexpr quint32 kKey = 40;

std::vector<quint32> navigationModifiers(std::optional<quint32> holdModifier)
{
    std::vector<quint32> modifiers{0};
    if (holdModifier)
        modifiers.push_back(*holdModifier);
    return modifiers;
}

} // namespace

std::vector<HotKeyBinding> pickerInteractionHotKeys(PickerKeyMode mode,
                                                    std::optional<quint32> holdModifier)
{
    std::vector<HotKeyBinding> keys;
    if (mode == PickerKeyMode::handledByPicker)
        return keys;
    if (mode == PickerKeyMode::restricted) {
        for (const quint32 modifiers : navigationModifiers(holdModifier))
            keys.push_back({PickerHotKeyId::escape, escapeKey, modifiers});
        return keys;
    }
    for (std::size_t i = 0; i < digitKeyCodes.size(); ++i) {
        const auto n = static_cast<HotKeyCenter::HotKeyId>(i);
        keys.push_back({PickerHotKeyId::firstDigit + n, digitKeyCodes[i], 0});
        keys.push_back(
            {PickerHotKeyId::firstAltDigit + n, digitKeyCodes[i], HotKeyModifier::option});
    }
    for (std::size_t i = 0; i < keypadDigitKeyCodes.size(); ++i)
        keys.push_back({PickerHotKeyId::firstKeypadDigit + static_cast<HotKeyCenter::HotKeyId>(i),
                        keypadDigitKeyCodes[i], 0});
    for (const quint32 modifiers : navigationModifiers(holdModifier)) {
        keys.push_back({PickerHotKeyId::up, VirtualKeyCode::upArrow, modifiers});
        keys.push_back({PickerHotKeyId::down, VirtualKeyCode::downArrow, modifiers});
        keys.push_back({PickerHotKeyId::commit, VirtualKeyCode::returnKey, modifiers});
        keys.push_back({PickerHotKeyId::keypadCommit, keypadEnter, modifiers});
        keys.push_back({PickerHotKeyId::escape, escapeKey, modifiers});
    }
    keys.push_back(
        {PickerHotKeyId::pastePlainText, VirtualKeyCode::returnKey, HotKeyModifier::shift});
    keys.push_back({PickerHotKeyId::copyAndClose, cKey, HotKeyModifier::command});
    keys.push_back({PickerHotKeyId::togglePin, pKey, HotKeyModifier::command});
    keys.push_back(
        {PickerHotKeyId::deleteItem, VirtualKeyCode::deleteKey, HotKeyModifier::command});
    keys.push_back({PickerHotKeyId::toggleActionMenu, kKey, HotKeyModifier::command});
    keys.push_back({PickerHotKeyId::space, VirtualKeyCode::space, 0});
    return keys;
}

std::optional<HotKeyCenter::HotKeyId> pickerKeyId(PickerKeyMode mode,
                                                  std::optional<quint32> holdModifier,
                                                  quint32 keyCode, quint32 modifiers)
{
    for (const HotKeyBinding &key : pickerInteractionHotKeys(mode, holdModifier)) {
        if (key.keyCode == keyCode && key.modifiers == modifiers)
            return key.id;
    }
    return std::nullopt;
}

bool isTakenWhileTriggerHeld(HotKeyCenter::HotKeyId id)
{
    switch (id) {
    case PickerHotKeyId::up:
    case PickerHotKeyId::down:
    case PickerHotKeyId::commit:
    case PickerHotKeyId::keypadCommit:
    case PickerHotKeyId::escape:
        return true;
    default:
        return id >= PickerHotKeyId::firstAltDigit && id < PickerHotKeyId::firstAltDigit + 9;
    }
}

std::optional<int> pickerItemNumber(HotKeyCenter::HotKeyId id)
{
    for (const HotKeyCenter::HotKeyId first :
         {PickerHotKeyId::firstDigit, PickerHotKeyId::firstKeypadDigit,
          PickerHotKeyId::firstAltDigit}) {
        if (id >= first && id < first + 9)
            return static_cast<int>(id - first) + 1;
    }
    return std::nullopt;
}

} // namespace pellora
