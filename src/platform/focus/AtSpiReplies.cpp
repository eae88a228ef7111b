#include "platform/focus/AtSpiReplies.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>

namespace pellora::atspi {

namespace {

AccessibleRef readReference(const QDBusArgument &argument)
{
    AccessibleRef element;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> element.service >> path;
    argument.endStructure();
    element.path = path.path();
    return element;
}

} // namespace

std::vector<AccessibleRef> referencesFromReply(const QVariant &value)
{
    std::vector<AccessibleRef> result;
    if (!value.canConvert<QDBusArgument>())
        return result;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(so)"))
        return result;
    argument.beginArray();
    while (!argument.atEnd())
        result.push_back(readReference(argument));
    argument.endArray();
    return result;
}

std::optional<AccessibleRef> referenceFromReply(const QVariant &value)
{
    const QVariant inner = value.userType() == qMetaTypeId<QDBusVariant>()
                               ? value.value<QDBusVariant>().variant()
                               : value;
    if (!inner.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = inner.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(so)"))
        return std::nullopt;
    return readReference(argument);
}

std::optional<quint64> statesFromReply(const QVariant &value)
{
    const QList<uint> words = value.canConvert<QDBusArgument>()
                                  ? qdbus_cast<QList<uint>>(value.value<QDBusArgument>())
                                  : value.value<QList<uint>>();
    if (words.isEmpty())
        return std::nullopt;
    const quint64 high = words.size() > 1 ? quint64(words.at(1)) << 32 : 0;
    return high | words.at(0);
}

} // namespace pellora::atspi
