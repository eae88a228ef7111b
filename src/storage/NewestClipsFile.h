#pragma once

#include "storage/HistoryLimits.h"
#include "storage/StoredManifest.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pellora {

class FileSystem;
struct ManifestJournal;

// "History.newest.json": the newest clips of the manifest and every pinned one, in the
// manifest's order, so that a start can show and answer them without reading a history of any
// size first. Only a shortcut: derived from "History.json" each time that is written whole,
// never the only copy of anything, and taken only while it matches the manifest on disk byte
// for byte where that names its write (its size, and its end, which holds its generation).
// Anything else (missing, damaged, older, of a manifest without a generation) is passed over,
// and the next whole write makes it anew: an opening that finds it so has the history written
// whole in the background, changed or not.
//
// Two lines: {"clipCount":<the manifest's clips>,"latestCopyLeftOut":<date>,"manifestBytes":<its
// size>} (the date only when clips are left out) and the clips as a manifest of their own with the
// manifest's generation and folded journal lines, so that the journal is applied to them as to the
// manifest. The clips of a journal's changes keep their order in it: a change only takes clips out,
// replaces them where they are or puts clips in front.
class NewestClipsFile {
public:
    // Unpinned clips kept: more than the picker lists without a search.
    static constexpr qsizetype newestCount = 200;

    struct Contents {
        StoredManifest newest;
        // How many clips the manifest holds.
        qsizetype clipCount = 0;
        // How many of the first clips stand first in the manifest too; the rest are pinned
        // clips from further back.
        qsizetype leadingCount = 0;
        // The latest copy date of the clips left out (unpinned, from further back); none when
        // none is, or the file does not say.
        std::optional<Date> latestCopyLeftOut;
    };

    // The file's bytes for a manifest written whole as manifestBytes bytes.
    static QByteArray encode(const StoredManifest &manifest, qsizetype manifestBytes);
    // What it holds when it was derived from the manifest file on disk as it stands now; never
    // throws.
    static std::optional<Contents> read(FileSystem &fileSystem, const QString &path,
                                        const QString &manifestPath);

    // Brings the clips up to date with the journal's changes, as opening applies them to the
    // manifest, and leaves out a clip from further back that a change unpinned (the whole
    // history holds clips between it and the newest). False when the changes cannot be told
    // from these clips alone: one pins, or changes a pinned, clip from further back that the
    // file does not hold, whose place among them is unknown.
    static bool replayJournal(Contents &contents, const ManifestJournal &journal);
    // Applies the limits as opening applies them to the whole history: the clips held are the
    // newest unpinned ones and every pinned one, so each rule drops of them exactly what it
    // drops of the whole (the byte rule reaches them only once every older unpinned clip is
    // gone). Lowers the count by the clips dropped, by those left out when the rules drop them
    // all, and to what the count rule leaves.
    static void applyLimits(Contents &contents, const HistoryLimits &limits, Date now);

private:
    // What a manifest's text holds after its clips: "]" and the members that follow them.
    static QByteArray endOfManifest(const StoredManifest &manifest);
};

} // namespace pellora
