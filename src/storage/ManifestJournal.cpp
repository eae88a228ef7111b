#include "storage/ManifestJournal.h"

#include "platform/filesystem/FileSystem.h"
#include "platform/json/JsonPullReader.h"
#include "storage/StoredClipReader.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <sys/stat.h>

#include <limits>
#include <optional>

namespace pellora {

namespace {

// The change found by walking both lists once, for the shape nearly every save has: clips put
// in front of the old first clip, and the rest of the old list in its order, some removed or
// changed in place. None for any other shape.
std::optional<ManifestChange> changeAlongTheOldOrder(const QList<StoredClip> &before,
                                                     const QList<StoredClip> &after)
{
    if (before.isEmpty())
        return std::nullopt;
    qsizetype frontCount = 0;
    while (frontCount < after.size() && after[frontCount].id != before.first().id)
        ++frontCount;
    if (frontCount == after.size())
        return std::nullopt;
    ManifestChange change;
    change.front = after.mid(0, frontCount);
    QSet<QUuid> frontIDs;
    for (const StoredClip &clip : std::as_const(change.front))
        frontIDs.insert(clip.id);
    qsizetype next = frontCount;
    for (const StoredClip &old : before) {
        if (next < after.size() && after[next].id == old.id) {
            if (!(after[next] == old))
                change.changed.append(after[next]);
            ++next;
        } else if (!frontIDs.contains(old.id)) {
            change.removed.append(old.id);
        }
    }
    if (next != after.size())
        return std::nullopt; // a clip out of the old order
    return change;
}

} // namespace

ManifestChange ManifestChange::between(const StoredManifest &before, const StoredManifest &after)
{
    if (std::optional<ManifestChange> change = changeAlongTheOldOrder(before.clips, after.clips))
        return std::move(*change);

    QHash<QUuid, qsizetype> indexBefore;
    indexBefore.reserve(before.clips.size());
    for (qsizetype index = before.clips.size() - 1; index >= 0; --index)
        indexBefore.insert(before.clips[index].id, index);

    // The longest tail of after whose clips were all there before, in the same order: those
    // stay where they are. Everything above it is put in front.
    qsizetype keptFrom = after.clips.size();
    qsizetype nextIndexBefore = std::numeric_limits<qsizetype>::max();
    while (keptFrom > 0) {
        const auto found = indexBefore.constFind(after.clips[keptFrom - 1].id);
        if (found == indexBefore.constEnd() || *found >= nextIndexBefore)
            break;
        nextIndexBefore = *found;
        --keptFrom;
    }

    ManifestChange change;
    change.front = after.clips.mid(0, keptFrom);
    QSet<QUuid> idsAfter;
    idsAfter.reserve(after.clips.size());
    for (qsizetype index = 0; index < after.clips.size(); ++index) {
        const StoredClip &clip = after.clips[index];
        idsAfter.insert(clip.id);
        if (index >= keptFrom && !(before.clips[indexBefore.value(clip.id)] == clip))
            change.changed.append(clip);
    }
    for (const StoredClip &clip : before.clips) {
        if (!idsAfter.contains(clip.id))
            change.removed.append(clip.id);
    }
    return change;
}

void ManifestChange::applyTo(StoredManifest &manifest) const
{
    QSet<QUuid> taken(removed.cbegin(), removed.cend());
    for (const StoredClip &clip : front)
        taken.insert(clip.id);
    QHash<QUuid, const StoredClip *> replacements;
    for (const StoredClip &clip : changed)
        replacements.insert(clip.id, &clip);

    QList<StoredClip> clips;
    clips.reserve(front.size() + manifest.clips.size());
    clips.append(front);
    for (StoredClip &clip : manifest.clips) {
        if (taken.contains(clip.id))
            continue;
        const auto replacement = replacements.constFind(clip.id);
        clips.append(replacement == replacements.constEnd() ? std::move(clip) : **replacement);
    }
    manifest.clips = std::move(clips);
}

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
