#include "viewmodel/EcosystemTexts.h"

#include <QCoreApplication>

namespace pellora::EcosystemTexts {

namespace {

// The translation of key when the application has one, else the built-in text; "%lld" in it
// stands for the count.
QString countText(const char *key, const char *defaultValue, std::int64_t count)
{
    const QString translated = QCoreApplication::translate("Backup", key);
    const QString format =
        translated == QLatin1String(key) ? QString::fromUtf8(defaultValue) : translated;
    return QString(format).replace(u"%lld"_qs, QString::number(count));
}

} // namespace

QString exportedItemsCountText(std::int64_t count)
{
    return countText("backup.items.exported", "%lld clipboard items exported.", count);
}

QString importedItemsCountText(std::int64_t count)
{
    return countText("backup.items.imported", "%lld clipboard items imported.", count);
}

QString importedMessage(std::int64_t importedCount, std::int64_t mergedCount)
{
    return importedItemsCountText(importedCount) + u" Merged "_qs + QString::number(mergedCount) +
           u" duplicates."_qs;
}

QString syncOffStatus(bool provisioned)
{
    return (provisioned ? syncAvailableButOff : syncRequiresProvisioning).toString();
}

} // namespace pellora::EcosystemTexts
