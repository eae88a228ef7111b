#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

namespace pellora {

// The two switches of the session's accessibility service. Toolkits join the accessibility
// bus when either is on.
struct AccessibilitySwitches {
    // The desktop turned the bus on for every program (IsEnabled).
    bool isEnabled = false;
    // A screen reader runs (ScreenReaderEnabled).
    bool screenReaderEnabled = false;

    bool operator==(const AccessibilitySwitches &) const = default;
};

// Follows the accessibility service (org.a11y.Status of `busService` on the session bus)
// without ever waiting on D-Bus: the switches are asked once without starting the service,
// then kept up to date from its PropertiesChanged signal, and from the service going away or
// coming back. Until the first answer both switches are taken as off. Main thread only.
class AtSpiStatusFollower final : public QObject {
    Q_OBJECT

public:
    explicit AtSpiStatusFollower(QDBusConnection sessionBus,
                                 QString busService = QStringLiteral("org.a11y.Bus"),
                                 QObject *parent = nullptr);

    AccessibilitySwitches switches() const { return m_switches; }
    // Whether the service answered and has not gone away since.
    bool hasService() const { return !m_owner.isEmpty(); }

Q_SIGNALS:
    // The switches, or whether the service is there, changed.
    void statusChanged();

private Q_SLOTS:
    void onPropertiesChanged(const QDBusMessage &message);

private:
    void ask();
    void update(const QString &owner, AccessibilitySwitches switches);

    QDBusConnection m_sessionBus;
    QString m_busService;
    // The unique name of the service that answered: only its signals speak for the switches.
    QString m_owner;
    AccessibilitySwitches m_switches;
    bool m_asking = false;
    bool m_askAgain = false;
};

} // namespace pellora
