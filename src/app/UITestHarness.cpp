#include "app/UITestHarness.h"

#include "model/ClipboardItem.h"
#include "platform/clock/Clock.h"
#include "platform/pasteboard/PasteboardType.h"
#include "storage/ClipboardHistoryStore.h"

#include <QDir>
#include <QUrl>

namespace pellora {

namespace {

constexpr std::int64_t fixtureByteLimit = 1'048'576;

ClipboardItem fixture(ClipboardItem::Kind kind, const QString &title, const QString &type,
                      const QByteArray &bytes, Date now)
{
    return ClipboardItem({.id = QUuid::createUuid(),
                          .createdAt = now,
                          .lastCopiedAt = now,
                          .kind = kind,
                          .title = title,
                          .items = {ClipboardPayloadItem({ClipboardRepresentation(type, bytes)})}});
}

} // namespace

void startUITestScenario(const std::optional<QString> &scenario, ClipboardHistoryStore &store,
                         const QString &historyFolder, const Clock &clock)
{
    const Date now = clock.now();
    QList<ClipboardItem> fixtures;
    if (scenario == QStringLiteral("missing-file")) {
        const QUrl missing =
            QUrl::fromLocalFile(QDir(historyFolder).absoluteFilePath(u"missing-ui-fixture.txt"_qs));
        fixtures.append(fixture(ClipboardItem::Kind::file, u"Missing UI Fixture"_qs,
                                PasteboardType::fileURL, missing.toString().toUtf8(), now));
    } else {
        for (const QString &title : {u"Alpha project"_qs, u"Beta note"_qs, u"Gamma link"_qs})
            fixtures.append(fixture(ClipboardItem::Kind::text, title, PasteboardType::string,
                                    title.toUtf8(), now));
    }
    const HistoryLimits limits{.maximumItemCount = 100};
    // Last first: the store puts each new item in front.
    for (auto it = fixtures.crbegin(); it != fixtures.crend(); ++it) {
        try {
            store.record(*it, limits, fixtureByteLimit, fixtureByteLimit);
        } catch (const std::exception &) {
            // Left out without a message; the others are still recorded.
        }
    }
}

} // namespace pellora
