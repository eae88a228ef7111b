#include "automation/CallerIdentities.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace pellora {

namespace {

const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");

} // namespace

CallerIdentities::CallerIdentities(QDBusConnection connection, QObject *parent)
    : QObject(parent)
    , m_connection(std::move(connection))
{
    // Subscribed before any name is asked about: a name that leaves after the bus has told
    // its user is always heard of.
    m_connection.connect(busService, busPath, busService, QStringLiteral("NameOwnerChanged"), this,
                         SLOT(nameOwnerChanged(QString, QString, QString)));
}

void CallerIdentities::whenKnown(const QString &uniqueName, Answer answer)
{
    if (const auto known = m_known.constFind(uniqueName); known != m_known.constEnd()) {
        answer(*known);
        return;
    }
    QList<Answer> &waiting = m_waiting[uniqueName];
    waiting.append(std::move(answer));
    if (waiting.size() > 1)
        return; // already asked
    QDBusMessage ask = QDBusMessage::createMethodCall(busService, busPath, busService,
                                                      QStringLiteral("GetConnectionUnixUser"));
    ask << uniqueName;
    auto *reply = new QDBusPendingCallWatcher(m_connection.asyncCall(ask), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this, [this, reply, uniqueName] {
        const QDBusPendingReply<uint> uid = *reply;
        reply->deleteLater();
        told(uniqueName, uid.isValid() ? std::optional<uint>(uid.value()) : std::nullopt);
    });
}

void CallerIdentities::told(const QString &uniqueName, std::optional<uint> uid)
{
    // An unanswered name is asked about again by its next call.
    if (uid)
        m_known.insert(uniqueName, *uid);
    for (const Answer &answer : m_waiting.take(uniqueName))
        answer(uid);
}

void CallerIdentities::nameOwnerChanged(const QString &name, const QString &,
                                        const QString &newOwner)
{
    if (newOwner.isEmpty())
        m_known.remove(name);
}

} // namespace pellora
