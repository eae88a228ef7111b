#pragma once

#include "storage/ClipChange.h"
#include "storage/StoredManifest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace pellora {

inline const QUuid &clipID(const StoredClip &clip)
{
    return clip.id;
}

// One save of the history written as what it changed (see ClipChange), so that a save costs
// what changed, not the size of the whole history. The changes since the manifest was last
// written whole are kept one per line in "History.journal" beside it, after a first line that
// names the manifest they were made to (its generation); the manifest itself keeps its format
// and is rewritten whole from time to time, after which the journal goes on as its header
// alone, naming the new manifest. A journal applies to the manifest it names and to no other:
// a manifest written whole also holds changes that never became lines, which an older journal
// would undo.
struct ManifestChange : ClipChange<StoredClip> {
    // Brings the manifest's clips up to date with the change, taking out any earlier copy of
    // a clip it puts in front (applyRepeatablyTo): a manifest read from damaged files may hold
    // an id twice.
    void replayOn(StoredManifest &manifest) const { applyRepeatablyTo(manifest.clips); }

    // One line of the journal: {"changed":[...],"front":[...],"removed":[...]} and "\n".
    QByteArray encodedLine() const;
    // Throws json::JsonParseError or json::JsonDecodingError.
    static ManifestChange decode(QByteArrayView line);

    friend bool operator==(const ManifestChange &, const ManifestChange &) = default;
};

// The first line of a journal: {"generation":<the manifest's>,"version":1} and "\n".
struct JournalHeader {
    static constexpr std::int64_t currentVersion = 1;

    std::int64_t generation = 0;
    std::int64_t version = currentVersion;

    QByteArray encodedLine() const;
    // Throws json::JsonParseError or json::JsonDecodingError.
    static JournalHeader decode(QByteArrayView line);
};

// What a journal file holds, read line by line up to the first line that cannot be read.
struct ManifestJournal {
    // None when the journal was written before journals named their manifest (its first line
    // is a change), or when its first line is damaged.
    std::optional<JournalHeader> header;
    // Change lines the manifest it was read for holds already (see linesHeldBy): passed over,
    // not read.
    qsizetype heldLines = 0;
    // The changes of the intact lines after those, before the first damaged one, in order.
    QList<ManifestChange> changes;
    // The bytes of the header and of those lines, each with its newline.
    qsizetype intactBytes = 0;
    // Complete lines from the first damaged one to the end; 0 when every line was read.
    qsizetype unreadLines = 0;
    // A last line without its newline was cut short by a crash before it was complete (so
    // its save was never reported done); it is left out and is not damage.
    bool endsCutShort = false;

    // Reads the journal for the manifest: the lines the manifest holds already are passed
    // over (a damaged one among them is no loss), the rest read. Without a manifest, every
    // line is read.
    static ManifestJournal read(QByteArrayView bytes, const StoredManifest &manifest = {});

    // How many of the first change lines of a journal with this header the manifest holds:
    // none of a journal written after it (it names the manifest's generation, or neither
    // names one), the lines it folded in of the journal it names as folded; nullopt for a
    // journal of another manifest.
    static std::optional<qsizetype> linesHeldBy(const std::optional<JournalHeader> &header,
                                                const StoredManifest &manifest);
    // Whether its changes apply to this manifest (see linesHeldBy).
    bool belongsTo(const StoredManifest &manifest) const;
    // Whether the manifest was written whole after the journal and holds every change the
    // journal holds: the journal is of no further use.
    bool isOlderThan(const StoredManifest &manifest) const;
    // All its change lines, those passed over included.
    qsizetype lineCount() const { return heldLines + changes.size(); }
    void replayOn(StoredManifest &manifest) const;
};

// The history a program saves into the folder, as another process sees it: "History.json"
// with "History.journal" applied when the journal belongs to it, read again should the
// manifest be rewritten in between, and the long search texts read from their files. Throws what
// reading and decoding throw.
StoredManifest readSavedHistory(const QString &rootPath);

} // namespace pellora
