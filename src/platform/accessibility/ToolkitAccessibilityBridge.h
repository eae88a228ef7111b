#pragma once

#include "platform/accessibilitybus/AccessibilityBusRelay.h"

#include <memory>

namespace pellora {

// The toolkit's accessibility bridge as it was made.
struct ToolkitAccessibilityBridge {
    // Whether the bridge was let join the bus.
    bool joinedBus = false;
    // What the bridge reaches the bus through; none when it reaches no bus, or reaches it
    // directly (a bus that is not on a Unix socket, or that the service starts later).
    std::unique_ptr<AccessibilityBusRelay> relay;
};

// Makes the toolkit's accessibility bridge, keeping it off an accessibility bus that does not
// answer. Qt's bridge is made the first time anything asks whether accessibility is active (the
// tray icon's showing, say); it then connects to the accessibility bus on Qt's one shared D-Bus
// thread while the main thread waits, and registers with the bus's registry, waiting again: a
// bus daemon that accepts the socket and never answers holds up every D-Bus connection of the
// process (the session bus's, its service, the tray's) and the program's end, for as long as it
// stays silent. Once connected and registered, the bridge only sends, and waits no more.
//
// So the bus is looked at first over connections of our own whose every wait ends by the
// deadline, and the bridge is made at once after: as it is when the accessibility bus answered
// in time, or when no accessibility service runs (it then joins only a bus that the service
// starts later); pointed at no bus when the bus or its service did not answer. It is pointed
// through AT_SPI_BUS_ADDRESS, which the bridge reads when it is made, before anything else, and
// then follows nothing more; the variable is set back at once, so programs started later do not
// inherit it. A bridge left off stays off for the run: the program's own windows are not on the
// accessibility bus, and announcements go out over the announcer's own connection.
//
// What the look cannot see is a bus, or its registry, that stops answering right after it: the
// bridge's own waits (its registration with the bus, then its calls to the registry, which it
// makes in the event loop's first turn) would then hold the main thread until libdbus's limit
// (25 s). Cutting the bridge's connection short from another thread is not safe (Qt hands
// libdbus a call that was never sent, and libdbus ends the process), nor is running the event
// loop before the program is built, to register earlier. So a bus that answered is reached
// through a relay of our own (AccessibilityBusRelay), which answers in the bus's place, at
// once, once the bus has left a call unanswered or stopped reading for 1.5 s, and then ends the
// bridge's connection as soon as that is safe; the bridge then stays off for the run as above.
// The bridge is not pointed at the relay (pointed at a bus, Qt's bridge connects to it but
// never registers): its connection is opened first, through the relay, under the name the
// bridge gives its own, and the bridge takes the connection it finds open under that name as
// its own, whatever address it reaches the bus by. It joins the bus as before: once the
// desktop has switched accessibility on, or at once where the bus's address is on the X root
// window.
//
// Call on the main thread once the toolkit's application object exists, before anything else
// touches accessibility; the calls that come in meanwhile stay held until the program is ready.
// Keep what it gives for as long as the program runs: the relay serves the bridge until then.
ToolkitAccessibilityBridge makeToolkitAccessibilityBridge(int deadlineMilliseconds);

// The name of the bridge's connection among the process's D-Bus connections.
inline constexpr const char *toolkitBridgeConnectionName = "a11y";

// The address the bridge is given to keep it off: one it fails to open at once.
inline constexpr const char *noAccessibilityBusAddress = "unix:path=/dev/null";

} // namespace pellora
