// The checks of opening a history against damaged or hostile stored data: links, loose
// permissions and other users' items among its folders and files, clips whose paths leave their folder, and the manifests kept
// for recovery whose folders must survive the leftover sweep.

#include "storage/ClipboardHistoryStore.h"

#include "platform/filesystem/FileSystem.h"
#include "platform/filesystem/PrivatePlaces.h"
#include "storage/HistoryStoreTexts.h"

#include <QRegularExpression>

#include <exception>

namespace pellora {

std::optional<QString> ClipboardHistoryStore::secureHistoryFolders()
{
    const HistoryStoreTexts &texts = historyStoreTexts();
    const QString recoveryPath = m_rootPath + QStringLiteral("/Recovery");
    for (const QString &path : {m_blobsPath, recoveryPath}) {
        if (m_fileSystem.isSymbolicLink(path))
            throw StoreError::cannotCreateStorage(texts.symbolicLinkInHistory.arg(path));
    }

    // The default root's own parent ("Pellora") is ours too; a root chosen elsewhere may sit
    // in a folder the user shares on purpose.
    QStringList folders{m_rootPath, m_blobsPath};
    if (m_fileSystem.exists(recoveryPath))
        folders.append(recoveryPath);
    const QString parent = m_rootPath.left(m_rootPath.lastIndexOf(u'/'));
    if (parent.endsWith(QStringLiteral("/Pellora")) && !m_fileSystem.isSymbolicLink(parent))
        folders.prepend(parent);
    // The files the history reads at its root. Another user's would be taken for the user's
    // own history (a folder open to others lets them put one there): the history is refused
    // before anything of it is read or changed. Each read judges the file it opens as well, so
    // one that changes hands later is not read either.
    const QStringList files{m_manifestPath, m_backupManifestPath, m_journalPath,
                            m_newestClipsPath, m_migrationMarkerPath};
    PrivatePlaces places(m_fileSystem);
    QStringList tightened;
    try {
        if (const std::optional<ItemOfAnotherUser> item = places.firstOfAnotherUser(folders)) {
            throw StoreError::cannotCreateStorage(
                texts.folderOfAnotherUser.arg(item->path, item->ownerName()));
        }
        if (const std::optional<ItemOfAnotherUser> item = places.firstOfAnotherUser(files)) {
            throw StoreError::cannotCreateStorage(
                texts.fileOfAnotherUser.arg(item->path, item->ownerName()));
        }
        tightened = places.makePrivate(folders, FileSystem::privateFolderPermissions);
    } catch (const FileSystemError &error) {
        throw StoreError::cannotCreateStorage(describeError(error));
    }
    if (tightened.isEmpty())
        return std::nullopt;
    return texts.foldersMadePrivate.arg(tightened.join(QStringLiteral(", ")));
}

void ClipboardHistoryStore::setAsideClipsWithUnsafePaths()
{
    const auto leavesItsFolder = [&](const StoredClip &clip) {
        for (const StoredPayloadItem &item : clip.items) {
            for (const StoredRepresentation &representation : item.representations) {
                if (!resolvedBlobPath(clip, representation))
                    return true;
            }
        }
        return false;
    };
    StoredManifest working = m_manifest;
    const qsizetype setAside = working.clips.removeIf(leavesItsFolder);
    if (setAside == 0)
        return;

    // The manifest as it is on disk goes to "Recovery" whole, so the clips set aside (and the
    // files they name) stay recoverable; the active history goes on without them.
    // So does the journal: the clips may have come from its lines, which the save below folds
    // into the manifest, leaving the journal its header alone.
    QString folder;
    try {
        const QByteArray listing = m_fileSystem.readFile(m_manifestPath, maximumManifestBytes);
        std::optional<QByteArray> journal;
        if (m_fileSystem.exists(m_journalPath))
            journal = m_fileSystem.readFile(m_journalPath, maximumManifestBytes);
        folder = createRecoveryFolder(m_rootPath, m_fileSystem, m_clock);
        m_fileSystem.writeFileAtomically(folder + QStringLiteral("/History.json"), listing);
        if (journal)
            m_fileSystem.writeFileAtomically(folder + QStringLiteral("/History.journal"), *journal);
        m_fileSystem.syncFolder(m_rootPath + QStringLiteral("/Recovery"));
        m_fileSystem.syncFolder(m_rootPath);
    } catch (const std::exception &error) {
        throw StoreError::cannotReadManifest(historyStoreTexts().damagedHistoryNotPreserved +
                                             describeError(error));
    }
    saveManifest(working);
    m_manifest = std::move(working);
    appendIssue(historyStoreTexts().unsafeClipsSetAside.arg(setAside).arg(folder));
}

QSet<QUuid> ClipboardHistoryStore::foldersReferencedBy(const StoredManifest &manifest)
{
    QSet<QUuid> referenced;
    referenced.reserve(manifest.clips.size());
    for (const StoredClip &clip : manifest.clips) {
        referenced.insert(clip.id);
        for (const StoredPayloadItem &item : clip.items) {
            for (const StoredRepresentation &representation : item.representations) {
                if (const std::optional<QUuid> id = blobClipID(representation.relativePath)) {
                    referenced.insert(*id);
                    continue;
                }
                // The folder a stored path leads into is its second component ("Blobs/<ID>/…");
                // only one that reads as a clip's UUID can name a folder the sweep looks at.
                const QString text = representation.relativePath.toString();
                const QStringView path(text);
                const qsizetype start = path.indexOf(u'/') + 1;
                if (start == 0)
                    continue;
                const qsizetype end = path.indexOf(u'/', start);
                const QStringView folder =
                    path.sliced(start, (end < 0 ? path.size() : end) - start);
                if (const std::optional<QUuid> id = json::parseUuidStrictly(folder))
                    referenced.insert(*id);
            }
        }
    }
    return referenced;
}

std::optional<QSet<QUuid>> ClipboardHistoryStore::foldersReferencedByKeptManifests() const
{
    QStringList kept;
    // The journal, and whatever else is kept beside the manifests (a journal's lines may be
    // damaged, and a line that cannot be read may still name a clip).
    QStringList keptAsText;
    if (m_fileSystem.exists(m_backupManifestPath))
        kept.append(m_backupManifestPath);
    if (m_fileSystem.exists(m_journalPath))
        keptAsText.append(m_journalPath);
    const QString recoveryPath = m_rootPath + QStringLiteral("/Recovery");
    try {
        if (m_fileSystem.isFolder(recoveryPath)) {
            for (const QString &name : m_fileSystem.listFolder(recoveryPath)) {
                const QString folder = recoveryPath + u'/' + name;
                if (!m_fileSystem.isFolder(folder))
                    continue;
                for (const QString &file : m_fileSystem.listFolder(folder)) {
                    if (file.endsWith(QStringLiteral(".json")))
                        kept.append(folder + u'/' + file);
                    else
                        keptAsText.append(folder + u'/' + file);
                }
            }
        }
        QSet<QUuid> referenced;
        for (const QString &path : std::as_const(kept)) {
            // A file that cannot be read or decoded may reference any folder: keep them all.
            referenced.unite(foldersReferencedBy(
                StoredManifest::decode(m_fileSystem.readFile(path, maximumManifestBytes))));
        }
        // Read as text: every clip id written in it, in a line that can be read or not, keeps
        // its folder.
        static const QRegularExpression uuid(QStringLiteral(
            "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
        for (const QString &path : std::as_const(keptAsText)) {
            const QString text =
                QString::fromLatin1(m_fileSystem.readFile(path, maximumManifestBytes));
            for (const QRegularExpressionMatch &match : uuid.globalMatch(text)) {
                if (const std::optional<QUuid> id = json::parseUuidStrictly(match.capturedView()))
                    referenced.insert(*id);
            }
        }
        return referenced;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace pellora
