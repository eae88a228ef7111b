#pragma once

// A history written straight to disk as the store leaves it (blob files, the manifest and its
// recovery copy), without the store's fsync per file: 100,000 clips are set up in seconds.

#include "model/ClipboardItem.h"
#include "platform/json/Json.h"
#include "storage/StoredManifest.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace pellora::benchhistory {

// Writes the items, newest first, into a history folder at root; returns the manifest's size.
// The manifest names the generation, as the program writes it, or none, as an earlier version
// (or another tool) leaves it.
inline qsizetype writeHistoryFiles(const QString &root, const QList<ClipboardItem> &items,
                                   std::optional<std::int64_t> generation = 1)
{
    StoredManifest manifest;
    manifest.generation = generation;
    manifest.clips.reserve(items.size());
    for (const ClipboardItem &item : items) {
        QList<StoredPayloadItem> storedItems;
        for (qsizetype i = 0; i < item.items().size(); ++i) {
            StoredPayloadItem storedItem;
            const auto &representations = item.items()[i].representations;
            for (qsizetype j = 0; j < representations.size(); ++j) {
                const QString relative = blobRelativePath(item.id(), i, j).toString();
                QDir().mkpath(root + u'/' + relative.section(u'/', 0, 1));
                QFile blob(root + u'/' + relative);
                if (blob.open(QIODevice::WriteOnly))
                    blob.write(representations[j].loadData());
                storedItem.representations.append({representations[j].type,
                                                   representations[j].byteCount,
                                                   representations[j].contentHash, relative});
            }
            storedItems.append(std::move(storedItem));
        }
        manifest.clips.append(StoredClip::storedForm(item, std::move(storedItems)));
    }
    const QByteArray bytes = manifest.encoded();
    QDir().mkpath(root + QStringLiteral("/Blobs"));
    for (const char *name : {"/History.json", "/History.backup.json"}) {
        QFile file(root + QLatin1String(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    return bytes.size();
}

} // namespace pellora::benchhistory
