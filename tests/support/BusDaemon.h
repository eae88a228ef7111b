#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

namespace pellora::test {

// A throw-away bus daemon of the session's kind, listening in a folder of its own, where every
// connection may send to anyone and own any name. Ended with the object.
class BusDaemon {
public:
    BusDaemon();
    ~BusDaemon();
    BusDaemon(const BusDaemon &) = delete;
    BusDaemon &operator=(const BusDaemon &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString &address() const { return m_address; }
    qint64 processId() const { return m_daemon.processId(); }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

// Stops a process with SIGSTOP for the object's life (a daemon that hangs), and lets it go on.
class StoppedProcess {
public:
    explicit StoppedProcess(qint64 process);
    ~StoppedProcess();
    StoppedProcess(const StoppedProcess &) = delete;
    StoppedProcess &operator=(const StoppedProcess &) = delete;

    bool isStopped() const { return m_stopped; }

private:
    qint64 m_process;
    bool m_stopped;
};

} // namespace pellora::test
