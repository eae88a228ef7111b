#pragma once

#include <QDBusArgument>
#include <QMetaType>
#include <QString>

namespace pellora {

// Where the automation service answers on the session bus: the running application serves
// there and the command-line client calls there.
namespace automationBus {
inline const QString serviceName = QStringLiteral("qen.pellora");
inline const QString objectPath = QStringLiteral("/qen/pellora/Automation");
inline const QString interfaceName = QStringLiteral("qen.pellora.Automation");
} // namespace automationBus

// An item entity as it travels over the bus: (id, kind, copiedAt, isPinned, title, subtitle),
// D-Bus signature "(sssbss)". The identifier is written upper-case, the date in ISO 8601 (UTC,
// milliseconds).
struct AutomationEntityRecord {
    QString id;
    QString kind;
    QString copiedAt;
    bool isPinned = false;
    QString title;
    QString subtitle;

    friend bool operator==(const AutomationEntityRecord &,
                           const AutomationEntityRecord &) = default;
};

QDBusArgument &operator<<(QDBusArgument &argument, const AutomationEntityRecord &record);
const QDBusArgument &operator>>(const QDBusArgument &argument, AutomationEntityRecord &record);

// Registers the record types with Qt's D-Bus marshalling: the service before it serves, the
// client before it calls.
void registerAutomationBusTypes();

} // namespace pellora

Q_DECLARE_METATYPE(pellora::AutomationEntityRecord)
