#include "support/PrivateSession.h"

#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QCoreApplication>
#include <QFile>
#include <csignal>

namespace pellora::test {

PrivateSession::PrivateSession(Parts parts, const QString &busListenAddress)
{
    m_valid = (parts == Parts::bus || startServer()) &&
              (parts == Parts::server || startBus(busListenAddress));
}

PrivateSession::~PrivateSession()
{
    stopProcess(m_bus);
    stopProcess(m_server);
}

bool PrivateSession::startServer()
{
    // A number no other server of this machine uses, whose socket appears once it listens.
    int number = 60 + int(QCoreApplication::applicationPid() % 200);
    while (QFile::exists(u"/tmp/.X11-unix/X%1"_qs.arg(number)) ||
           QFile::exists(u"/tmp/.X%1-lock"_qs.arg(number)))
        ++number;
    m_display = u":%1"_qs.arg(number);
    m_server.start(u"Xvfb"_qs, {m_display, u"-nolisten"_qs, u"tcp"_qs, u"-screen"_qs, u"0"_qs,
                                u"1024x768x24"_qs});
    if (!m_server.waitForStarted(10000))
        return false;
    m_serverId = m_server.processId();
    return processEventsUntil([&] { return QFile::exists(u"/tmp/.X11-unix/X%1"_qs.arg(number)); },
                              20);
}

bool PrivateSession::startBus(const QString &listenAddress)
{
    QStringList arguments{u"--session"_qs, u"--nofork"_qs, u"--print-address=1"_qs};
    if (!listenAddress.isEmpty())
        arguments << u"--address="_qs + listenAddress;
    m_bus.start(u"dbus-daemon"_qs, arguments);
    if (!m_bus.waitForStarted(10000))
        return false;
    m_busId = m_bus.processId();
    if (!processEventsUntil([&] { return m_bus.canReadLine(); }, 20))
        return false;
    m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
    return !m_busAddress.isEmpty();
}

bool PrivateSession::endServer()
{
    m_server.terminate();
    return m_server.waitForFinished(20000);
}

void PrivateSession::signalServer(int signalNumber) const
{
    if (m_serverId > 0)
        ::kill(pid_t(m_serverId), signalNumber);
}

void PrivateSession::signalBus(int signalNumber) const
{
    if (m_busId > 0)
        ::kill(pid_t(m_busId), signalNumber);
}

} // namespace pellora::test
