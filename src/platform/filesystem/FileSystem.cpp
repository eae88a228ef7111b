#include "platform/filesystem/FileSystem.h"

#include <QDir>
#include <cerrno>
#include <cstring>

namespace pellora {

namespace {

QString displayName(const QString &path)
{
    const QString cleaned = QDir::cleanPath(path);
    const qsizetype slash = cleaned.lastIndexOf(u'/');
    const QString name = slash < 0 ? cleaned : cleaned.mid(slash + 1);
    return name.isEmpty() ? cleaned : name;
}

QString quoted(const QString &path)
{
    return QStringLiteral("“%1”").arg(displayName(path));
}

QString systemReason(int errorNumber)
{
    char buffer[256];
    // The GNU strerror_r returns its text, which need not be in buffer.
    return QString::fromLocal8Bit(strerror_r(errorNumber, buffer, sizeof buffer));
}

} // namespace

FileSystemError::FileSystemError(FileOperation operation, QString path, int errorNumber,
                                 QString destination, QString reason)
    : m_operation(operation)
    , m_path(std::move(path))
    , m_errorNumber(errorNumber)
    , m_destination(std::move(destination))
    , m_reason(std::move(reason))
{
}

QString FileSystemError::reason() const
{
    return m_reason.isEmpty() ? systemReason(m_errorNumber) : m_reason;
}

QString FileSystemError::errorDescription() const
{
    // %1 is the item's name; %2 the destination's, for a move.
    QString failure;
    switch (m_operation) {
    case FileOperation::read:
        failure = QStringLiteral("The file %1 couldn’t be read");
        break;
    case FileOperation::write:
        failure = QStringLiteral("The file %1 couldn’t be saved");
        break;
    case FileOperation::createFolder:
        failure = QStringLiteral("The folder %1 couldn’t be created");
        break;
    case FileOperation::move:
        failure = QStringLiteral("%1 couldn’t be moved to %2");
        break;
    case FileOperation::remove:
        failure = QStringLiteral("%1 couldn’t be removed");
        break;
    case FileOperation::list:
        failure = QStringLiteral("The folder %1 couldn’t be listed");
        break;
    case FileOperation::readAttributes:
        failure = QStringLiteral("The attributes of %1 couldn’t be read");
        break;
    case FileOperation::setPermissions:
        failure = QStringLiteral("The permissions of %1 couldn’t be changed");
        break;
    case FileOperation::syncFolder:
        failure = QStringLiteral("The folder %1 couldn’t be written to disk");
        break;
    }
    // One pass, so a "%2" inside a file name is never substituted.
    failure = m_operation == FileOperation::move
                  ? failure.arg(quoted(m_path), quoted(m_destination))
                  : failure.arg(quoted(m_path));
    return failure + QStringLiteral(": ") + reason() + u'.';
}

bool operator==(const FileSystemError &left, const FileSystemError &right)
{
    return left.m_operation == right.m_operation && left.m_path == right.m_path &&
           left.m_errorNumber == right.m_errorNumber && left.m_destination == right.m_destination &&
           left.m_reason == right.m_reason;
}

QString atomicWriteTemporaryPrefix(const QString &targetName)
{
    return u'.' + targetName + QStringLiteral(".tmp-");
}

namespace {

// The characters that make each temporary file's name its own.
constexpr qsizetype atomicWriteRandomPart = 6;

} // namespace

bool isAtomicWriteLeftover(const QString &entryName, const QString &targetName)
{
    const QString prefix = atomicWriteTemporaryPrefix(targetName);
    return entryName.size() == prefix.size() + atomicWriteRandomPart &&
           entryName.startsWith(prefix);
}

std::optional<QString> atomicWriteTargetOf(const QString &entryName)
{
    // The prefix of an empty name is what the name adds around the target's.
    const qsizetype targetSize =
        entryName.size() - atomicWriteTemporaryPrefix(QString()).size() - atomicWriteRandomPart;
    if (targetSize <= 0)
        return std::nullopt;
    QString target = entryName.mid(1, targetSize);
    if (!isAtomicWriteLeftover(entryName, target))
        return std::nullopt;
    return target;
}

bool isPathInsideFolder(const QString &path, const QString &root)
{
    if (!QDir::isAbsolutePath(path) || !QDir::isAbsolutePath(root))
        return false;
    if (path.contains(QChar::Null) || root.contains(QChar::Null))
        return false;
    const QString cleanedPath = QDir::cleanPath(path);
    QString rootPrefix = QDir::cleanPath(root);
    if (!rootPrefix.endsWith(u'/'))
        rootPrefix += u'/';
    // cleanPath keeps a ".." it cannot resolve ("/.."); such a path is never inside.
    if (cleanedPath.split(u'/').contains(QStringLiteral("..")))
        return false;
    return cleanedPath.startsWith(rootPrefix);
}

std::optional<QString> resolvedPathInsideFolder(const QString &root, const QString &relativePath)
{
    if (relativePath.startsWith(u'/') || relativePath.contains(QChar::Null))
        return std::nullopt;
    const QString resolved = QDir::cleanPath(root + u'/' + relativePath);
    if (!isPathInsideFolder(resolved, root))
        return std::nullopt;
    return resolved;
}

void FileSystem::appendToFile(const QString &path, const QByteArray &bytes, unsigned permissions)
{
    writeFileAtomically(path, exists(path) ? readFile(path) + bytes : bytes, permissions);
}

void FileSystem::writeNewFiles(const QString &folder, const QList<NewFile> &files,
                               unsigned permissions)
{
    for (const NewFile &file : files) {
        const QString path = folder + u'/' + file.name;
        if (exists(path))
            throw FileSystemError(FileOperation::write, path, EEXIST);
        writeFileAtomically(path, file.bytes, permissions);
    }
}

} // namespace pellora
