#pragma once

namespace pellora {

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
// What is left is the start's moment between the look and the bridge's registration, which it
// makes in the event loop's first turn: a bus that stops answering right then holds the main
// thread until Qt's own limit (25 s) ends the bridge's wait. Cutting the bridge's connection
// short then is not safe (Qt hands libdbus a call that was never sent, and libdbus ends the
// process), nor is running the event loop before the program is built, to register earlier.
//
// Call on the main thread once the toolkit's application object exists, before anything else
// touches accessibility; the calls that come in meanwhile stay held until the program is ready.
// True when the bridge was let join the bus.
bool makeToolkitAccessibilityBridge(int deadlineMilliseconds);

// The name of the bridge's connection among the process's D-Bus connections.
inline constexpr const char *toolkitBridgeConnectionName = "a11y";

// The address the bridge is given to keep it off: one it fails to open at once.
inline constexpr const char *noAccessibilityBusAddress = "unix:path=/dev/null";

} // namespace pellora
