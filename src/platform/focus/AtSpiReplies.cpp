#include "platform/focus/AtSpiReplies.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QList>

namespace pellora::atspi {

std::vector<AccessibleRef> referencesFromReply(const QVariant &value)
{
    std::vector<AccessibleRef> result;
    if (!value.canConvert<QDBusArgument>())
        return result;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(so)"))
        return result;
    argument.beginArray();
    while (!argument.atEnd()) {
        AccessibleRef child;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> child.service >> path;
        argument.endStructure();
        child.path = path.path();
        result.push_back(std::move(child));
    }
    argument.endArray();
    return result;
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
