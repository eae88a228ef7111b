#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace pellora {

// The end of the program is one state, taken once. A quit, a termination signal (SIGTERM at
// logout or from the service manager, SIGHUP when the terminal goes, SIGINT for Ctrl+C), the
// loss of the X server on any connection and the loss of the session bus all lead to it:
// whichever comes first starts it, the history is tidied once (every change is on disk before
// it is shown, so there is nothing left to save), and the process then ends at once with
// status 0. No destructor runs after that: nothing closes an X connection on a dying display,
// and no static object is destroyed under a thread that still uses it. A start that ends
// before there is anything to tidy (a command answered, an argument refused, another copy
// found) ends the same way, with its own status.
//
// Only the main thread ends the program (the history is the main thread's alone). Signal
// handlers, other threads and the main thread's own connections ask for the end (request());
// the main thread takes it where its event loop has returned (end()), or on the spot when the
// toolkit is about to end the process under it (endNow()). A deadline bounds the whole end,
// from its first request: a tidying stuck on the disk, or a main thread that never comes back
// to its event loop, ends the process with a word on what is left (a history tidied at the
// next start) instead of keeping the history folder taken, and the logout waiting, for ever.
class ProgramEnding {
public:
    // From the first request to the end of the process. Longer than the longest the main thread
    // can be held up before it sees the request (a clipboard transfer from a slow program: 15 s
    // and the margins of the requests around it, 26 s in all) and a fold of a large history on
    // a slow disk; shorter than the 90 s a service manager gives a program before SIGKILL,
    // which would end it without a word. Passed, the process ends with status 1.
    static constexpr int deadlineSeconds = 45;

    // Called on the first line of main, before any other thread exists: SIGTERM, SIGHUP and
    // SIGINT ask for the end from here on (one that the `pellora` command held pending since
    // it started, too), and the X server that the toolkit loses ends the program through
    // endNow(). A SIGHUP that the starter ignored (nohup) stays ignored.
    static void catchTerminationSignals();
    // For a launch without an interface (a command that answers and ends): the signals have
    // their default action again (an ignored SIGHUP stays ignored), and one caught meanwhile is
    // raised again.
    static void giveSignalsBack();

    // Asks the main thread to end the program. Safe in a signal handler and on any thread;
    // the first ask starts the deadline, later ones change nothing.
    static void request();
    static bool isRequested();
    // One of the program's X connections has lost its server. On the main thread, which
    // would go on into the broken connection's next request (Xlib crashes there), the end
    // comes at once, as endNow(); another thread asks for it and returns to its connection.
    static void serverLost();

    // The history's tidying at the end (its journal folded into the manifest, so that the next
    // start reads one file); set by the main thread once the history is open (none: nothing
    // to tidy).
    static void setTidying(std::function<void()> tidying);

    // Main thread, once its event loop has returned: farewell (what a quit does for a desktop
    // that stays: keys the program holds let go), then the tidying, then the process ends
    // with status 0.
    [[noreturn]] static void end(const std::function<void()> &farewell);
    // Main thread, from inside the toolkit, which ends the process itself once this returns:
    // the tidying at once, then the process ends with status 0. Another thread waits here
    // for the end.
    [[noreturn]] static void endNow();
    // Main thread, for a start that ends before it has a history to tidy or an interface to
    // take down (a command answered, an argument refused, another copy found): the process
    // ends at once with the status, what it printed flushed.
    [[noreturn]] static void endStart(int status);
};

// The main thread's side of the requests, made once the application object exists: the event
// loop is left as soon as the end is requested (a request made before it ran, too), a lost
// session bus requests it, and so does a lost X connection of the toolkit's own Xlib display.
class ProgramEndRequests final : public QObject {
    Q_OBJECT

public:
    explicit ProgramEndRequests(QObject *parent = nullptr);

private Q_SLOTS:
    void sessionBusLost();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace pellora
