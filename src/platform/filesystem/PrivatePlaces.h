#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace pellora {

class FileSystem;

// An item that another user owns where only the user's own belongs.
struct ItemOfAnotherUser {
    QString path;
    unsigned ownerID = 0;

    // The owner as people know them: "alex (user ID 1001)", or "user ID 1001" for an ID that
    // names no account.
    QString ownerName() const;
};

// The folders and files that hold the user's own data (the history, the settings): another user
// must neither own them, which would let that user put anything there, nor reach into them.
// What finding such an item means is its caller's to say.
class PrivatePlaces {
public:
    // userID: the user whose places they are; the user this process runs as unless a test says.
    explicit PrivatePlaces(FileSystem &fileSystem, std::optional<unsigned> userID = std::nullopt);

    // The first of the items at paths that another user owns: a symbolic link itself, or what
    // it leads to; missing items are passed over. Throws FileSystemError when an item that is
    // there cannot be looked at.
    std::optional<ItemOfAnotherUser> firstOfAnotherUser(const QStringList &paths) const;
    // Gives each of the items at paths that others may reach in any way the permissions
    // (0700 for a folder, 0600 for a file). Missing items are passed over, and so are symbolic
    // links: a link's own permissions mean nothing, and it is not followed to change another
    // item. A file with other names (hard links) is replaced by a private copy, so that its
    // other names keep their permissions. Returns the items it changed, in their order. Throws
    // FileSystemError.
    QStringList makePrivate(const QStringList &paths, unsigned permissions);

private:
    FileSystem &m_fileSystem;
    unsigned m_userID;
};

} // namespace pellora
