#include "storage/LegacyHistory.h"

#include "platform/crypto/Crypto.h"
#include "platform/defaults/DefaultsStore.h"
#include "platform/json/Json.h"
#include "platform/pasteboard/PasteboardType.h"
#include "storage/ClipboardHistoryStore.h"
#include "storage/HistoryStoreTexts.h"

namespace pellora {

QUuid migrationItemID(const QString &text, qsizetype index)
{
    const QString source = QString::number(index) + QChar(u'\0') + text;
    const QString digest = sha256Hex(source.toUtf8());
    const QString uuidText = digest.mid(0, 8) + u'-' + digest.mid(8, 4) + u'-' + digest.mid(12, 4) +
                             u'-' + digest.mid(16, 4) + u'-' + digest.mid(20, 12);
    return json::parseUuidStrictly(uuidText).value_or(QUuid());
}

ClipboardItem legacyTextItem(qsizetype index, const QString &text, Date now)
{
    return ClipboardItem({
        .id = migrationItemID(text, index),
        .createdAt = now,
        .lastCopiedAt = now,
        .kind = ClipboardItem::Kind::text,
        .title = text,
        .items = {ClipboardPayloadItem(
            {ClipboardRepresentation(PasteboardType::string, text.toUtf8())})},
    });
}

LegacyHistoryValue readLegacyHistory(const DefaultsStore &defaults)
{
    LegacyHistoryValue value;
    value.isPresent = defaults.contains(legacyHistoryDefaultsKey);
    value.data = defaults.bytesValue(legacyHistoryDefaultsKey);
    if (!value.data)
        value.strings = defaults.stringArrayValue(legacyHistoryDefaultsKey);
    return value;
}

QList<ClipboardItem> migrateLegacyHistoryFromDefaults(ClipboardHistoryStore &store,
                                                      DefaultsStore &defaults,
                                                      std::int64_t maximumItemBytes,
                                                      const HistoryLimits &limits, Date now)
{
    const LegacyHistoryValue legacy = readLegacyHistory(defaults);
    store.migrateLegacyHistory(legacy.data, legacy.strings, maximumItemBytes, maximumItemBytes);
    store.applyStorageLimits(limits, now);
    QList<ClipboardItem> items = store.listClips();
    if (legacy.isPresent) {
        defaults.remove(legacyHistoryDefaultsKey);
        if (defaults.contains(legacyHistoryDefaultsKey))
            throw HistoryStoreError::migrationFailed(historyStoreTexts().legacyCopyNotRemoved);
    }
    return items;
}

} // namespace pellora
