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
    // What the signals do once the instance is gone: their default action, or nothing, for a
    // program whose end is under way (a signal then would only cut it short).
    enum class Afterwards { defaultAction, ignored };

    explicit TerminationSignals(Handler handler, Afterwards afterwards = Afterwards::defaultAction,
                                QObject *parent = nullptr);
    // Gives the three signals the action of Afterwards.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the pipe could not be made (the signals then keep their default action).
    bool isInstalled() const { return m_notifier != nullptr; }

private:
    void readSignals();

    Handler m_handler;
    Afterwards m_afterwards;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace pellora
