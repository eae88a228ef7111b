#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace pellora {

// The user each caller on the bus runs as, learnt without waiting: the bus is asked once per
// unique name, in the background, and the answer is kept until that name leaves the bus. Used
// on the main thread, with a connection of its own (the answers do not queue behind calls).
class CallerIdentities final : public QObject {
    Q_OBJECT

public:
    // The caller's user id, or none when the bus could not tell (the caller has gone).
    using Answer = std::function<void(std::optional<uint> uid)>;

    explicit CallerIdentities(QDBusConnection connection, QObject *parent = nullptr);

    // Answers at once when the name's user is known, otherwise once the bus has told.
    void whenKnown(const QString &uniqueName, Answer answer);

private Q_SLOTS:
    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);

private:
    void told(const QString &uniqueName, std::optional<uint> uid);

    QDBusConnection m_connection;
    QHash<QString, uint> m_known;
    QHash<QString, QList<Answer>> m_waiting;
};

} // namespace pellora
