#pragma once

class QDBusConnection;

namespace pellora {

// Makes a connection that answers callers read every message the bus brings it, however large,
// without pausing.
//
// libdbus stops reading a connection while the messages it has read and not yet released pass
// a limit (63 MiB by default, and another on the file descriptors they carry), and reads on
// once enough of them are released. Qt 6.4 releases a call in the thread that answered it, here
// the main thread, and so the request to read on comes from that thread too: Qt's socket
// notifier refuses to be enabled from a thread other than its own ("Socket notifiers cannot be
// enabled or disabled from another thread"), and the connection reads nothing more for
// minutes. One call of 64 MiB to any method of any object on the connection, even one that does
// not exist, silenced every other caller. Without the limit the pause never comes: each call is
// released as soon as it is answered, and one that is too long is refused before any work.
// Callers on the session bus are the user's own programs, whose messages the bus daemon bounds.
void readWithoutPausing(const QDBusConnection &connection);

} // namespace pellora
