#include "storage/NewestClipsFile.h"

#include "platform/filesystem/FileSystem.h"
#include "platform/json/Json.h"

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
    for (qsizetype index = 0; index < manifest.clips.size(); ++index) {
        const StoredClip &clip = manifest.clips.at(index);
        if (index < newestCount || clip.pinned())
            newest.clips.append(clip);
    }
    return "{\"clipCount\":" + QByteArray::number(manifest.clips.size()) +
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
        return Contents{std::move(newest), qsizetype(*clipCount)};
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace pellora
