// The two bulk paths into the history: backup import and the one-time legacy migration.

#include "storage/ClipboardHistoryStore.h"

#include "platform/clock/Clock.h"
#include "platform/filesystem/FileSystem.h"
#include "storage/HistoryStoreTexts.h"
#include "storage/LegacyHistory.h"
#include "storage/SameContent.h"

#include <QSet>
#include <algorithm>
#include <exception>

namespace pellora {

namespace {

struct RepresentationSizes {
    std::int64_t total = 0;
    std::int64_t largest = 0;
};

RepresentationSizes representationSizes(const ClipboardItem &item)
{
    RepresentationSizes sizes;
    for (const ClipboardPayloadItem &payloadItem : item.items()) {
        for (const ClipboardRepresentation &representation : payloadItem.representations) {
            sizes.total =
                addByteCounts(sizes.total, std::max<std::int64_t>(representation.byteCount, 0));
            sizes.largest = std::max(sizes.largest, representation.byteCount);
        }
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
    StoredManifest working = m_manifest;
    QList<QUuid> writtenIDs;
    ImportResult result;
    try {
        for (auto it = items.crbegin(); it != items.crend(); ++it) {
            ClipboardItem item = *it;
            const QString fingerprint = item.duplicateFingerprint();
            const qsizetype sameContent = indexOfSameContent(working.clips, item, fingerprint);
            if (sameContent >= 0) {
                StoredClip &clip = working.clips[sameContent];
                clip = clip.mergingItem(item);
                clip.contentFingerprint = fingerprint;
                ++result.merged;
                continue;
            }
            const auto idIsTaken = [&](const QUuid &id) {
                return working.containsClip(id) || m_fileSystem.exists(blobFolderPath(id));
            };
            if (idIsTaken(item.id())) {
                QUuid freshID;
                do {
                    freshID = QUuid::createUuid();
                } while (idIsTaken(freshID));
                item = item.updatingIdentifier(freshID);
                ++result.reidentified;
            }
            validateSizeLimits(item, maximumItemBytes, maximumRepresentationBytes);
            // A backup's items declare their own sizes and hashes: a clip whose files would
            // not match them could never be read back.
            StoredClip stored = writeBlobs(item, fingerprint, DeclaredContent::verify);
            writtenIDs.append(stored.id);
            working.clips.prepend(std::move(stored));
            ++result.imported;
        }
        saveManifest(working);
    } catch (const std::exception &error) {
        const std::exception_ptr failure = std::current_exception();
        QStringList rollbackFailures;
        for (const QUuid &id : writtenIDs) {
            try {
                removeBlobFolder(id);
            } catch (const std::exception &removalError) {
                rollbackFailures.append(describeError(removalError));
            }
        }
        if (!rollbackFailures.isEmpty())
            throw StoreError::cannotWriteRepresentation(
                describeError(error) + historyStoreTexts().importRollbackAlsoReported +
                rollbackFailures.join(QStringLiteral("; ")));
        std::rethrow_exception(failure);
    }
    m_manifest = std::move(working);
    return result;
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
        storeMigratedItem(*it, std::max(maximumItemBytes, sizes.total),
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
    validateSizeLimits(item, maximumItemBytes, maximumRepresentationBytes);
    const ClipboardItem copied = item.updatingLastCopied(
        m_clock.now(), item.sourceApplicationName(), item.sourceApplicationBundleIdentifier(),
        item.sourceApplicationIconReference());
    const StoredClip stored = writeBlobs(copied);
    StoredManifest working = m_manifest;
    working.clips.prepend(stored);
    saveReferencingNewFolder(working, stored.id, &StoreError::migrationFailed);
    m_manifest = std::move(working);
}

} // namespace pellora
