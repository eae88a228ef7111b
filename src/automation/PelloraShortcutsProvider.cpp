#include "automation/PelloraShortcutsProvider.h"

#include "automation/PelloraIntents.h"

namespace pellora {

QString AppShortcut::phrase(const QString &applicationName) const
{
    return phraseBeforeName + applicationName + phraseAfterName;
}

QList<AppShortcut> PelloraShortcutsProvider::appShortcuts()
{
    return {
        {GetLatestClipIntent::title(), QStringLiteral("Get latest clip in "), QString(),
         QStringLiteral("Latest Clip"), QStringLiteral("doc.on.clipboard"),
         QStringLiteral("latest")},
        {SearchClipboardHistoryIntent::title(), QStringLiteral("Search "),
         QStringLiteral(" history"), QStringLiteral("Search History"),
         QStringLiteral("magnifyingglass"), QStringLiteral("search QUERY")},
        {PausePelloraMonitoringIntent::title(), QStringLiteral("Pause "), QString(),
         QStringLiteral("Pause Monitoring"), QStringLiteral("pause.circle"),
         QStringLiteral("pause DURATION")},
        {ResumePelloraMonitoringIntent::title(), QStringLiteral("Resume "), QString(),
         QStringLiteral("Resume Monitoring"), QStringLiteral("play.circle"),
         QStringLiteral("resume")},
    };
}

} // namespace pellora
