#pragma once

#include "platform/accessibility/AccessibilityAnnouncer.h"
#include "platform/accessibility/ToolkitAccessibilityBridge.h"
#include "platform/accessibilitybus/AccessibilityBusSender.h"
#include "platform/accessibilitybus/AtSpiStatusFollower.h"

#include <QDBusConnection>
#include <QObject>

namespace pellora {

// Announcements over AT-SPI, the desktop's accessibility bus. Nothing here waits on D-Bus:
// the screen-reader flag (org.a11y.Status ScreenReaderEnabled of the org.a11y.Bus service on
// the session bus) is followed without starting that service. While a screen reader runs,
// the address of the accessibility bus is asked of org.a11y.Bus (GetAddress) and a connection
// of our own is opened to it, off Qt's shared D-Bus thread and with a deadline (see
// AccessibilityBusSender). An announcement is an AT-SPI "Announcement" object event
// ("object:announcement") sent on that bus: through the toolkit's accessibility bridge when
// it is connected, from the accessible of the focused window or the application root, else
// through our own connection from the application root. Polite for status messages,
// assertive for errors (priority 90 and up). An announcement made before the bus is
// connected is dropped, as one made while no screen reader runs; one that could not go out in
// time drops our connection, and the next announcement opens it again. Main thread only.
class AtSpiAccessibilityAnnouncer final : public QObject, public AccessibilityAnnouncer {
    Q_OBJECT

public:
    static constexpr int assertivePriority = 90;
    static constexpr int politeLevel = 1;    // AT-SPI's polite live level
    static constexpr int assertiveLevel = 2; // AT-SPI's assertive live level

    // Where the announcer finds the accessibility services.
    struct Endpoints {
        QDBusConnection sessionBus = QDBusConnection::sessionBus();
        // The service that tells the screen-reader flag and the accessibility bus address.
        QString busService = QStringLiteral("org.a11y.Bus");
        // The connection of Qt's accessibility bridge; empty: never send through it.
        QString toolkitConnectionName = QString::fromLatin1(toolkitBridgeConnectionName);
    };

    // Starts following the session's screen-reader flag; until the first answer arrives no
    // screen reader is assumed.
    explicit AtSpiAccessibilityAnnouncer(QObject *parent = nullptr);
    explicit AtSpiAccessibilityAnnouncer(Endpoints endpoints, QObject *parent = nullptr);
    ~AtSpiAccessibilityAnnouncer() override;

    // The announcer of the process, made on first use and owned by the application object;
    // null without one. The application makes it at launch so the flag is known early.
    static AtSpiAccessibilityAnnouncer *shared();

    // The last known flag; never asks the bus.
    bool isScreenReaderRunning() override;
    void postAnnouncement(const QString &message, int priority) override;

    // Whether announcements can be sent now: a screen reader runs and the accessibility bus
    // is connected, through the toolkit's bridge or our own connection.
    bool isReadyToAnnounce() const;

    // The object path of the accessible that carries an announcement now: the focused window's
    // top-level accessible when the toolkit's bridge has one, else the application root.
    static QString announcementElementPath();

Q_SIGNALS:
    void screenReaderRunningChanged(bool running);
    // Our own connection to the accessibility bus is ready.
    void accessibilityBusConnected();

private:
    void setScreenReaderRunning(bool running);
    void connectAccessibilityBus();
    void onAccessibilityBusAddress(const QString &address);
    void onOwnConnectionOpened(bool connected);

    bool throughToolkitBridge() const;

    Endpoints m_endpoints;
    AtSpiStatusFollower m_status;
    bool m_screenReaderRunning = false;
    bool m_connecting = false;
    AccessibilityBusSender m_ownConnection;
};

} // namespace pellora
