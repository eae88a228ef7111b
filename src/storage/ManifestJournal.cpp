#include "storage/ManifestJournal.h"

#include "platform/filesystem/FileSystem.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "platform/json/JsonPullReader.h"
#include "storage/SearchTextFile.h"
#include "storage/StoredClipReader.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

#include <optional>

namespace pellora {

namespace {

// One line of the journal: the object writeMembers fills, in the stored form, and "\n".
template <typename WriteMembers> QByteArray journalLine(WriteMembers writeMembers)
{
    QByteArray bytes;
    json::JsonStreamWriter writer(&bytes, json::storedFormWriteOptions);
    writer.beginObject();
    writeMembers(writer);
    writer.endObject();
    bytes.append('\n');
    return bytes;
}

} // namespace

QByteArray ManifestChange::encodedLine() const
{
    return journalLine([this](json::JsonStreamWriter &writer) {
        writeClipsMember(writer, "changed", changed);
        writeClipsMember(writer, "front", front);
        writer.key("removed");
        writer.beginArray();
        for (const QUuid &id : removed)
            writer.value(json::uuidString(id));
        writer.endArray();
    });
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

QByteArray JournalHeader::encodedLine() const
{
    return journalLine([this](json::JsonStreamWriter &writer) {
        writer.key("generation");
        writer.value(generation);
        writer.key("version");
        writer.value(version);
    });
}

JournalHeader JournalHeader::decode(QByteArrayView line)
{
    json::JsonPullReader reader(line);
    json::requireObject(reader);
    json::DecodedMember<std::int64_t> generation;
    json::DecodedMember<std::int64_t> version;
    reader.beginObject();
    while (reader.nextMember()) {
        if (reader.key() == "generation")
            generation.read(reader, [&] { return json::readInt64(reader, "generation"); });
        else if (reader.key() == "version")
            version.read(reader, [&] { return json::readInt64(reader, "version"); });
        else
            reader.skipValue();
    }
    reader.finish();
    JournalHeader header;
    header.generation = std::move(generation).required("generation");
    header.version = std::move(version).required("version");
    return header;
}

ManifestJournal ManifestJournal::read(QByteArrayView bytes, const StoredManifest &manifest)
{
    ManifestJournal journal;
    qsizetype start = 0;
    qsizetype linesToPass = 0;
    for (qsizetype end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n', start)) {
        const QByteArrayView line = bytes.sliced(start, end - start);
        const bool first = start == 0;
        start = end + 1;
        if (journal.unreadLines > 0) {
            ++journal.unreadLines;
            continue;
        }
        // A journal written before journals named their manifest begins with a change.
        if (first) {
            try {
                journal.header = JournalHeader::decode(line);
                journal.intactBytes = start;
                linesToPass = linesHeldBy(journal.header, manifest).value_or(0);
                continue;
            } catch (const std::exception &) {
            }
        }
        if (journal.heldLines < linesToPass) {
            ++journal.heldLines;
            journal.intactBytes = start;
            continue;
        }
        try {
            journal.changes.append(ManifestChange::decode(line));
            journal.intactBytes = start;
        } catch (const std::exception &) {
            ++journal.unreadLines;
        }
    }
    journal.endsCutShort = start < bytes.size();
    return journal;
}

std::optional<qsizetype> ManifestJournal::linesHeldBy(const std::optional<JournalHeader> &header,
                                                      const StoredManifest &manifest)
{
    if (!header)
        return manifest.generation ? std::nullopt : std::optional<qsizetype>(0);
    if (header->version != JournalHeader::currentVersion)
        return std::nullopt;
    if (manifest.generation == header->generation)
        return 0;
    if (manifest.foldedJournal && manifest.foldedJournal->generation == header->generation)
        return qsizetype(manifest.foldedJournal->lines);
    return std::nullopt;
}

bool ManifestJournal::belongsTo(const StoredManifest &manifest) const
{
    return linesHeldBy(header, manifest).has_value();
}

bool ManifestJournal::isOlderThan(const StoredManifest &manifest) const
{
    if (!header || header->version != JournalHeader::currentVersion || !manifest.generation ||
        header->generation >= *manifest.generation)
        return false;
    // A journal the manifest folded in part goes on with the lines after those it holds.
    return !belongsTo(manifest) || (changes.isEmpty() && unreadLines == 0);
}

void ManifestJournal::replayOn(StoredManifest &manifest) const
{
    for (const ManifestChange &change : changes)
        change.replayOn(manifest);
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
        const QByteArray bytes = contentsOf(journalPath);
        if (fileIdentity(manifestPath) != identity)
            continue;
        const ManifestJournal journal = ManifestJournal::read(bytes, manifest);
        if (journal.belongsTo(manifest))
            journal.replayOn(manifest);
        SearchTextFile::readTexts(manifest.clips, rootPath, PosixFileSystem());
        return manifest;
    }
}

} // namespace pellora
