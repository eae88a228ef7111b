#include "automation/bus/AutomationBus.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>

namespace pellora {

QDBusArgument &operator<<(QDBusArgument &argument, const AutomationEntityRecord &record)
{
    argument.beginStructure();
    argument << record.id << record.kind << record.copiedAt << record.isPinned << record.title
             << record.subtitle;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, AutomationEntityRecord &record)
{
    argument.beginStructure();
    argument >> record.id >> record.kind >> record.copiedAt >> record.isPinned >> record.title >>
        record.subtitle;
    argument.endStructure();
    return argument;
}

void registerAutomationBusTypes()
{
    // Qt 6.4 may look these up on its bus thread before they are registered (QTBUG-108822),
    // which shows up as warnings about invalid types.
    qRegisterMetaType<QDBusObjectPath>();
    qRegisterMetaType<QDBusSignature>();
    qRegisterMetaType<QDBusVariant>();
    qDBusRegisterMetaType<AutomationEntityRecord>();
    qDBusRegisterMetaType<QList<AutomationEntityRecord>>();
}

} // namespace pellora
