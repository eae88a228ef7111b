// The two bulk paths into the history: backup import and the one-time legacy migration.

#include "storage/ClipboardHistoryStore.h"

#include "platform/clock/Clock.h"
#include "platform/filesystem/FileSystem.h"
#include "storage/HistoryStoreTexts.h"
#include "storage/LegacyHistory.h"
#include "storage/SameContent.h"
#include "storage/SearchTextFile.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <exception>

namespace pellora {

namespace {

struct RepresentationSizes {
    std::int64_t largest = 0;
};

RepresentationSizes representationSizes(const ClipboardItem &item)
{
    RepresentationSizes sizes;
    for (const ClipboardPayloadItem &payloadItem : item.items()) {
        for (const ClipboardRepresentation &representation : payloadItem.representations)
            sizes.largest = std::max(sizes.largest, representation.byteCount);
    }
    return sizes;
}

QSet<QUuid> storedIDs(const StoredManifest &manifest)
{
    QSet<QUuid> ids;
    ids.reserve(manifest.clips.size());
    for (const StoredClip &clip : manifest.clips)
        ids.insert(clip.id);
    return ids;
}

QList<ClipboardItem> decodeLegacyItems(const QByteArray &data)
{
    try {
        return json::listFromValue(json::parseJson(data), &ClipboardItem::fromJson);
    } catch (const std::exception &error) {
        throw HistoryStoreError::migrationFailed(historyStoreTexts().legacyDataUndecodable +
                                                 describeError(error));
    }
}

} // namespace

// Backup import --------------------------------------------------------------------------------

ClipboardHistoryStore::ImportResult
ClipboardHistoryStore::importClips(const QList<ClipboardItem> &items, std::int64_t maximumItemBytes,
                                   std::int64_t maximumRepresentationBytes)
{
    return commitImport(
        prepareImport(items, m_manifest, maximumItemBytes, maximumRepresentationBytes));
}

ClipboardHistoryStore::PreparedImport
ClipboardHistoryStore::prepareImport(const QList<ClipboardItem> &items,
                                     const StoredManifest &snapshot, std::int64_t maximumItemBytes,
                                     std::int64_t maximumRepresentationBytes,
                                     const ImportProgress &progress) const
{
    // Looked up by hash, not by scanning the history once per item: a backup of a hundred
    // thousand items must not take a hundred thousand passes over as many clips.
    QHash<QString, qsizetype> storedContent; // fingerprint -> -1 (snapshot) or new clip index
    storedContent.reserve(snapshot.clips.size() + items.size());
    QSet<QUuid> takenIDs = storedIDs(snapshot);
    for (const StoredClip &clip : snapshot.clips) {
        storedContent.insert(clip.contentFingerprint.toString(), -1);
        if (const QString key = samePictureKey(clip); !key.isEmpty())
            storedContent.insert(key, -1);
    }

    PreparedImport prepared;
    try {
        qsizetype done = 0;
        for (auto it = items.crbegin(); it != items.crend(); ++it) {
            if (progress)
                progress(done++, items.size());
            ClipboardItem item = *it;
            const QString fingerprint = item.duplicateFingerprint();
            const QString pictureKey = samePictureKey(item);
            QString matchedBy = fingerprint;
            auto same = storedContent.constFind(fingerprint);
            if (same == storedContent.cend() && !pictureKey.isEmpty()) {
                matchedBy = pictureKey;
                same = storedContent.constFind(pictureKey);
            }
            if (same != storedContent.cend()) {
                if (*same < 0)
                    prepared.merges.append({matchedBy, std::move(item)});
                else
                    prepared.newClips[*same] = prepared.newClips[*same].mergingItem(item);
                ++prepared.result.merged;
                continue;
            }
            const auto idIsTaken = [&](const QUuid &id) {
                return takenIDs.contains(id) || m_fileSystem.exists(blobFolderPath(id));
            };
            if (idIsTaken(item.id())) {
                QUuid freshID;
                do {
                    freshID = QUuid::createUuid();
                } while (idIsTaken(freshID));
                item = item.updatingIdentifier(freshID);
                ++prepared.result.reidentified;
            }
            validateSizeLimits(item, maximumItemBytes, maximumRepresentationBytes, m_blockSize);
            // A backup's items declare their own sizes and hashes: a clip whose files would
            // not match them could never be read back.
            StoredClip stored = writeBlobs(item, fingerprint, DeclaredContent::verify);
            takenIDs.insert(stored.id);
            storedContent.insert(fingerprint, prepared.newClips.size());
            if (!pictureKey.isEmpty())
                storedContent.insert(pictureKey, prepared.newClips.size());
            prepared.newClips.append(std::move(stored));
            ++prepared.result.imported;
        }
        if (progress)
            progress(items.size(), items.size());
    } catch (const std::exception &error) {
        rollBackImport(prepared, error);
    }
    return prepared;
}

ClipboardHistoryStore::ImportResult ClipboardHistoryStore::commitImport(PreparedImport prepared)
{
    // The history may have changed since the snapshot (a copy stored meanwhile): merges find
    // their clip again by content; a clip removed meanwhile takes no merge.
    StoredManifest working = m_manifest;
    QHash<QString, qsizetype> indexOfContent;
    indexOfContent.reserve(working.clips.size());
    for (qsizetype index = working.clips.size() - 1; index >= 0; --index) {
        indexOfContent.insert(working.clips[index].contentFingerprint.toString(), index);
        if (const QString key = samePictureKey(working.clips[index]); !key.isEmpty())
            indexOfContent.insert(key, index);
    }
    // The clips with a search text's file as they were before a merge, and where they stand:
    // the merge replaces that file.
    QList<QPair<qsizetype, StoredClip>> mergedWithFiles;
    for (const auto &[key, item] : std::as_const(prepared.merges)) {
        const auto found = indexOfContent.constFind(key);
        if (found == indexOfContent.cend())
            continue;
        StoredClip &clip = working.clips[*found];
        if (clip.searchIndexFile)
            mergedWithFiles.append({*found, clip});
        clip = clip.mergingItem(item);
        // A picture found by its bytes takes the fingerprint of today's form.
        if (key != clip.contentFingerprint)
            clip.contentFingerprint = item.duplicateFingerprint();
        keepSearchTextInFile(clip);
    }
    QList<StoredClip> clips;
    clips.reserve(prepared.newClips.size() + working.clips.size());
    for (auto it = prepared.newClips.crbegin(); it != prepared.newClips.crend(); ++it)
        clips.append(*it);
    clips.append(std::move(working.clips));
    working.clips = std::move(clips);
    const qsizetype newClipCount = prepared.newClips.size();
    try {
        save(Edit{.replacement = working}, Saving::change);
    } catch (const std::exception &error) {
        rollBackImport(prepared, error);
    }
    for (const auto &[index, before] : std::as_const(mergedWithFiles))
        retireSearchTextFile(before, working.clips.at(newClipCount + index));
    return prepared.result;
}

void ClipboardHistoryStore::rollBackImport(const PreparedImport &prepared,
                                           const std::exception &error) const
{
    const std::exception_ptr failure = std::current_exception();
    QStringList rollbackFailures;
    for (const StoredClip &clip : prepared.newClips) {
        try {
            removeBlobFolder(clip.id);
        } catch (const std::exception &removalError) {
            rollbackFailures.append(describeError(removalError));
        }
    }
    if (!rollbackFailures.isEmpty())
        throw StoreError::cannotWriteRepresentation(describeError(error) +
                                                    historyStoreTexts().importRollbackAlsoReported +
                                                    rollbackFailures.join(QStringLiteral("; ")));
    std::rethrow_exception(failure);
}

// Legacy migration -----------------------------------------------------------------------------

void ClipboardHistoryStore::migrateLegacyHistory(const std::optional<QByteArray> &legacyData,
                                                 const std::optional<QStringList> &legacyStrings,
                                                 std::int64_t maximumItemBytes,
                                                 std::int64_t maximumRepresentationBytes)
{
    const HistoryStoreTexts &texts = historyStoreTexts();
    const bool markerExists = m_fileSystem.exists(m_migrationMarkerPath);

    QList<ClipboardItem> legacyItems;
    if (legacyData) {
        legacyItems = decodeLegacyItems(*legacyData);
    } else if (legacyStrings) {
        const Date now = m_clock.now();
        legacyItems.reserve(legacyStrings->size());
        for (qsizetype index = 0; index < legacyStrings->size(); ++index)
            legacyItems.append(legacyTextItem(index, legacyStrings->at(index), now));
    }

    const auto allStored = [&] {
        const QSet<QUuid> ids = storedIDs(m_manifest);
        return std::all_of(legacyItems.cbegin(), legacyItems.cend(),
                           [&](const ClipboardItem &item) { return ids.contains(item.id()); });
    };
    if (markerExists && (legacyItems.isEmpty() || allStored()))
        return;

    for (auto it = legacyItems.crbegin(); it != legacyItems.crend(); ++it) {
        const RepresentationSizes sizes = representationSizes(*it);
        storeMigratedItem(*it, std::max(maximumItemBytes, sizeOnDisk(*it)),
                          std::max(maximumRepresentationBytes, sizes.largest));
    }

    const QSet<QUuid> ids = storedIDs(m_manifest);
    const auto missing =
        std::count_if(legacyItems.cbegin(), legacyItems.cend(),
                      [&](const ClipboardItem &item) { return !ids.contains(item.id()); });
    if (missing > 0)
        throw StoreError::migrationFailed(texts.migrationItemsMissing.arg(missing));

    for (const ClipboardItem &legacyItem : legacyItems) {
        try {
            const ClipboardItem stored =
                resolveClip(m_manifest.clips[m_manifest.indexOfClip(legacyItem.id())]);
            for (const ClipboardRepresentation &representation : stored.allRepresentations())
                representation.loadData(m_fileSystem);
        } catch (const std::exception &error) {
            throw StoreError::migrationFailed(texts.migrationVerificationFailed +
                                              describeError(error));
        }
    }

    try {
        m_fileSystem.writeFileAtomically(m_migrationMarkerPath, QByteArrayLiteral("complete"));
    } catch (const std::exception &error) {
        throw StoreError::migrationFailed(texts.migrationMarkerNotWritten + describeError(error));
    }
}

void ClipboardHistoryStore::storeMigratedItem(const ClipboardItem &item,
                                              std::int64_t maximumItemBytes,
                                              std::int64_t maximumRepresentationBytes)
{
    if (m_manifest.containsClip(item.id()))
        return;
    validateSizeLimits(item, maximumItemBytes, maximumRepresentationBytes, m_blockSize);
    const ClipboardItem copied = item.updatingLastCopied(
        m_clock.now(), item.sourceApplicationName(), item.sourceApplicationBundleIdentifier(),
        item.sourceApplicationIconReference());
    const StoredClip stored = writeBlobs(copied);
    StoredManifest working = m_manifest;
    working.clips.prepend(stored);
    save(Edit{.replacement = std::move(working)}, Saving::migratedClip, stored.id);
}

} // namespace pellora
