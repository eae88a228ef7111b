#pragma once

#include "platform/accessibilitybus/AccessibilityBus.h"
#include "platform/accessibilitybus/AtSpiStatusFollower.h"

#include <QDBusConnection>
#include <QString>

namespace pellora {

// The accessibility bus as the session's accessibility service tells it: on while either of
// its switches is on, as toolkits decide; off while both are off or while no service runs;
// not installed when no service runs and the session bus has none it could start. Nothing
// here waits on D-Bus: the state follows the service's signals. Main thread only.
class AtSpiAccessibilityBus final : public AccessibilityBus {
    Q_OBJECT

public:
    explicit AtSpiAccessibilityBus(QObject *parent = nullptr);
    AtSpiAccessibilityBus(QDBusConnection sessionBus, const QString &busService,
                          QObject *parent = nullptr);

    AccessibilityBusState state() const override { return m_state; }

private:
    void askWhetherStartable();
    void refresh();

    QDBusConnection m_sessionBus;
    QString m_busService;
    AtSpiStatusFollower m_follower;
    // Whether the session bus could start the service; taken as yes until it says otherwise.
    bool m_startable = true;
    AccessibilityBusState m_state = AccessibilityBusState::off;
};

} // namespace pellora
