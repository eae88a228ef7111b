#pragma once

#include "automation/client/AutomationAddress.h"
#include "viewmodel/IntentTextLimit.h"

#include <QDBusArgument>
#include <QMetaType>
#include <QString>

namespace pellora {

// Where the automation service answers on the session bus: the running application serves
// there and the command-line client calls there.
namespace automationBus {
inline const QString serviceName = QString::fromLatin1(automationAddress::serviceName);
inline const QString objectPath = QString::fromLatin1(automationAddress::objectPath);
inline const QString interfaceName = QString::fromLatin1(automationAddress::interfaceName);

// The longest arguments served, in UTF-16 code units; the text of a new item is bounded by
// maximumIntentTextBytes (UTF-8) instead. A longer one is refused before any other work.
inline constexpr qsizetype maximumChoiceLength = 64;
inline constexpr qsizetype maximumQueryLength = 4096;
inline constexpr qsizetype maximumNameLength = 4096;

// The largest call any method accepts, in bytes as the bus carries it: a new item with the
// longest text (maximumIntentTextBytes of UTF-8) and a title, folder and keyword of the longest
// length (3 bytes at most for each UTF-16 unit), with 64 KiB to spare for the header (paths and
// names of at most 255 bytes each) and the arguments' framing. 25 MiB and 100 KiB: the program's
// connection reads no more than this ahead of what it has dispatched, and a call to an object
// without a door of its own may be no larger.
inline constexpr long largestCallBytes =
    long(maximumIntentTextBytes) + 3 * 3 * long(maximumNameLength) + 64 * 1024;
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
