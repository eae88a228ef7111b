#pragma once

// An item as a capture builds it: copied now from an application, with a fresh identifier.

#include "model/ClipboardItem.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace pellora::bench {

struct SourceApplication {
    QString name;
    QString bundleIdentifier;
};

inline ClipboardItem copiedItem(Date now, ClipboardItem::Kind kind, const QString &title,
                                QList<ClipboardPayloadItem> items, const SourceApplication &source)
{
    return ClipboardItem({
        .id = QUuid::createUuid(),
        .createdAt = now,
        .lastCopiedAt = now,
        .kind = kind,
        .title = title,
        .sourceApplicationName = source.name,
        .sourceApplicationBundleIdentifier = source.bundleIdentifier,
        .items = std::move(items),
    });
}

} // namespace pellora::bench
