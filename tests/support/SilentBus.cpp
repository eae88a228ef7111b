#include "support/SilentBus.h"

#include <QFile>

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pellora::test {

SilentBus::SilentBus()
{
    m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_folder.filePath(QStringLiteral("bus")));
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    m_listening = m_socket >= 0 &&
                  ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                  ::listen(m_socket, 16) == 0;
    m_address = QStringLiteral("unix:path=") + QString::fromLocal8Bit(path);
}

SilentBus::~SilentBus()
{
    ::close(m_socket);
}

bool SilentBus::hasCaller() const
{
    // A connection waiting to be accepted makes the listening socket readable.
    pollfd listening{m_socket, POLLIN, 0};
    return ::poll(&listening, 1, 0) > 0 && (listening.revents & POLLIN);
}

} // namespace pellora::test
