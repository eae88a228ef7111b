#include "model/GlobalShortcut.h"

#include "platform/text/Text.h"

#include <limits>

namespace pellora {

namespace {

struct ModifierName {
    quint32 bit;
    const char *name;
};

// Linux order: Ctrl, Alt, Shift, Super.
constexpr ModifierName modifierNames[] = {
    {HotKeyModifier::command, "Ctrl"},
    {HotKeyModifier::option, "Alt"},
    {HotKeyModifier::shift, "Shift"},
    {HotKeyModifier::control, "Super"},
};

std::optional<QString> namedKeyLabel(quint32 keyCode)
{
    switch (keyCode) {
    case VirtualKeyCode::returnKey:
        return QStringLiteral("Return");
    case VirtualKeyCode::tab:
        return QStringLiteral("Tab");
    case VirtualKeyCode::space:
        return QStringLiteral("Space");
    case VirtualKeyCode::deleteKey:
        return QStringLiteral("Delete");
    case VirtualKeyCode::leftArrow:
        return QStringLiteral("←");
    case VirtualKeyCode::rightArrow:
        return QStringLiteral("→");
    case VirtualKeyCode::downArrow:
        return QStringLiteral("↓");
    case VirtualKeyCode::upArrow:
        return QStringLiteral("↑");
    default:
        return std::nullopt;
    }
}

quint32 uint32Member(const json::JsonObjectReader &reader, const char *key)
{
    const std::int64_t number = reader.int64(key);
    if (number < 0 || number > std::numeric_limits<quint32>::max())
        throw json::JsonDecodingError::dataCorrupted(
            QString::fromLatin1(key), QStringLiteral("outside the unsigned 32-bit range"));
    return static_cast<quint32>(number);
}

} // namespace

QString GlobalShortcut::displayString() const
{
    return shortcutDisplayString(modifiers) + text::uppercased(keyLabel, QLocale::c());
}

std::optional<QString> shortcutValidationMessage(quint32 keyCode, quint32 modifiers)
{
    if ((modifiers & HotKeyModifier::all) == 0)
        return ShortcutValidationText::missingModifier.toString();
    if (modifiers == HotKeyModifier::option && keyCode == VirtualKeyCode::tab)
        return ShortcutValidationText::windowSwitcherReserved.toString();
    return std::nullopt;
}

QString shortcutDisplayString(quint32 modifiers)
{
    QString display;
    for (const ModifierName &modifier : modifierNames) {
        if (modifiers & modifier.bit)
            display += QLatin1String(modifier.name) + QLatin1Char('+');
    }
    return display;
}

QString keyLabelForEvent(const ShortcutKeyEvent &event)
{
    if (const std::optional<QString> named = namedKeyLabel(event.keyCode))
        return *named;
    return text::uppercased(text::trimmedWhitespaceAndNewlines(event.charactersIgnoringModifiers),
                            QLocale::c());
}

std::optional<GlobalShortcut> shortcutFromEvent(const ShortcutKeyEvent &event)
{
    const quint32 modifiers = hotKeyModifiersForEventFlags(event.modifierFlags);
    if (modifiers == 0)
        return std::nullopt;
    QString label = keyLabelForEvent(event);
    if (label.isEmpty())
        return std::nullopt;
    return GlobalShortcut{event.keyCode, modifiers, std::move(label)};
}

json::Value toJson(const GlobalShortcut &shortcut)
{
    json::Value value = json::Value::object();
    value["keyCode"] = shortcut.keyCode;
    value["modifiers"] = shortcut.modifiers;
    value["keyLabel"] = json::stringValue(shortcut.keyLabel);
    return value;
}

GlobalShortcut globalShortcutFromJson(const json::Value &value)
{
    const json::JsonObjectReader reader(value);
    GlobalShortcut shortcut;
    shortcut.keyCode = uint32Member(reader, "keyCode");
    shortcut.modifiers = uint32Member(reader, "modifiers");
    shortcut.keyLabel = reader.string("keyLabel");
    return shortcut;
}

} // namespace pellora
