#pragma once

#include <QByteArray>

#include <memory>

namespace pellora {

struct AccessibilityBusLook;

// Keeps the toolkit's accessibility bridge off an accessibility bus that does not answer.
// Qt's bridge is made the first time anything asks whether accessibility is active (the tray
// icon's showing, say), and then connects to the accessibility bus on Qt's one shared D-Bus
// thread while its caller, the main thread, waits: a bus daemon that accepts the socket and
// never answers holds up every D-Bus connection of the process (the session bus's, its
// service, the tray's) and the program's end, for as long as it stays silent.
//
// So the bus is looked at first over connections of our own, each wait ending by a deadline,
// on a thread of its own begun before the toolkit starts. Right after the toolkit starts the
// bridge is made on purpose: as it is when the accessibility bus answered in time, or when no
// accessibility service runs (it then joins only a bus that the service starts later); pointed
// at no bus when the bus or its service did not answer. It is pointed through
// AT_SPI_BUS_ADDRESS, which the bridge reads when it is made, before anything else, and then
// follows nothing more; the variable is set back at once, so programs started later do not
// inherit it. A bridge left off stays off for the run: the program's own windows are not on
// the accessibility bus, and announcements go out over the announcer's own connection.
class ToolkitAccessibilityGate {
public:
    // Begins the look; everything it waits for ends by the deadline.
    explicit ToolkitAccessibilityGate(int deadlineMilliseconds);
    ~ToolkitAccessibilityGate();
    ToolkitAccessibilityGate(const ToolkitAccessibilityGate &) = delete;
    ToolkitAccessibilityGate &operator=(const ToolkitAccessibilityGate &) = delete;

    // Once the toolkit's application object exists, on the main thread: waits for the look, at
    // most until its deadline, and makes the bridge. True when it was let join the bus.
    bool makeBridge();

    // The address the bridge is given to keep it off: one it fails to open at once.
    static constexpr const char *noBusAddress = "unix:path=/dev/null";

private:
    std::shared_ptr<AccessibilityBusLook> m_look;
};

} // namespace pellora
