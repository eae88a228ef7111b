#include "storage/ManifestJournal.h"

#include "platform/filesystem/FileSystem.h"
#include "platform/json/JsonPullReader.h"
#include "storage/StoredClipReader.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

#include <optional>

namespace pellora {

QByteArray ManifestChange::encodedLine() const
{
    QByteArray bytes;
    json::JsonStreamWriter writer(&bytes, json::storedFormWriteOptions);
    writer.beginObject();
    writeClipsMember(writer, "changed", changed);
    writeClipsMember(writer, "front", front);
    writer.key("removed");
    writer.beginArray();
    for (const QUuid &id : removed)
        writer.value(json::uuidString(id));
    writer.endArray();
    writer.endObject();
    bytes.append('\n');
    return bytes;
}

ManifestChange ManifestChange::decode(QByteArrayView line)
{
    // Read straight into the clips, as the manifest is: a journal may hold as many clips.
    json::JsonPullReader reader(line);
    json::requireObject(reader);
    StoredClipReader clips;
    json::DecodedMember<QList<StoredClip>> changed;
    json::DecodedMember<QList<StoredClip>> front;
    json::DecodedMember<QList<QUuid>> removed;
    reader.beginObject();
    while (reader.nextMember()) {
        if (reader.key() == "changed") {
            changed.read(reader, [&] { return clips.readList(reader, "changed"); });
        } else if (reader.key() == "front") {
            front.read(reader, [&] { return clips.readList(reader, "front"); });
        } else if (reader.key() == "removed") {
            removed.read(reader, [&] {
                return json::readList(reader, "removed",
                                      [&] { return json::readUuid(reader, "removed"); });
            });
        } else {
            reader.skipValue();
        }
    }
    // The whole line is read before a member's fault is told.
    reader.finish();
    ManifestChange change;
    change.changed = std::move(changed).required("changed");
    change.front = std::move(front).required("front");
    change.removed = std::move(removed).required("removed");
    return change;
}

void applyManifestJournal(StoredManifest &manifest, QByteArrayView journal)
{
    QList<ManifestChange> changes;
    qsizetype start = 0;
    for (qsizetype end = journal.indexOf('\n'); end >= 0; end = journal.indexOf('\n', start)) {
        changes.append(ManifestChange::decode(journal.sliced(start, end - start)));
        start = end + 1;
    }
    for (const ManifestChange &change : std::as_const(changes))
        change.applyTo(manifest);
}

namespace {

// The file's identity: a manifest rewritten whole is a new file renamed into place.
std::optional<ino_t> fileIdentity(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status.st_ino;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

StoredManifest readSavedHistory(const QString &rootPath)
{
    const QString manifestPath = rootPath + QStringLiteral("/History.json");
    const QString journalPath = rootPath + QStringLiteral("/History.journal");
    for (;;) {
        const std::optional<ino_t> identity = fileIdentity(manifestPath);
        QFile file(manifestPath);
        if (!file.open(QIODevice::ReadOnly))
            throw FileSystemError(FileOperation::read, manifestPath, ENOENT);
        StoredManifest manifest = StoredManifest::decode(file.readAll());
        // A journal read after a rewrite that folded it in belongs to the old manifest.
        const QByteArray journal = contentsOf(journalPath);
        if (fileIdentity(manifestPath) != identity)
            continue;
        applyManifestJournal(manifest, journal);
        return manifest;
    }
}

} // namespace pellora
