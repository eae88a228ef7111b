#include "support/BusDaemon.h"

#include "support/Processes.h"

#include <QFile>

#include <signal.h>

namespace pellora::test {

BusDaemon::BusDaemon()
{
    const QString configuration = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(configuration);
    if (!m_folder.isValid() || !file.open(QIODevice::WriteOnly))
        return;
    file.write(("<busconfig><type>session</type><listen>unix:dir=" +
                QFile::encodeName(m_folder.path()) +
                "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                "<allow own=\"*\"/></policy></busconfig>\n"));
    file.close();
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                    QStringLiteral("--config-file=") + configuration});
    // The address is the first line the daemon writes, once it listens.
    while (m_daemon.waitForReadyRead(10'000) && !m_daemon.canReadLine()) {
    }
    if (m_daemon.canReadLine())
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

BusDaemon::~BusDaemon()
{
    stopProcess(m_daemon);
}

StoppedProcess::StoppedProcess(qint64 process)
    : m_process(process)
    , m_stopped(process > 0 && ::kill(pid_t(process), SIGSTOP) == 0)
{
}

StoppedProcess::~StoppedProcess()
{
    if (m_stopped)
        ::kill(pid_t(m_process), SIGCONT);
}

} // namespace pellora::test
