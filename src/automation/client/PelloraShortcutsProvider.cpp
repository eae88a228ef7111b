#include "automation/client/PelloraShortcutsProvider.h"

#include "automation/client/AutomationClientTexts.h"

namespace pellora {

std::string AppShortcut::phrase(std::string_view applicationName) const
{
    return phraseBeforeName + std::string(applicationName) + phraseAfterName;
}

std::vector<AppShortcut> PelloraShortcutsProvider::appShortcuts()
{
    namespace texts = automationClientTexts;
    return {
        {std::string(texts::getLatestClipTitle), "Get latest clip in ", "", "Latest Clip",
         "doc.on.clipboard", "latest"},
        {std::string(texts::searchClipboardHistoryTitle), "Search ", " history", "Search History",
         "magnifyingglass", "search QUERY"},
        {std::string(texts::pauseMonitoringTitle), "Pause ", "", "Pause Monitoring", "pause.circle",
         "pause DURATION"},
        {std::string(texts::resumeMonitoringTitle), "Resume ", "", "Resume Monitoring",
         "play.circle", "resume"},
    };
}

} // namespace pellora
