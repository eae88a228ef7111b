#pragma once

#include "storage/StoredClip.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace pellora {

// The root object of "History.json" and of its recovery copy: the whole history in display
// order, the most recently stored or refreshed clip first.
struct StoredManifest {
    static constexpr std::int64_t currentVersion = 1;

    std::int64_t version = currentVersion;
    QList<StoredClip> clips;
    // Which whole write of the history this is: each one takes the next number. A journal of
    // changes names the generation it was written after and applies to that manifest alone.
    // Absent in manifests written before journals named their manifest.
    std::optional<std::int64_t> generation;
    // The journal lines this manifest already holds: a manifest written whole while changes
    // went on being appended holds the first lines of the journal then on disk, which names
    // an earlier generation. Only the lines after them still apply to it.
    struct FoldedJournal {
        std::int64_t generation = 0;
        std::int64_t lines = 0;

        friend bool operator==(const FoldedJournal &, const FoldedJournal &) = default;
    };
    std::optional<FoldedJournal> foldedJournal;

    // The compact JSON with every object's keys in byte order
    // ({"clips":[...],"foldedJournalGeneration":6,"foldedJournalLines":3,"generation":7,
    // "version":1}; each of the optional members left out when it is absent),
    // streamed without building a JSON value of the whole history. Throws
    // json::JsonWriteError for a value JSON cannot hold (a NaN date).
    QByteArray encoded() const;
    // The same, with room for sizeHint bytes made up front (the size of the last save), so
    // that a large manifest is not copied while its buffer grows.
    QByteArray encoded(qsizetype sizeHint) const;
    // Reads the bytes of a manifest file, all or nothing: one bad clip fails the whole
    // manifest. Unknown keys are ignored, "version" and "clips" may come in any order (the
    // last of a repeated key counts), null reads as missing. The version is not tested here.
    // Throws json::JsonParseError (bad JSON) or json::JsonDecodingError (a top-level value
    // that is not an object, a missing key, or the first bad clip as soon as it has been read).
    static StoredManifest decode(QByteArrayView bytes);

    // What check finds in a manifest's text.
    struct CheckedText {
        std::int64_t version = 0;
        // The length of the text up to the end of its value: only whitespace follows, up to
        // the end or a NUL byte (which is not read any further).
        std::int64_t length = 0;
    };
    // Reads a manifest's text part by part, as nextPart gives it (an empty part: the end), and
    // checks it as decode would, building nothing: it holds one part and the clip (or other
    // value) being read, never the whole text, so a damaged file too large to read whole is
    // refused in bounded memory. Throws what decode throws.
    static CheckedText check(const std::function<QByteArray()> &nextPart);

    // The first clip with the id, or -1.
    qsizetype indexOfClip(const QUuid &id) const;
    bool containsClip(const QUuid &id) const { return indexOfClip(id) >= 0; }

    // The same history: the generation names a write of it, not what it holds.
    friend bool operator==(const StoredManifest &left, const StoredManifest &right)
    {
        return left.version == right.version && left.clips == right.clips;
    }
};

// The member `key` holding the clips as an array, in the stored form: how the manifest writes
// its clips and the journal the clips of a change.
void writeClipsMember(json::JsonStreamWriter &writer, std::string_view key,
                      const QList<StoredClip> &clips);

} // namespace pellora
