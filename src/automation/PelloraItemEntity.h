#pragma once

#include "model/ClipboardItem.h"
#include "platform/foundation/Date.h"
#include "viewmodel/PelloraIntentItemDescriptor.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <optional>

namespace pellora {

// A history item as automation shows, stores and passes it: the descriptor's four values as
// they were when it was made, seen only through its title and subtitle.
struct PelloraItemEntity {
    QUuid id;
    ClipboardItem::Kind kind = ClipboardItem::Kind::text;
    Date copiedAt;
    bool isPinned = false;

    static PelloraItemEntity from(const PelloraIntentItemDescriptor &descriptor);
    static QString typeDisplayName();

    // The same for every item.
    QString title() const;
    // The kind's name, " · ", then the copy date with the abbreviated date and shortened
    // time of the locale.
    QString subtitle(const QLocale &locale = QLocale(),
                     const QTimeZone &timeZone = QTimeZone::systemTimeZone()) const;

    friend bool operator==(const PelloraItemEntity &, const PelloraItemEntity &) = default;
};

// The entity query: looks items up through the bridge's view model.
class PelloraItemEntityQuery {
public:
    // The items with these identifiers, in history order, at most 50. Throws
    // PelloraIntentError::appUnavailable without a view model.
    QList<PelloraItemEntity> entitiesFor(const QList<QUuid> &identifiers) const;
    // The items matching the text, best first, at most 50 (the newest for an empty text).
    QList<PelloraItemEntity> entitiesMatching(const QString &text) const;
    // Nothing is offered before the user types; the application is not asked.
    QList<PelloraItemEntity> suggestedEntities() const { return {}; }

    static QList<PelloraItemEntity>
    entitiesOf(const QList<PelloraIntentItemDescriptor> &descriptors);
};

} // namespace pellora
