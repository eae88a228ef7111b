#include "storage/NewestClipsFile.h"

#include "platform/filesystem/FileSystem.h"
#include "platform/json/Json.h"
#include "storage/ManifestJournal.h"

#include <QSet>
#include <algorithm>

namespace pellora {

namespace {

constexpr std::int64_t largestFileRead = std::int64_t(64) << 20;

} // namespace

QByteArray NewestClipsFile::endOfManifest(const StoredManifest &manifest)
{
    StoredManifest empty;
    empty.version = manifest.version;
    empty.generation = manifest.generation;
    empty.foldedJournal = manifest.foldedJournal;
    const QByteArray bytes = empty.encoded();
    // {"clips":[],...}: from the "]" on.
    const qsizetype end = bytes.indexOf("[]");
    return end < 0 ? QByteArray() : bytes.mid(end + 1);
}

QByteArray NewestClipsFile::encode(const StoredManifest &manifest, qsizetype manifestBytes)
{
    StoredManifest newest;
    newest.version = manifest.version;
    newest.generation = manifest.generation;
    newest.foldedJournal = manifest.foldedJournal;
    std::optional<Date> latestCopyLeftOut;
    for (qsizetype index = 0; index < manifest.clips.size(); ++index) {
        const StoredClip &clip = manifest.clips.at(index);
        if (index < newestCount || clip.pinned())
            newest.clips.append(clip);
        else
            latestCopyLeftOut =
                std::max(latestCopyLeftOut.value_or(clip.copyDate()), clip.copyDate());
    }
    const QByteArray leftOut =
        latestCopyLeftOut
            ? ",\"latestCopyLeftOut\":" +
                  QByteArray::number(latestCopyLeftOut->secondsSinceReferenceDate, 'g', 17)
            : QByteArray();
    return "{\"clipCount\":" + QByteArray::number(manifest.clips.size()) + leftOut +
           ",\"manifestBytes\":" + QByteArray::number(manifestBytes) + "}\n" + newest.encoded();
}

std::optional<NewestClipsFile::Contents>
NewestClipsFile::read(FileSystem &fileSystem, const QString &path, const QString &manifestPath)
{
    try {
        if (!fileSystem.exists(path) || !fileSystem.exists(manifestPath))
            return std::nullopt;
        const QByteArray bytes = fileSystem.readFile(path, largestFileRead);
        const qsizetype lineEnd = bytes.indexOf('\n');
        if (lineEnd < 0)
            return std::nullopt;
        const json::Value first = json::parseJson(QByteArrayView(bytes).first(lineEnd));
        const json::JsonObjectReader header(first);
        const std::optional<std::int64_t> manifestBytes = header.optionalInt64("manifestBytes");
        const std::optional<std::int64_t> clipCount = header.optionalInt64("clipCount");
        const std::optional<Date> latestCopyLeftOut = header.optionalDate("latestCopyLeftOut");
        StoredManifest newest = StoredManifest::decode(QByteArrayView(bytes).sliced(lineEnd + 1));
        if (!manifestBytes || !clipCount || *clipCount < newest.clips.size() ||
            !newest.generation || newest.version != StoredManifest::currentVersion)
            return std::nullopt;
        if (fileSystem.fileSize(manifestPath) != *manifestBytes)
            return std::nullopt;
        const QByteArray end = endOfManifest(newest);
        if (end.isEmpty() || end.size() > *manifestBytes)
            return std::nullopt;
        if (fileSystem.readFilePart(manifestPath, *manifestBytes - end.size(), end.size()) != end)
            return std::nullopt;
        const qsizetype leadingCount = std::min<qsizetype>(newestCount, *clipCount);
        if (leadingCount > newest.clips.size())
            return std::nullopt;
        return Contents{std::move(newest), qsizetype(*clipCount), leadingCount, latestCopyLeftOut};
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool NewestClipsFile::replayJournal(Contents &contents, const ManifestJournal &journal)
{
    StoredManifest &newest = contents.newest;
    QSet<QUuid> held;
    QSet<QUuid> furtherBack;
    for (qsizetype index = 0; index < newest.clips.size(); ++index) {
        held.insert(newest.clips.at(index).id);
        if (index >= contents.leadingCount)
            furtherBack.insert(newest.clips.at(index).id);
    }
    const qsizetype countBefore = newest.clips.size();
    for (const ManifestChange &change : journal.changes) {
        for (const StoredClip &clip : change.changed) {
            if (clip.pinned() && !held.contains(clip.id))
                return false;
        }
        for (const StoredClip &clip : change.front) {
            held.insert(clip.id);
            furtherBack.remove(clip.id);
        }
        change.replayOn(newest);
    }
    // Changes to clips left out of the file (one deleted further back) are counted once the
    // whole history is open.
    contents.clipCount += newest.clips.size() - countBefore;
    newest.clips.removeIf([&](const StoredClip &clip) {
        if (clip.pinned() || !furtherBack.contains(clip.id))
            return false;
        contents.latestCopyLeftOut =
            std::max(contents.latestCopyLeftOut.value_or(clip.copyDate()), clip.copyDate());
        return true;
    });
    return true;
}

void NewestClipsFile::applyLimits(Contents &contents, const HistoryLimits &limits, Date now)
{
    const QList<StoredClip> dropped = pruneClips(contents.newest, limits, now);
    contents.clipCount -= dropped.size();
    // The clips left out are unpinned and stand behind every unpinned clip held: a count or
    // byte rule that drops one held drops them all, and so does an age rule that drops the
    // latest of them.
    const bool agesOut = limits.maximumAge.has_value();
    const Date cutoff = agesOut ? now.adding(-*limits.maximumAge) : now;
    const bool heldDroppedNotForAge =
        std::any_of(dropped.cbegin(), dropped.cend(),
                    [&](const StoredClip &clip) { return !agesOut || clip.copyDate() >= cutoff; });
    const bool leftOutAgedOut =
        agesOut && contents.latestCopyLeftOut && *contents.latestCopyLeftOut < cutoff;
    if (heldDroppedNotForAge || leftOutAgedOut)
        contents.clipCount = contents.newest.clips.size();
    const auto pinned = std::count_if(contents.newest.clips.cbegin(), contents.newest.clips.cend(),
                                      [](const StoredClip &clip) { return clip.pinned(); });
    const std::int64_t unpinnedKept = std::max<std::int64_t>(limits.maximumItemCount, 0);
    if (unpinnedKept < std::int64_t(contents.clipCount) - pinned)
        contents.clipCount = qsizetype(unpinnedKept + pinned);
}

} // namespace pellora
