#include "support/PlantedItems.h"

#include <QFile>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellora::test {

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool writeAnotherUsersFile(const QString &path, const QByteArray &bytes)
{
    if (::geteuid() != 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return ::chmod(native(path).constData(), 0644) == 0 &&
           ::lchown(native(path).constData(), anotherUserID, anotherUserID) == 0;
}

} // namespace

bool plant(PlantedItem item, const QString &path, const QByteArray &bytes,
           const QString &targetFolder)
{
    if ((item == PlantedItem::linkToAnotherUsersFile || item == PlantedItem::anotherUsersFile) &&
        ::geteuid() != 0)
        return false;
    const QByteArray name = native(path);
    struct stat status;
    if (::lstat(name.constData(), &status) == 0 && ::unlink(name.constData()) != 0)
        return false;
    switch (item) {
    case PlantedItem::fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case PlantedItem::deviceLink:
        return ::symlink("/dev/zero", name.constData()) == 0;
    case PlantedItem::linkToAnotherUsersFile: {
        const QString target = targetFolder + QStringLiteral("/planted-") +
                               path.mid(path.lastIndexOf(u'/') + 1);
        return writeAnotherUsersFile(target, bytes) &&
               ::symlink(native(target).constData(), name.constData()) == 0;
    }
    case PlantedItem::anotherUsersFile:
        return writeAnotherUsersFile(path, bytes);
    }
    return false;
}

const char *nameOf(PlantedItem item)
{
    switch (item) {
    case PlantedItem::fifo:
        return "a FIFO";
    case PlantedItem::deviceLink:
        return "a link to /dev/zero";
    case PlantedItem::linkToAnotherUsersFile:
        return "a link to another user's file";
    case PlantedItem::anotherUsersFile:
        return "another user's file";
    }
    return "";
}

FifoWaitWatch::FifoWaitWatch(QString fifoPath)
    : m_path(std::move(fifoPath))
{
    m_thread = std::thread([this] {
        using namespace std::chrono;
        const auto grace = steady_clock::now() + seconds(5);
        while (!m_returned) {
            std::this_thread::sleep_for(milliseconds(20));
            if (steady_clock::now() < grace)
                continue;
            m_heldUp = true;
            // Both ends at once, without waiting: whoever waits for the other end goes on.
            const int both = ::open(native(m_path).constData(), O_RDWR | O_NONBLOCK);
            if (both >= 0)
                ::close(both);
        }
    });
}

FifoWaitWatch::~FifoWaitWatch()
{
    heldUp();
}

bool FifoWaitWatch::heldUp()
{
    m_returned = true;
    if (m_thread.joinable())
        m_thread.join();
    return m_heldUp;
}

} // namespace pellora::test
