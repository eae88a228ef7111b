#include "storage/StoredManifest.h"

#include "platform/json/JsonPullReader.h"
#include "storage/StoredClipReader.h"

#include <algorithm>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace pellora {

namespace {

// A manifest is read in parts side by side only where each part has this much to read:
// starting a thread costs more than reading a smaller one.
constexpr qsizetype bytesPerPart = qsizetype(4) << 20;
// The clips lie two levels down: in the array, in the root object.
constexpr int clipDepthLimit = json::ParseOptions{}.maxDepth - 2;

// Where the clips array may be cut into about `parts` runs of clips: the commas of
// `},{"contentFingerprint":`, the bytes between two clips as the store writes them (a clip's
// keys in byte order). Outside a string those bytes stand only between two objects, and
// inside a string they cannot stand (its quote would be escaped); whether the objects are
// clips of the array only reading the runs tells.
std::vector<qsizetype> runBoundaries(QByteArrayView bytes, qsizetype arrayStart, int parts)
{
    static constexpr QByteArrayView between = "},{\"contentFingerprint\":";
    std::vector<qsizetype> boundaries;
    const qsizetype step = (bytes.size() - arrayStart) / parts;
    for (int part = 1; part < parts; ++part) {
        qsizetype from = arrayStart + part * step;
        if (!boundaries.empty())
            from = std::max(from, boundaries.back() + 1);
        const qsizetype found = bytes.indexOf(between, from);
        if (found < 0)
            break;
        boundaries.push_back(found + 1);
    }
    return boundaries;
}

// The clips of one run. A run ends at the end of its bytes, except the last, which ends at the
// array's closing bracket: its offset in the run is given in *closingBracket. Throws when the
// run is not a run of whole clips.
QList<StoredClip> clipsOfRun(QByteArrayView run, qsizetype *closingBracket = nullptr)
{
    json::JsonPullReader reader = json::JsonPullReader::overRun(run, clipDepthLimit);
    StoredClipReader clipReader;
    QList<StoredClip> clips;
    while (reader.nextInRun())
        clips.append(clipReader.read(reader));
    const bool atBracket = qsizetype(reader.position()) < run.size();
    if (atBracket != (closingBracket != nullptr))
        reader.fail("a run of clips ends where the array does not");
    if (closingBracket)
        *closingBracket = qsizetype(reader.position());
    return clips;
}

// The clips array that opens at arrayStart, read in runs side by side, and the offset of its
// closing bracket; none when the array is too small to share out or a run does not read (a
// damaged manifest is read again whole, which finds its first fault as it always has). Each
// run shares repeated texts within itself.
std::optional<QList<StoredClip>> clipsReadInRuns(QByteArrayView bytes, qsizetype arrayStart,
                                                 qsizetype &closingBracket)
{
    const qsizetype parts = std::min<qsizetype>(
        {qsizetype(std::thread::hardware_concurrency()), 8, bytes.size() / bytesPerPart});
    if (parts < 2)
        return std::nullopt;
    const std::vector<qsizetype> boundaries = runBoundaries(bytes, arrayStart, int(parts));
    if (boundaries.empty())
        return std::nullopt;
    try {
        std::vector<std::future<QList<StoredClip>>> earlierRuns;
        qsizetype from = arrayStart + 1;
        for (const qsizetype boundary : boundaries) {
            const QByteArrayView run = bytes.sliced(from, boundary - from);
            earlierRuns.push_back(
                std::async(std::launch::async, [run] { return clipsOfRun(run); }));
            from = boundary + 1;
        }
        qsizetype bracketInRun = 0;
        QList<StoredClip> lastRun = clipsOfRun(bytes.sliced(from), &bracketInRun);
        QList<QList<StoredClip>> runs;
        qsizetype count = lastRun.size();
        for (std::future<QList<StoredClip>> &run : earlierRuns) {
            runs.append(run.get());
            count += runs.back().size();
        }
        runs.append(std::move(lastRun));
        QList<StoredClip> clips;
        clips.reserve(count);
        for (QList<StoredClip> &run : runs) {
            std::move(run.begin(), run.end(), std::back_inserter(clips));
            run.clear();
        }
        closingBracket = from + bracketInRun;
        return clips;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

QByteArray StoredManifest::encoded() const
{
    // A stored clip takes about half a kilobyte; one allocation up front saves regrowing a
    // multi-megabyte buffer while a large history is written.
    return encoded(64 + clips.size() * 768);
}

QByteArray StoredManifest::encoded(qsizetype sizeHint) const
{
    QByteArray bytes;
    bytes.reserve(sizeHint);
    json::JsonStreamWriter writer(&bytes, json::storedFormWriteOptions);
    writer.beginObject();
    writeClipsMember(writer, "clips", clips);
    if (foldedJournal) {
        writer.key("foldedJournalGeneration");
        writer.value(foldedJournal->generation);
        writer.key("foldedJournalLines");
        writer.value(foldedJournal->lines);
    }
    if (generation) {
        writer.key("generation");
        writer.value(*generation);
    }
    writer.key("version");
    writer.value(version);
    writer.endObject();
    return bytes;
}

void writeClipsMember(json::JsonStreamWriter &writer, std::string_view key,
                      const QList<StoredClip> &clips)
{
    writer.key(key);
    writer.beginArray();
    for (const StoredClip &clip : clips)
        clip.writeJson(writer);
    writer.endArray();
}

StoredManifest StoredManifest::decode(QByteArrayView bytes)
{
    // The clips are read straight from the bytes into their records: a large history is never
    // held twice, once as JSON values and once as clips.
    json::JsonPullReader reader(bytes);
    if (reader.nextKind() != json::JsonPullReader::ValueKind::object) {
        // A value other than an object is refused as soon as it begins, or, for a plain value,
        // once it has been read.
        if (reader.nextKind() != json::JsonPullReader::ValueKind::array)
            reader.skipValue();
        throw json::JsonDecodingError::typeMismatch({}, QStringLiteral("object"));
    }
    StoredClipReader clipReader;
    StoredManifest manifest;
    std::optional<std::int64_t> version;
    std::optional<std::int64_t> foldedGeneration;
    std::optional<std::int64_t> foldedLines;
    bool hasClips = false;
    reader.beginObject();
    while (reader.nextMember()) {
        std::optional<std::int64_t> *number = nullptr;
        if (reader.key() == "generation")
            number = &manifest.generation;
        else if (reader.key() == "foldedJournalGeneration")
            number = &foldedGeneration;
        else if (reader.key() == "foldedJournalLines")
            number = &foldedLines;
        if (number) {
            const std::string key(reader.key());
            if (reader.nextKind() == json::JsonPullReader::ValueKind::null) {
                reader.null();
                number->reset();
            } else {
                *number = json::readInt64(reader, key);
            }
            continue;
        }
        const bool isVersion = reader.key() == "version";
        if (!isVersion && reader.key() != "clips") {
            reader.skipValue(); // unknown keys are ignored
            continue;
        }
        if (!isVersion) {
            hasClips = false;
            manifest.clips.clear();
        }
        if (reader.nextKind() == json::JsonPullReader::ValueKind::null) {
            reader.null();
            if (isVersion)
                version.reset();
            continue;
        }
        if (isVersion) {
            version = json::readInt64(reader, "version");
            continue;
        }
        json::requireArray(reader, "clips");
        hasClips = true;
        qsizetype closingBracket = 0;
        if (std::optional<QList<StoredClip>> clips =
                clipsReadInRuns(bytes, qsizetype(reader.position()), closingBracket)) {
            manifest.clips = std::move(*clips);
            reader.resumeAt(std::size_t(closingBracket) + 1);
            continue;
        }
        // A bad clip fails the manifest as soon as it has been read.
        // A stored clip takes some 500 bytes or more: room for them all up front.
        manifest.clips.reserve(bytes.size() / 512);
        reader.beginArray();
        while (reader.nextElement())
            manifest.clips.append(clipReader.read(reader));
    }
    reader.finish();
    if (!version)
        throw json::JsonDecodingError::keyNotFound(QStringLiteral("version"));
    if (!hasClips)
        throw json::JsonDecodingError::keyNotFound(QStringLiteral("clips"));
    manifest.version = *version;
    // One without the other names no lines: the journal is then judged by its generation alone.
    if (foldedGeneration && foldedLines && *foldedLines >= 0)
        manifest.foldedJournal = FoldedJournal{*foldedGeneration, *foldedLines};
    manifest.clips.squeeze();
    return manifest;
}

qsizetype StoredManifest::indexOfClip(const QUuid &id) const
{
    for (qsizetype index = 0; index < clips.size(); ++index) {
        if (clips[index].id == id)
            return index;
    }
    return -1;
}

} // namespace pellora
