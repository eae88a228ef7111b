#include "automation/PelloraItemEntity.h"

#include "automation/PelloraIntentBridge.h"
#include "automation/bus/AutomationTexts.h"
#include "platform/text/DateText.h"

namespace pellora {

PelloraItemEntity PelloraItemEntity::from(const PelloraIntentItemDescriptor &descriptor)
{
    return {.id = descriptor.id,
            .kind = descriptor.kind,
            .copiedAt = descriptor.copiedAt,
            .isPinned = descriptor.isPinned};
}

QString PelloraItemEntity::typeDisplayName()
{
    return automationTexts::entityTypeName;
}

QString PelloraItemEntity::title() const
{
    return automationTexts::entityTitle;
}

QString PelloraItemEntity::subtitle(const QLocale &locale, const QTimeZone &timeZone) const
{
    return ClipboardItem::kindRawValue(kind) + automationTexts::subtitleSeparator +
           formattedDate(copiedAt, DateTextStyle::abbreviated, DateTextStyle::shortened, locale,
                         timeZone);
}

QList<PelloraItemEntity>
PelloraItemEntityQuery::entitiesOf(const QList<PelloraIntentItemDescriptor> &descriptors)
{
    QList<PelloraItemEntity> entities;
    entities.reserve(descriptors.size());
    for (const PelloraIntentItemDescriptor &descriptor : descriptors)
        entities.append(PelloraItemEntity::from(descriptor));
    return entities;
}

QList<PelloraItemEntity> PelloraItemEntityQuery::entitiesFor(const QList<QUuid> &identifiers) const
{
    ViewModel &viewModel = PelloraIntentBridge::shared().requireViewModel();
    return entitiesOf(viewModel.intentItems(identifiers, std::nullopt));
}

QList<PelloraItemEntity> PelloraItemEntityQuery::entitiesMatching(const QString &text) const
{
    ViewModel &viewModel = PelloraIntentBridge::shared().requireViewModel();
    return entitiesOf(viewModel.intentItems(std::nullopt, text));
}

} // namespace pellora
