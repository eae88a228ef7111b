#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QDBusConnection;
struct DBusMessage;

namespace pellora {

// The answer a door gives in place of letting a call in: a D-Bus error.
struct CallRefusal {
    QString errorName;
    QString message;
};

// Looks at one method call before anything is made of it and refuses it, or lets it in
// (nullopt), to be measured against the read limit still. Runs on the connection's own
// thread, with the call as libdbus holds it: reading its arguments there copies nothing.
using CallDoor = std::function<std::optional<CallRefusal>(DBusMessage *call)>;

// Makes a connection that answers callers read and dispatch its messages on the thread that
// owns it, turning away at the door the calls that no method accepts.
//
// Qt converts every message it dispatches (a string into UTF-16, twice its size) before any
// code of ours sees it, and hands calls on to the main thread. So the connection is read here
// instead: each call, still as libdbus read it, is shown to the door registered for its object
// path and measured against the read limit; a refused call is answered
// with the door's error and released on this thread, and only the calls let in reach Qt.
//
// libdbus stops reading while the messages it has read and not yet released reach the read
// limit, and reads on when enough are released: a refused call is released at once, a call let
// in once Qt is done with it, which may be on the main thread. The request to read on is always
// carried out on this connection's thread, so the pause ends whichever thread released the
// message (Qt's own reader would refuse a request from another thread, and stay paused).
class ServingConnection {
public:
    // Takes over the reading of connection (once; later calls only set the limit). readLimit:
    // the bytes of read and unreleased messages at which reading pauses, also the largest call
    // let in. False when the connection is down or not a bus's.
    static bool serve(const QDBusConnection &connection, long readLimit);
    // The door for calls to objectPath, replacing any earlier one; an empty door removes it.
    // The connection must be served.
    static void setDoor(const QDBusConnection &connection, const QString &objectPath,
                        CallDoor door);
};

} // namespace pellora
