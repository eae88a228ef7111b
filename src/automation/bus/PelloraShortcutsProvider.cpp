#include "automation/bus/PelloraShortcutsProvider.h"

#include "automation/bus/AutomationTexts.h"

namespace pellora {

QString AppShortcut::phrase(const QString &applicationName) const
{
    return phraseBeforeName + applicationName + phraseAfterName;
}

QList<AppShortcut> PelloraShortcutsProvider::appShortcuts()
{
    return {
        {automationTexts::getLatestClipTitle, QStringLiteral("Get latest clip in "), QString(),
         QStringLiteral("Latest Clip"), QStringLiteral("doc.on.clipboard"),
         QStringLiteral("latest")},
        {automationTexts::searchClipboardHistoryTitle, QStringLiteral("Search "),
         QStringLiteral(" history"), QStringLiteral("Search History"),
         QStringLiteral("magnifyingglass"), QStringLiteral("search QUERY")},
        {automationTexts::pauseMonitoringTitle, QStringLiteral("Pause "), QString(),
         QStringLiteral("Pause Monitoring"), QStringLiteral("pause.circle"),
         QStringLiteral("pause DURATION")},
        {automationTexts::resumeMonitoringTitle, QStringLiteral("Resume "), QString(),
         QStringLiteral("Resume Monitoring"), QStringLiteral("play.circle"),
         QStringLiteral("resume")},
    };
}

} // namespace pellora
