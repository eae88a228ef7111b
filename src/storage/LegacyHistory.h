#pragma once

#include "model/ClipboardItem.h"
#include "platform/foundation/Date.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace pellora {

class ClipboardHistoryStore;
class DefaultsStore;
struct HistoryLimits;

// The defaults key under which earlier versions kept the whole history.
inline const QString legacyHistoryDefaultsKey = QStringLiteral("storedClips");

// The deterministic identifier of the index-th text of the older list-of-texts history: the
// first 16 bytes of SHA-256("<index>\0<text>"), as they are (no version or variant bits).
QUuid migrationItemID(const QString &text, qsizetype index);

// A plain-text clip for the index-th text of the older history, created and copied at now.
ClipboardItem legacyTextItem(qsizetype index, const QString &text, Date now);

// What the defaults hold under "storedClips": a data value (the JSON of an array of items),
// else a list of texts; a value of any other type gives neither but still counts as present.
struct LegacyHistoryValue {
    bool isPresent = false;
    std::optional<QByteArray> data;
    std::optional<QStringList> strings;
};
LegacyHistoryValue readLegacyHistory(const DefaultsStore &defaults);

// The start-up steps around the migration: migrate what the defaults hold, apply the limits
// (the result is the visible history), then remove the older value from the defaults. Throws
// what migrateLegacyHistory and applyStorageLimits throw, and
// HistoryStoreError::migrationFailed when the older value cannot be removed; the older value
// stays in the defaults on every failure.
QList<ClipboardItem> migrateLegacyHistoryFromDefaults(ClipboardHistoryStore &store,
                                                      DefaultsStore &defaults,
                                                      std::int64_t maximumItemBytes,
                                                      const HistoryLimits &limits, Date now);

} // namespace pellora
