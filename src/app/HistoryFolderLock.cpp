#include "app/HistoryFolderLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellora {

namespace {

bool makeFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::stat(native.constData(), &status) == 0)
        return S_ISDIR(status.st_mode);
    const QString parent = QFileInfo(path).path();
    if (parent != path && !makeFolder(parent))
        return false;
    if (::mkdir(native.constData(), 0700) != 0)
        return errno == EEXIST && ::stat(native.constData(), &status) == 0 &&
               S_ISDIR(status.st_mode);
    // Made by us: 0700 whatever the umask.
    return ::chmod(native.constData(), 0700) == 0 || errno == EPERM;
}

} // namespace

HistoryFolderLock::HistoryFolderLock(QString folder)
    : m_folder(QDir::cleanPath(std::move(folder)))
{
}

HistoryFolderLock::~HistoryFolderLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

HistoryFolderLock::Outcome HistoryFolderLock::acquire()
{
    if (m_descriptor >= 0)
        return Outcome::acquired;
    if (m_folder.isEmpty() || !makeFolder(m_folder))
        return Outcome::unavailable;
    const int descriptor =
        ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return Outcome::unavailable;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(descriptor);
        return error == EWOULDBLOCK ? Outcome::heldElsewhere : Outcome::unavailable;
    }
    m_descriptor = descriptor;
    return Outcome::acquired;
}

} // namespace pellora
