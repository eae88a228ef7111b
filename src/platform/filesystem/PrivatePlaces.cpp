#include "platform/filesystem/PrivatePlaces.h"

#include "platform/filesystem/FileSystem.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace pellora {

namespace {

// Any permission for the group or for everyone else.
constexpr unsigned accessForOthers = 077;

std::optional<QString> accountName(unsigned userID)
{
    long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(bufferSize > 0 ? bufferSize : 16384));
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(uid_t(userID), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        !found || !found->pw_name)
        return std::nullopt;
    return QString::fromLocal8Bit(found->pw_name);
}

} // namespace

QString ItemOfAnotherUser::ownerName() const
{
    const QString id = QStringLiteral("user ID %1").arg(ownerID);
    const std::optional<QString> name = accountName(ownerID);
    return name ? QStringLiteral("%1 (%2)").arg(*name, id) : id;
}

PrivatePlaces::PrivatePlaces(FileSystem &fileSystem, std::optional<unsigned> userID)
    : m_fileSystem(fileSystem)
    , m_userID(userID.value_or(unsigned(::geteuid())))
{
}

std::optional<ItemOfAnotherUser> PrivatePlaces::firstOfAnotherUser(const QStringList &paths) const
{
    for (const QString &path : paths) {
        if (!m_fileSystem.exists(path))
            continue;
        // The item, and what it leads to when it is a link: the user's own link to another
        // user's file or folder leads to that user's, which is what would be read or written.
        for (const std::optional<unsigned> owner :
             {std::optional(m_fileSystem.owner(path)), m_fileSystem.ownerOfTarget(path)}) {
            if (owner && *owner != m_userID)
                return ItemOfAnotherUser{path, *owner};
        }
    }
    return std::nullopt;
}

QStringList PrivatePlaces::makePrivate(const QStringList &paths, unsigned permissions)
{
    QStringList changed;
    for (const QString &path : paths) {
        if (!m_fileSystem.exists(path) || m_fileSystem.isSymbolicLink(path) ||
            (m_fileSystem.permissions(path) & accessForOthers) == 0)
            continue;
        if (!m_fileSystem.isFolder(path) && m_fileSystem.linkCount(path) > 1) {
            // A file with other names (hard links) shares its permissions with them, and the
            // user may share it on purpose under another name: this name gets a private copy
            // of its own instead, and the others stay as they are.
            m_fileSystem.writeFileAtomically(path, m_fileSystem.readFile(path), permissions);
        } else {
            m_fileSystem.setPermissions(path, permissions);
        }
        changed.append(path);
    }
    return changed;
}

} // namespace pellora
