#pragma once

#include "storage/ClipChange.h"
#include "storage/StoredManifest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUuid>

namespace pellora {

inline const QUuid &clipID(const StoredClip &clip)
{
    return clip.id;
}

// One save of the history written as what it changed (see ClipChange), so that a save costs
// what changed, not the size of the whole history. The changes since the manifest was last
// written whole are kept one per line in "History.journal" beside it; the manifest itself keeps
// its format and is rewritten whole from time to time, after which the journal is deleted.
//
// Applying a change again to a manifest that already holds it changes nothing more: a journal
// left beside a manifest that was rewritten after it can be applied without harm.
struct ManifestChange : ClipChange<StoredClip> {
    // applyRepeatablyTo the manifest's clips: a manifest is never known to be the one the
    // change was made to.
    void applyTo(StoredManifest &manifest) const { applyRepeatablyTo(manifest.clips); }

    // One line of the journal: {"changed":[...],"front":[...],"removed":[...]} and "\n".
    QByteArray encodedLine() const;
    // Throws json::JsonParseError or json::JsonDecodingError.
    static ManifestChange decode(QByteArrayView line);

    friend bool operator==(const ManifestChange &, const ManifestChange &) = default;
};

// Applies the journal's changes in order. A last line without its newline was cut short by a
// crash before it was complete (so its save was never reported done) and is left out. Throws
// what ManifestChange::decode throws for a damaged complete line; the manifest is then as it
// was.
void applyManifestJournal(StoredManifest &manifest, QByteArrayView journal);

// The history a program saves into the folder, as another process sees it: "History.json"
// with "History.journal" applied, read again should the manifest be rewritten in between.
// Throws what reading and decoding throw.
StoredManifest readSavedHistory(const QString &rootPath);

} // namespace pellora
