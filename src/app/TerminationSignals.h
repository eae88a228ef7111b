#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace pellora {

// The session ends the program with a signal: SIGTERM at logout or from the service manager,
// SIGHUP when its terminal goes, SIGINT for Ctrl+C. Each is turned into a call on the main
// thread, so the program ends through its normal quit path (keys a paste holds are let go,
// workers finish) instead of dying where it stands. The signal handler only writes the
// signal's number into a pipe (the one thing it may safely do); the main thread reads it.
// One instance at a time: the pipe is process-wide, as signal dispositions are.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(int signalNumber)>;

    explicit TerminationSignals(Handler handler, QObject *parent = nullptr);
    // Gives the three signals their default action back.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the pipe could not be made (the signals then keep their default action).
    bool isInstalled() const { return m_notifier != nullptr; }

private:
    void readSignals();

    Handler m_handler;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace pellora
