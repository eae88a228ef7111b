#pragma once

#include <QObject>

namespace pellora {

// Whether the desktop's accessibility bus (AT-SPI) is on. Programs show their text fields
// there only while it is on, and only when they were started while it was: snippet keywords
// are expanded in no other field.
enum class AccessibilityBusState {
    on,
    off,
    // No accessibility service runs and none can be started: at-spi2-core is not installed.
    notInstalled,
};

// The session's accessibility bus, followed while the program runs. Main thread only.
class AccessibilityBus : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The last known state; never waits for the desktop.
    virtual AccessibilityBusState state() const = 0;

Q_SIGNALS:
    void stateChanged(AccessibilityBusState state);
};

} // namespace pellora
