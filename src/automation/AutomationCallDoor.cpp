#include "automation/AutomationCallDoor.h"

#include "automation/PelloraAutomationService.h"
#include "automation/bus/AutomationTexts.h"
#include "viewmodel/PelloraIntentError.h"

#include <QDBusError>
#include <QMetaMethod>
#include <cstring>
#include <dbus/dbus.h>

namespace pellora {

namespace {

// The UTF-16 units of valid UTF-8 text (libdbus checked it), counted until they pass maximum:
// every byte that does not continue a sequence starts a unit, and a four-byte sequence makes
// two.
qsizetype utf16Length(const char *text, qsizetype maximum)
{
    qsizetype units = 0;
    for (auto *byte = reinterpret_cast<const unsigned char *>(text); *byte && units <= maximum;
         ++byte) {
        if ((*byte & 0xC0) != 0x80)
            ++units;
        if (*byte >= 0xF0)
            ++units;
    }
    return units;
}

char signatureOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::QString:
        return DBUS_TYPE_STRING;
    case QMetaType::Bool:
        return DBUS_TYPE_BOOLEAN;
    default:
        return DBUS_TYPE_INVALID;
    }
}

CallRefusal unknownMethod(DBusMessage *call)
{
    return {QDBusError::errorString(QDBusError::UnknownMethod),
            QStringLiteral("No such method '%1' in interface '%2' at object path '%3' "
                           "(signature '%4')")
                .arg(QString::fromUtf8(::dbus_message_get_member(call)),
                     automationBus::interfaceName, automationBus::objectPath,
                     QString::fromUtf8(::dbus_message_get_signature(call)))};
}

} // namespace

AutomationCallDoor::AutomationCallDoor(const QMetaObject &service)
{
    for (int index = service.methodOffset(); index < service.methodCount(); ++index) {
        const QMetaMethod slot = service.method(index);
        if (slot.methodType() != QMetaMethod::Slot ||
            !(slot.attributes() & QMetaMethod::Scriptable)) {
            continue;
        }
        Method method;
        for (int parameter = 0; parameter < slot.parameterCount(); ++parameter) {
            method.signature.append(signatureOf(slot.parameterMetaType(parameter)));
            method.limits.append(slot.parameterType(parameter) == QMetaType::QString
                                     ? limitOf(slot.parameterNames().at(parameter))
                                     : std::nullopt);
        }
        m_methods.insert(slot.name(), method);
    }
}

std::optional<AutomationCallDoor::Limit>
AutomationCallDoor::limitOf(const QByteArray &parameterName)
{
    using Unit = Limit::Unit;
    using namespace automationBus;
    static const QHash<QByteArray, Limit> limits{
        {"query", {automationTexts::queryParameter, Unit::utf16, maximumQueryLength}},
        {"item", {automationTexts::itemParameter, Unit::utf16, maximumChoiceLength}},
        {"action", {automationTexts::actionParameter, Unit::utf16, maximumChoiceLength}},
        {"title", {automationTexts::titleParameter, Unit::utf16, maximumNameLength}},
        {"folder", {automationTexts::folderParameter, Unit::utf16, maximumNameLength}},
        {"keyword", {automationTexts::keywordParameter, Unit::utf16, maximumNameLength}},
        {"duration", {automationTexts::durationParameter, Unit::utf16, maximumChoiceLength}},
        {"range", {automationTexts::rangeParameter, Unit::utf16, maximumChoiceLength}},
        {"text", {automationTexts::textParameter, Unit::utf8Bytes, maximumIntentTextBytes}},
    };
    // A parameter without a limit of its own is bounded by the connection's, the largest call.
    const auto found = limits.constFind(parameterName);
    return found == limits.constEnd() ? std::nullopt : std::optional<Limit>(*found);
}

std::optional<CallRefusal> AutomationCallDoor::refusalOf(const Limit &limit, const char *value)
{
    if (limit.unit == Limit::Unit::utf16) {
        if (utf16Length(value, limit.maximum) <= limit.maximum)
            return std::nullopt;
        return CallRefusal{QDBusError::errorString(QDBusError::InvalidArgs),
                           automationTexts::argumentTooLong.arg(limit.title).arg(limit.maximum)};
    }
    if (qsizetype(::strnlen(value, size_t(limit.maximum) + 1)) <= limit.maximum)
        return std::nullopt;
    // The text over the item cap, refused as the action refuses it.
    const auto tooLarge = std::make_exception_ptr(PelloraIntentError::textTooLong());
    return CallRefusal{PelloraAutomationService::errorName(tooLarge),
                       PelloraAutomationService::errorMessage(tooLarge)};
}

bool AutomationCallDoor::isAction(DBusMessage *call) const
{
    const char *interface = ::dbus_message_get_interface(call);
    return m_methods.contains(::dbus_message_get_member(call)) &&
           (!interface || automationBus::interfaceName == QLatin1String(interface));
}

std::optional<CallRefusal> AutomationCallDoor::refusalOf(DBusMessage *call) const
{
    const char *interface = ::dbus_message_get_interface(call);
    const auto method = m_methods.constFind(::dbus_message_get_member(call));
    const bool ours = interface && automationBus::interfaceName == QLatin1String(interface);
    if (method == m_methods.constEnd() || (interface && !ours)) {
        // Introspection and the like are Qt's to answer, bounded by the connection's limit.
        if (ours)
            return unknownMethod(call);
        return std::nullopt;
    }
    if (method->signature != QByteArrayView(::dbus_message_get_signature(call)))
        return unknownMethod(call);

    // The names and choices first, then the text: the order in which the action checks them.
    DBusMessageIter arguments;
    ::dbus_message_iter_init(call, &arguments);
    std::optional<CallRefusal> textRefusal;
    for (const std::optional<Limit> &limit : method->limits) {
        if (limit) {
            const char *value = nullptr;
            ::dbus_message_iter_get_basic(&arguments, &value);
            if (std::optional<CallRefusal> refusal = refusalOf(*limit, value)) {
                if (limit->unit == Limit::Unit::utf16)
                    return refusal;
                if (!textRefusal)
                    textRefusal = refusal;
            }
        }
        ::dbus_message_iter_next(&arguments);
    }
    return textRefusal;
}

} // namespace pellora
