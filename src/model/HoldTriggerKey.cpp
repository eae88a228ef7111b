#include "model/HoldTriggerKey.h"

#include "model/EnumTable.h"
#include "model/KeyboardModifiers.h"

namespace pellora {

namespace {

struct HoldTriggerKeyTraits {
    HoldTriggerKey value;
    const char *rawValue;
    quint32 hotKeyModifier;
    std::optional<quint64> eventFlag;
    std::optional<quint32> rightSideKeyCode;
};

const HoldTriggerKeyTraits traitsTable[] = {
    {HoldTriggerKey::command, "command", HotKeyModifier::command, EventFlag::command, std::nullopt},
    {HoldTriggerKey::option, "option", HotKeyModifier::option, EventFlag::option, std::nullopt},
    {HoldTriggerKey::control, "control", HotKeyModifier::control, EventFlag::control, std::nullopt},
    {HoldTriggerKey::rightOption, "rightOption", HotKeyModifier::option, std::nullopt,
     VirtualKeyCode::rightOption},
    {HoldTriggerKey::rightControl, "rightControl", HotKeyModifier::control, std::nullopt,
     VirtualKeyCode::rightControl},
    {HoldTriggerKey::rightCommand, "rightCommand", HotKeyModifier::command, std::nullopt,
     VirtualKeyCode::rightCommand},
};

const HoldTriggerKeyTraits &traits(HoldTriggerKey key)
{
    return rowOf(traitsTable, key);
}

} // namespace

QString rawValue(HoldTriggerKey key)
{
    return rawValueOf(traitsTable, key);
}

std::optional<HoldTriggerKey> holdTriggerKeyFromRawValue(QStringView raw)
{
    return valueWithRawValue(traitsTable, raw);
}

quint32 hotKeyModifier(HoldTriggerKey key)
{
    return traits(key).hotKeyModifier;
}

std::optional<quint64> eventModifierFlag(HoldTriggerKey key)
{
    return traits(key).eventFlag;
}

std::optional<quint32> rightSideKeyCode(HoldTriggerKey key)
{
    return traits(key).rightSideKeyCode;
}

bool isHoldTriggerKeyHeld(HoldTriggerKey key, quint64 modifierFlags,
                          const std::function<bool(quint32 keyCode)> &isKeyDown)
{
    const HoldTriggerKeyTraits &entry = traits(key);
    if (entry.rightSideKeyCode)
        return isKeyDown(*entry.rightSideKeyCode);
    return (modifierFlags & *entry.eventFlag) != 0;
}

json::Value toJson(HoldTriggerKey key)
{
    return rawValueJson(traitsTable, key);
}

HoldTriggerKey holdTriggerKeyFromJson(const json::Value &value)
{
    return valueFromJson(traitsTable, value, u"hold trigger key"_qs);
}

} // namespace pellora
